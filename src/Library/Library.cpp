#include "Library/Library.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/FreedMemory.h"
#include "Core/MainThread.h"
#include "Core/TextTools.h"
#include "Library/CategoryList.h"
#include "Library/TrackDatabaseSQL.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

namespace {

QList<Library::Count> sortedByName(const QHash<QString, int>& counts) {
    QList<Library::Count> result;
    result.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) result.append({it.key(), it.value()});
    std::sort(result.begin(), result.end(), [](const Library::Count& a, const Library::Count& b) {
        return TextTools::standardLess(a.name, b.name);
    });
    return result;
}

using Text = LibraryTrack::Text;

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), size_t(bytes.size())}; }

// Counts kept by the rows' UTF-8 texts, given out by name.
QHash<QString, int> byName(const QHash<QByteArray, int>& counts) {
    QHash<QString, int> named;
    named.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        named.insert(QString::fromUtf8(it.key()), it.value());
    return named;
}

// A row to keep sorts before a row to remove.
bool keeperBefore(const LibraryTrack& a, bool aMissing, const LibraryTrack& b, bool bMissing) {
    if (aMissing != bMissing) return !aMissing;
    if (a.hasMarkers() != b.hasMarkers()) return a.hasMarkers();
    if (a.edited() != b.edited()) return a.edited();
    return a.added() < b.added();
}

// What bytes and byte pairs occur in a search text, as bit sets. A row lacks a word
// when the word's bits are not all in the row's; most rows fail a search on this
// test alone, and only the rest are compared byte by byte. Letters and digits have
// a byte bit of their own; other bytes, and pairs, share bits, which only lets more
// rows through to the exact comparison.
struct TextMask {
    quint64 bytes = 0;
    std::array<quint64, 4> pairs{};

    static TextMask of(std::string_view text) {
        TextMask mask;
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            mask.bytes |= quint64(1) << byteBit(byte);
            if (i > 0) {
                const unsigned bit = pairBit(static_cast<unsigned char>(text[i - 1]), byte);
                mask.pairs[bit / 64] |= quint64(1) << (bit % 64);
            }
        }
        return mask;
    }
    void add(const TextMask& other) {
        bytes |= other.bytes;
        for (size_t i = 0; i < pairs.size(); ++i) pairs[i] |= other.pairs[i];
    }
    bool covers(const TextMask& needed) const {
        if ((bytes & needed.bytes) != needed.bytes) return false;
        for (size_t i = 0; i < pairs.size(); ++i)
            if ((pairs[i] & needed.pairs[i]) != needed.pairs[i]) return false;
        return true;
    }

private:
    static int byteBit(unsigned char byte) {
        if (byte >= 'a' && byte <= 'z') return byte - 'a';
        if (byte >= '0' && byte <= '9') return 26 + (byte - '0');
        return 36 + byte % 28;
    }
    static unsigned pairBit(unsigned char first, unsigned char second) {
        return (first * 131u + second) % 251u;
    }
};

bool hasOwnBit(unsigned char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'); }

} // namespace

namespace {

// Rows are indexed in runs of this many, each run's texts apart.
constexpr int indexPartShift = 12;
constexpr qsizetype indexPartRows = qsizetype(1) << indexPartShift;

// The index of one run of consecutive rows, built on a thread of its own while the
// database read goes on.
struct IndexPart {
    // The folded search texts as UTF-8, one after the other; row i's text runs from
    // starts[i] to starts[i + 1]. UTF-8 keeps substring matches exact.
    QByteArray searchText;
    std::vector<quint32> starts{0};
    // Where row i's folded file name begins in searchText: a search that leaves the
    // file name out looks only before it.
    std::vector<quint32> fileNameStarts;
    // Per row, which bytes and pairs occur in its search text; a word of one letter
    // or digit needs nothing more than this test.
    std::vector<TextMask> masks;
    // Every row's duplicate key as UTF-8, one after the other (row i's from keyStarts[i]
    // to keyStarts[i + 1]); empty for rows without a title.
    QByteArray duplicateKeys;
    std::vector<quint32> keyStarts{0};
    // The rows per genre and category name.
    QHash<QString, int> genres, categories;
    int withoutGenre = 0;

    bool contains(size_t row, std::string_view needle, bool fileName) const {
        const quint32 from = starts[row], to = fileName ? starts[row + 1] : fileNameStarts[row];
        return std::string_view(searchText.constData() + from, size_t(to - from)).find(needle) !=
               std::string_view::npos;
    }

    void build(const LibraryTrack* rows, qsizetype count) {
        starts.reserve(size_t(count) + 1);
        fileNameStarts.reserve(size_t(count));
        masks.reserve(size_t(count));
        keyStarts.reserve(size_t(count) + 1);
        // Counted by the rows' own bytes, named once per distinct text.
        QHash<QByteArray, int> genreBytes, categoryBytes;
        for (qsizetype i = 0; i < count; ++i) add(rows[i], genreBytes, categoryBytes);
        searchText.squeeze();
        duplicateKeys.squeeze();
        genres = byName(genreBytes);
        categories = byName(categoryBytes);
    }

    void add(const LibraryTrack& track, QHash<QByteArray, int>& genreBytes, QHash<QByteArray, int>& categoryBytes) {
        // The duplicate key: artist key, U+0001, title key; none for rows without a title.
        if (!track.isEmpty(Text::title)) {
            LibraryTrack::appendMatchKey(track.bytes(Text::artist), duplicateKeys);
            duplicateKeys.append('\x01');
            LibraryTrack::appendMatchKey(track.bytes(Text::title), duplicateKeys);
        }
        keyStarts.push_back(quint32(duplicateKeys.size()));
        const qsizetype from = searchText.size();
        fileNameStarts.push_back(quint32(track.appendSearchText(searchText)));
        masks.push_back(
            TextMask::of(std::string_view(searchText.constData() + from, size_t(searchText.size() - from))));
        starts.push_back(quint32(searchText.size()));
        // Raw data is safe as the key: the rows' texts outlive the counting.
        const std::string_view genre = track.bytes(Text::genre);
        if (genre.empty()) ++withoutGenre;
        else ++genreBytes[QByteArray::fromRawData(genre.data(), qsizetype(genre.size()))];
        const std::string_view category = track.bytes(Text::category);
        if (!category.empty())
            ++categoryBytes[QByteArray::fromRawData(category.data(), qsizetype(category.size()))];
    }
};

} // namespace

struct Library::Index {
    // Rows in runs of indexPartRows, each run's texts indexed apart; shared by the
    // copies that only count anew or change some runs.
    std::vector<std::shared_ptr<const IndexPart>> parts;
    // The reload that read these rows; rows changed in place since keep its number.
    quint64 reading = 0;

    // Counts and groups of these rows; see Library::genres, categories, duplicateGroups.
    QList<QList<qsizetype>> duplicateGroups;
    int duplicateCount = 0;
    QString noGenreLabel;
    QList<Count> genres;
    QHash<QString, int> genreCounts; // by name, rows without a genre apart
    int withoutGenre = 0;
    QHash<QString, int> categoryCounts;

    const IndexPart& part(qsizetype row) const { return *parts[size_t(row >> indexPartShift)]; }
    static size_t inPart(qsizetype row) { return size_t(row & (indexPartRows - 1)); }
    std::string_view duplicateKey(qsizetype row) const {
        const IndexPart& in = part(row);
        const quint32 from = in.keyStarts[inPart(row)];
        return {in.duplicateKeys.constData() + from, size_t(in.keyStarts[inPart(row) + 1] - from)};
    }

    // Everything the rows give once their parts are built.
    void finish(const QList<LibraryTrack>& rows, std::vector<IndexPart> built) {
        parts.clear();
        parts.reserve(built.size());
        for (IndexPart& in : built) parts.push_back(std::make_shared<const IndexPart>(std::move(in)));
        countAll(rows);
    }
    // The index of `rows`, which differ from these rows only within the given parts.
    std::shared_ptr<const Index> withPartsChanged(const QList<LibraryTrack>& rows,
                                                  const std::vector<size_t>& changed) const {
        auto next = std::make_shared<Index>(*this);
        for (const size_t number : changed) {
            auto in = std::make_shared<IndexPart>();
            const qsizetype first = qsizetype(number) << indexPartShift;
            in->build(rows.constData() + first, std::min(indexPartRows, rows.size() - first));
            next->parts[number] = std::move(in);
        }
        next->countAll(rows);
        return next;
    }
    void countAll(const QList<LibraryTrack>& rows) {
        genreCounts.clear();
        categoryCounts.clear();
        withoutGenre = 0;
        for (const auto& in : parts) {
            for (auto it = in->genres.cbegin(); it != in->genres.cend(); ++it) genreCounts[it.key()] += it.value();
            for (auto it = in->categories.cbegin(); it != in->categories.cend(); ++it)
                categoryCounts[it.key()] += it.value();
            withoutGenre += in->withoutGenre;
        }
        noGenreLabel = LibraryFilter::noGenreLabel();
        genres = genresNamed(noGenreLabel);
        count(rows, {});
    }
    QList<Count> genresNamed(const QString& noGenre) const {
        QHash<QString, int> named = genreCounts;
        if (withoutGenre > 0) named[noGenre] += withoutGenre;
        return sortedByName(named);
    }
    // The part that depends on more than the texts (the missing flag orders the keepers);
    // `missing` overrides the rows' own flags where given.
    void count(const QList<LibraryTrack>& rows, const std::vector<char>& missing) {
        duplicateGroups = groupDuplicates(rows, missing);
        duplicateCount = 0;
        for (const auto& group : duplicateGroups) duplicateCount += int(group.size()) - 1;
    }
    QList<QList<qsizetype>> groupDuplicates(const QList<LibraryTrack>& rows,
                                            const std::vector<char>& missing) const;
};

namespace {

// A reload frees the rows, index and read buffers of the one before in many blocks of
// every size, and the heap would grow with each reload. Once a reload is done they go
// back to the system, off the main thread.
void handBackFreedMemory() {
    QThreadPool::globalInstance()->start([] { FreedMemory::handBack(); });
}

// Index parts are built on threads of their own, never on the shared pool, which the
// reload waiting for them may be using up.
QThreadPool& indexThreads() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        threads->setExpiryTimeout(10000);
        return threads;
    }();
    return *pool;
}

// The parts of one reload under construction, one task per part.
class IndexBuild {
public:
    void start(const LibraryTrack* rows, qsizetype from, qsizetype count) {
        const size_t number = size_t(from / indexPartRows);
        {
            std::lock_guard lock(mutex);
            if (parts.size() <= number) parts.resize(number + 1);
            ++running;
        }
        IndexPart* part = &parts[number];
        indexThreads().start([this, part, rows, count] {
            part->build(rows, count);
            std::lock_guard lock(mutex);
            if (--running == 0) idle.notify_all();
        });
    }
    void settle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return running == 0; });
    }
    std::vector<IndexPart> take() {
        settle();
        std::vector<IndexPart> built(std::make_move_iterator(parts.begin()),
                                     std::make_move_iterator(parts.end()));
        parts.clear();
        return built;
    }

private:
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::deque<IndexPart> parts; // a deque: parts being built never move when more are added
};

} // namespace

// The previous search, reused while the query only grows (typing): a row without
// the shorter words cannot have the longer ones.
struct Library::LastSearch {
    // Held, not just pointed at: a new picture could otherwise be built where a freed
    // one was, and the old rows would pass for the new.
    std::shared_ptr<const Index> index;
    LibraryFilter filter;
    FileNames fileNames = FileNames::searched;
    QStringList words;
    QList<qsizetype> rows;

    bool narrows(const Index* current, const LibraryFilter& newFilter, FileNames newFileNames,
                 const QStringList& newWords) const {
        if (current != index.get() || !(newFilter == filter) || newFileNames != fileNames || words.isEmpty())
            return false;
        return std::all_of(words.cbegin(), words.cend(), [&](const QString& old) {
            return std::any_of(newWords.cbegin(), newWords.cend(),
                               [&](const QString& word) { return word.contains(old); });
        });
    }
};

Library& Library::shared() {
    static Library* instance = [] {
        auto* library = new Library;
        // Published state belongs to the main thread whoever touched the library first.
        if (auto* app = QCoreApplication::instance(); app && library->thread() != app->thread())
            library->moveToThread(app->thread());
        TrackDatabase& database = TrackDatabase::shared();
        database.setWriteProblemHandler([](const std::optional<QString>& problem) {
            MainThread::post([problem] { Library::shared().setDatabaseStatus(problem); });
        });
        library->currentDatabaseStatus = database.writeProblem();
        library->reload();
        database.maintenanceIfDue();
        return library;
    }();
    return *instance;
}

Library::Library()
    : index(std::make_shared<const Index>()), lastSearch(std::make_unique<LastSearch>()),
      passes(std::make_unique<ReloadPasses>()) {
    // The rows' list and their blocks of texts are large and short-lived: each reload
    // replaces them. glibc serves such blocks with a mapping of their own, until one is
    // freed; it then raises its threshold to that size and takes the next ones from the
    // heap, where each reload leaves holes between them. A fixed threshold keeps them mapped.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

Library::~Library() = default;

void Library::setHooks(Hooks newHooks) { hooks = std::move(newHooks); }

void Library::setImportStatus(const std::optional<QString>& status) {
    if (status == currentImportStatus) return;
    currentImportStatus = status;
    emit importStatusChanged();
}

void Library::setImportProgress(double progress) {
    if (progress == currentImportProgress) return;
    currentImportProgress = progress;
    emit importProgressChanged();
}

void Library::setImporting(bool running) {
    if (running == importRunning) return;
    importRunning = running;
    emit importingChanged();
}

void Library::setMaintenanceStatus(const std::optional<QString>& status) {
    if (status == currentMaintenanceStatus) return;
    currentMaintenanceStatus = status;
    emit maintenanceStatusChanged();
}

void Library::setDatabaseStatus(const std::optional<QString>& status) {
    if (status == currentDatabaseStatus) return;
    currentDatabaseStatus = status;
    emit databaseStatusChanged();
}

// Reloads run one pass at a time, so none publishes older rows over newer ones. One
// asked for before a pass has read takes that pass's rows when they take in every
// write queued before it; otherwise one more pass follows. A start asks several times
// at once, and two copies of a large library would be read side by side.
struct Library::ReloadPasses {
    enum class Stage { idle, starting, reading, publishing };
    std::mutex mutex;
    Stage stage = Stage::idle;
    bool again = false;
    quint64 covered = 0; // while reading: the writes queued before the read
    quint64 readings = 0;
};

void Library::reload() {
    using Stage = ReloadPasses::Stage;
    {
        std::lock_guard lock(passes->mutex);
        switch (passes->stage) {
        case Stage::idle:
            passes->stage = Stage::starting;
            break;
        case Stage::starting: // its read is queued after every write queued so far
            return;
        case Stage::reading:
            if (passes->covered != TrackDatabase::shared().writesQueued()) passes->again = true;
            return;
        case Stage::publishing:
            passes->again = true;
            return;
        }
    }
    QThreadPool::globalInstance()->start([this] {
        for (;;) {
            readAndPublish();
            std::lock_guard lock(passes->mutex);
            if (!passes->again) {
                passes->stage = Stage::idle;
                return;
            }
            passes->again = false;
            passes->stage = Stage::starting;
        }
    });
}

void Library::readAndPublish() {
    TrackDatabase& database = TrackDatabase::shared();
    quint64 reading = 0;
    {
        std::lock_guard lock(passes->mutex);
        passes->stage = ReloadPasses::Stage::reading;
        passes->covered = database.writesQueued();
        reading = ++passes->readings;
    }
    // The database queue is serial, so these reads come after every write queued
    // before this moment (registrations, notes).
    // The index is built alongside the read, part by part as the rows come in.
    IndexBuild build;
    const TrackDatabase::Parts parts{
        indexPartRows,
        [&](const LibraryTrack* first, qsizetype from, qsizetype count) { build.start(first, from, count); },
        [&] { build.settle(); }};
    QList<LibraryTrack> rows = database.allTracks(TrackDatabase::Reading::forIndex, &parts);
    auto index = std::make_shared<Index>();
    index->reading = reading;
    index->finish(rows, build.take());
    QStringList folderList = database.folders();
    {
        std::lock_guard lock(passes->mutex);
        passes->stage = ReloadPasses::Stage::publishing;
    }
    std::shared_ptr<const Index> keys = std::move(index);
    MainThread::post([rows, folderList = std::move(folderList), keys]() mutable {
        Library::shared().publish(std::move(rows), std::move(folderList), std::move(keys));
    });
    // The rows show at once; which files are gone (one look at the disk per row)
    // follows, read from the same rows, which are shared, not copied. The flags go
    // to the main thread with the counts they change.
    std::vector<char> missing(size_t(rows.size()), 0);
    bool anyMissing = false;
    std::string path; // one buffer for every path, ended by the NUL stat needs
    for (qsizetype i = 0; i < rows.size(); ++i) {
        path = rows.at(i).bytes(LibraryTrack::Text::path); // at(): reading never detaches the shared rows
        if (TrackDatabaseSQL::fileExists(path.c_str(), int(path.size()))) continue;
        missing[size_t(i)] = 1;
        anyMissing = true;
    }
    std::shared_ptr<Index> flagged;
    if (anyMissing) {
        flagged = std::make_shared<Index>(*keys);
        flagged->count(rows, missing);
    } else {
        missing.clear();
    }
    rows = {}; // the main thread's rows are then its own, and take the flags in place
    MainThread::post([before = keys.get(), keysHeld = keys, missing = std::move(missing),
                      flagged = std::shared_ptr<const Index>(std::move(flagged))]() mutable {
        Library::shared().publishMissing(before, missing, std::move(flagged));
    });
}

void Library::publish(QList<LibraryTrack> rows, QStringList folderList, std::shared_ptr<const Index> keys) {
    allTracks = std::move(rows);
    index = std::move(keys);
    emit tracksChanged();
    if (folderList != watchedFolders) {
        watchedFolders = std::move(folderList);
        emit foldersChanged();
    }
    if (stillLoading) {
        stillLoading = false;
        emit loadingChanged();
    }
}

void Library::publishMissing(const Index* before, const std::vector<char>& missing,
                             std::shared_ptr<const Index> keys) {
    // A newer reload got there first: its rows stand, with flags of their own coming.
    if (index->reading != before->reading) return;
    if (keys) {
        for (qsizetype i = 0; i < allTracks.size(); ++i)
            if (missing[size_t(i)]) allTracks[i].setMissing(true);
        // Rows changed in place since (a re-read of the files) are counted with their index.
        if (index.get() == before) {
            index = std::move(keys);
        } else {
            auto recounted = std::make_shared<Index>(*index);
            recounted->count(allTracks, {});
            index = std::move(recounted);
        }
        emit tracksChanged();
    }
    emit filesChecked();
    handBackFreedMemory();
}

void Library::takeStoredRows(const QList<LibraryTrack>& stored, Reread& reread) {
    // A reload published in between: it may have read before some batch was written, and
    // the run ends with a reload of its own.
    if (reread.reading && *reread.reading != index->reading) reread.reloadNeeded = true;
    reread.reading = index->reading;
    if (reread.reloadNeeded) {
        reread.changed.clear();
        return;
    }
    // Both walk the rows in the database's order, so each row is looked for from where
    // the last one was found.
    const auto position = [&](std::string_view path) -> std::optional<qsizetype> {
        for (qsizetype i = reread.cursor; i < allTracks.size(); ++i)
            if (allTracks.at(i).bytes(Text::path) == path) return i;
        for (qsizetype i = 0; i < std::min(reread.cursor, allTracks.size()); ++i)
            if (allTracks.at(i).bytes(Text::path) == path) return i;
        return std::nullopt;
    };
    for (const LibraryTrack& row : stored) {
        const auto at = position(row.bytes(Text::path));
        if (!at) {
            reread.reloadNeeded = true;
            reread.changed.clear();
            return;
        }
        reread.cursor = *at + 1;
        if (!(allTracks.at(*at) == row)) reread.changed.emplace_back(*at, row);
    }
    constexpr size_t rowsPerShowing = 4096;
    constexpr qint64 showingIntervalMs = 1000;
    if (!reread.sinceShown.isValid()) reread.sinceShown.start();
    if (reread.changed.size() >= rowsPerShowing ||
        (!reread.changed.empty() && reread.sinceShown.elapsed() >= showingIntervalMs))
        showChangedRows(reread);
}

void Library::showChangedRows(Reread& reread) {
    reread.sinceShown.start();
    if (reread.reading && *reread.reading != index->reading) reread.reloadNeeded = true;
    if (reread.changed.empty() || reread.reloadNeeded) return;
    // A list of its own, at another address: a view that keeps what it worked out per
    // row knows a new read by that address. The changed rows' texts go into one block,
    // so the blocks of the batches they were read with go.
    QList<LibraryTrack> rows(allTracks.cbegin(), allTracks.cend());
    LibraryTrack::Builder texts;
    std::vector<size_t> parts;
    for (const auto& [at, row] : reread.changed) {
        rows[at] = texts.copyOf(row);
        const size_t part = size_t(at >> indexPartShift);
        if (std::find(parts.cbegin(), parts.cend(), part) == parts.cend()) parts.push_back(part);
    }
    texts.finish();
    reread.changed.clear();
    index = index->withPartsChanged(rows, parts);
    allTracks = std::move(rows);
    emit tracksChanged();
    handBackFreedMemory();
}

bool Library::rereadShown(const Reread& reread) const {
    return !reread.reloadNeeded && reread.reading == index->reading;
}

QList<LibraryTrack> Library::tracks(const LibraryFilter& filter, const QString& query) const {
    // Every row: the list itself, shared rather than copied row by row.
    if (filter.kind == LibraryFilter::Kind::all && TextTools::trimBlanksAndTabs(query).isEmpty())
        return allTracks;
    const QList<qsizetype> selected = trackIndexes(filter, query);
    QList<LibraryTrack> result;
    result.reserve(selected.size());
    for (const qsizetype i : selected) result.append(allTracks[i]);
    return result;
}

QList<qsizetype> Library::trackIndexes(const LibraryFilter& filter, const QString& query, FileNames fileNames) const {
    const QString trimmed = TextTools::trimBlanksAndTabs(query);
    const QStringList words = trimmed.isEmpty() ? QStringList() : LibraryTrack::searchWords(trimmed);

    QList<QByteArray> needles;
    for (const QString& word : words) needles.append(word.toUtf8());
    // The longest word is usually the rarest, so it is tried first.
    std::stable_sort(needles.begin(), needles.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    TextMask needed;
    for (const QByteArray& needle : needles) needed.add(TextMask::of(view(needle)));
    const Index& keys = *index;
    const bool inFileName = fileNames == FileNames::searched;
    const auto matchesIn = [&](const IndexPart& in, size_t row) {
        if (!in.masks[row].covers(needed)) return false;
        return std::all_of(needles.cbegin(), needles.cend(), [&](const QByteArray& needle) {
            // The mask covers the file name too, so without it a letter must be looked for.
            if (inFileName && needle.size() == 1 && hasOwnBit(static_cast<unsigned char>(needle[0]))) return true;
            return in.contains(row, view(needle), inFileName);
        });
    };
    const auto matches = [&](qsizetype row) { return matchesIn(keys.part(row), Index::inPart(row)); };

    if (filter.kind == LibraryFilter::Kind::duplicates) {
        QList<qsizetype> result;
        for (const auto& group : duplicateGroupIndexes())
            for (const qsizetype i : group)
                if (needles.isEmpty() || matches(i)) result.append(i);
        return result;
    }

    const double recentFrom = Clock::now().toMSecsSinceEpoch() / 1000.0 - LibraryFilter::recentSeconds;
    const bool emptyGenre =
        filter.kind == LibraryFilter::Kind::genre && filter.payload == LibraryFilter::noGenreLabel();
    // Payloads compared as UTF-8 with the rows' own bytes: the same texts, the same answer.
    const QByteArray payload =
        filter.kind == LibraryFilter::Kind::folder ? filter.folderPrefix().toUtf8() : filter.payload.toUtf8();
    const std::string_view wanted = view(payload);
    const auto selected = [&](const LibraryTrack& track) {
        switch (filter.kind) {
        case LibraryFilter::Kind::all:
            return true;
        case LibraryFilter::Kind::withMarkers:
            return track.hasMarkers();
        case LibraryFilter::Kind::missing:
            return track.missing();
        case LibraryFilter::Kind::duplicates:
            return false; // handled above
        case LibraryFilter::Kind::recent:
            return track.added() >= recentFrom;
        case LibraryFilter::Kind::genre:
            return emptyGenre ? track.isEmpty(Text::genre) : track.bytes(Text::genre) == wanted;
        case LibraryFilter::Kind::category:
            return track.bytes(Text::category) == wanted;
        case LibraryFilter::Kind::noBPM:
            return !track.bpm() && track.isEmpty(Text::category);
        case LibraryFilter::Kind::folder:
            return track.bytes(Text::path).substr(0, wanted.size()) == wanted;
        }
        return false;
    };

    QList<qsizetype> result;
    if (words.isEmpty()) {
        if (filter.kind == LibraryFilter::Kind::all) result.reserve(allTracks.size());
        for (qsizetype i = 0; i < allTracks.size(); ++i)
            if (selected(allTracks[i])) result.append(i);
        return result;
    }

    // A time-dependent filter gives other rows a moment later: never reused.
    const bool reusable = filter.kind != LibraryFilter::Kind::recent;
    if (reusable && lastSearch->narrows(index.get(), filter, fileNames, words)) {
        for (const qsizetype row : lastSearch->rows)
            if (matches(row)) result.append(row);
    } else {
        // Under "all" the rows themselves are never touched, only the index.
        const bool everyRow = filter.kind == LibraryFilter::Kind::all;
        for (size_t number = 0; number < keys.parts.size(); ++number) {
            const IndexPart& in = *keys.parts[number];
            const qsizetype first = qsizetype(number) << indexPartShift;
            for (size_t row = 0; row < in.masks.size(); ++row)
                if (matchesIn(in, row) && (everyRow || selected(allTracks[first + qsizetype(row)])))
                    result.append(first + qsizetype(row));
        }
    }
    if (reusable) *lastSearch = {index, filter, fileNames, words, result};
    return result;
}

QList<Library::Count> Library::genres() const {
    // Counted when the rows arrived; only a change of interface language since then
    // (another label for rows without a genre) counts again.
    const QString noGenre = LibraryFilter::noGenreLabel();
    if (noGenre == index->noGenreLabel) return index->genres;
    return index->genresNamed(noGenre);
}

QList<Library::Count> Library::categories() const {
    QHash<QString, int> counts = index->categoryCounts;
    for (const QString& name : CategoryList::current()) counts.insert(name, counts.value(name));
    return sortedByName(counts);
}

QList<QList<LibraryTrack>> Library::duplicateGroups() const {
    QList<QList<LibraryTrack>> groups;
    for (const auto& indexes : duplicateGroupIndexes()) {
        QList<LibraryTrack> group;
        group.reserve(indexes.size());
        for (const qsizetype i : indexes) group.append(allTracks[i]);
        groups.append(group);
    }
    return groups;
}

QList<QList<qsizetype>> Library::Index::groupDuplicates(const QList<LibraryTrack>& allTracks,
                                                        const std::vector<char>& missing) const {
    // The rows of each key chained in their order, the keys in the order they first
    // occur: one open-addressing table over the keys, no list per key.
    struct Key {
        std::string_view text;
        qsizetype first, last, size;
    };
    std::vector<Key> keys;
    std::vector<qsizetype> next(size_t(allTracks.size()), -1);
    size_t capacity = 16;
    while (capacity < size_t(allTracks.size()) * 2) capacity *= 2;
    std::vector<qint32> table(capacity, -1);
    const size_t mask = capacity - 1;
    for (qsizetype i = 0; i < allTracks.size(); ++i) {
        const std::string_view key = duplicateKey(i);
        if (key.empty()) continue;
        size_t slot = std::hash<std::string_view>{}(key)&mask;
        while (table[slot] >= 0 && keys[size_t(table[slot])].text != key) slot = (slot + 1) & mask;
        if (table[slot] < 0) {
            table[slot] = qint32(keys.size());
            keys.push_back({key, i, i, 1});
            continue;
        }
        Key& entry = keys[size_t(table[slot])];
        next[size_t(entry.last)] = i;
        entry.last = i;
        ++entry.size;
    }

    const auto isMissing = [&](qsizetype row) {
        return missing.empty() ? allTracks[row].missing() : missing[size_t(row)] != 0;
    };
    const auto keeperFirst = [&](qsizetype a, qsizetype b) {
        return keeperBefore(allTracks[a], isMissing(a), allTracks[b], isMissing(b));
    };
    QList<QList<qsizetype>> groups;
    for (const Key& key : keys) {
        if (key.size < 2) continue;
        QList<qsizetype> rows;
        rows.reserve(key.size);
        for (qsizetype row = key.first; row >= 0; row = next[size_t(row)]) rows.append(row);
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return allTracks[a].duration() < allTracks[b].duration();
        });
        // Clusters grow from the shortest remaining row: everything less than 3 s longer.
        qsizetype start = 0;
        while (start < rows.size()) {
            const double anchor = allTracks[rows[start]].duration();
            qsizetype end = start + 1;
            while (end < rows.size() && allTracks[rows[end]].duration() - anchor < 3) ++end;
            if (end - start >= 2) {
                QList<qsizetype> group = rows.mid(start, end - start);
                std::stable_sort(group.begin(), group.end(), keeperFirst);
                groups.append(group);
            }
            start = end;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const QList<qsizetype>& a, const QList<qsizetype>& b) {
        // UTF-8 byte order is code-point order.
        return allTracks[a.first()].bytes(Text::artist) < allTracks[b.first()].bytes(Text::artist);
    });
    return groups;
}

const QList<QList<qsizetype>>& Library::duplicateGroupIndexes() const { return index->duplicateGroups; }

int Library::duplicateCount() const { return index->duplicateCount; }

int Library::removeDuplicates(bool moveFilesToTrash) {
    QStringList surplus;
    QList<LibraryTrack> surplusRows;
    for (const auto& group : duplicateGroups())
        for (qsizetype i = 1; i < group.size(); ++i) surplusRows.append(group[i]);
    for (const LibraryTrack& track : surplusRows) {
        // A file that cannot be moved stays where it is; its row goes all the same.
        if (moveFilesToTrash && !track.missing()) QFile::moveToTrash(track.path());
        surplus.append(track.path());
    }
    deleteFromLibrary(surplus);
    return int(surplus.size());
}

void Library::deleteFromLibrary(const QStringList& paths) {
    TrackDatabase::shared().deleteTracks(paths);
    reload();
}

void Library::removeMissing() {
    QStringList paths;
    for (const LibraryTrack& track : allTracks)
        if (track.missing()) paths.append(track.path());
    deleteFromLibrary(paths);
}

void Library::setCategory(const QStringList& paths, const std::optional<QString>& category) {
    std::optional<QString> stored;
    if (category) {
        stored = TextTools::trimBlanksAndTabs(*category);
        if (!stored->isEmpty()) CategoryList::add(*stored);
    }
    TrackDatabase::shared().setCategory(paths, stored);
    reload();
}

void Library::resetLastPlayed(const std::optional<QStringList>& paths) {
    TrackDatabase::shared().resetLastPlayed(paths);
    reload();
    AppLog::shared().log(AppLog::Kind::info,
                         paths ? L("Laatst gespeeld gewist voor %n nummers", int(paths->size()))
                               : L("Laatst gespeeld gewist voor alle nummers"));
}

void Library::updateTags(const QStringList& paths, const TrackDatabase::TagEdit& edit) {
    TrackDatabase& database = TrackDatabase::shared();
    database.updateTags(paths, edit);
    if (edit.notes) {
        QHash<QString, QString> rowNotes;
        if (!hooks.storedNotes)
            for (const LibraryTrack& track : allTracks) rowNotes.insert(track.path(), track.notes());
        for (const QString& path : paths) {
            const QString current =
                hooks.storedNotes ? hooks.storedNotes(path).value_or(QString()) : rowNotes.value(path);
            if (current == *edit.notes) continue;
            if (hooks.notesChanged) hooks.notesChanged(path, *edit.notes);
            database.setNotes(path, *edit.notes);
        }
    }
    reload();
    if (hooks.rereadPlaylistItems) hooks.rereadPlaylistItems(paths);
}

void Library::removeFolder(const QString& path) {
    TrackDatabase::shared().removeFolder(path);
    reload();
}

void Library::showMaintenanceResult(const QString& text) {
    setMaintenanceStatus(text);
    // Clears whatever shows by then, as each result is only shown for a while.
    QTimer::singleShot(6000, this, [this] { setMaintenanceStatus(std::nullopt); });
}

bool Library::exportDatabase(bool csv, const QString& path) {
    TrackDatabase& database = TrackDatabase::shared();
    const bool written = csv ? database.exportCSV(path) : database.exportCopy(path);
    showMaintenanceResult(TrackDatabase::exportStatus(written, path));
    return written;
}

void Library::runMaintenance() {
    setMaintenanceStatus(L("Database opschonen…"));
    QThreadPool::globalInstance()->start([] {
        const QString text = TrackDatabase::maintenanceStatus(TrackDatabase::shared().maintenance());
        MainThread::post([text] {
            Library& library = Library::shared();
            library.showMaintenanceResult(text);
            library.reload();
        });
    });
}

} // namespace vorn

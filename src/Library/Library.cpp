#include "Library/Library.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/TextTools.h"
#include "Library/CategoryList.h"
#include "Library/TrackDatabaseSQL.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn {

namespace {

// The file manager's order of names: case-insensitive, digit runs by value, the current locale.
QCollator standardOrder() {
    // Qt's collator ignores the numeric mode under the C locale; the root order keeps it.
    QCollator collator{QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

QList<Library::Count> sortedByName(const QHash<QString, int>& counts) {
    QList<Library::Count> result;
    result.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) result.append({it.key(), it.value()});
    const QCollator collator = standardOrder();
    // Names the collator counts as equal (rock, Rock) still get one fixed order.
    std::sort(result.begin(), result.end(), [&](const Library::Count& a, const Library::Count& b) {
        const int order = collator.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return result;
}

// Plain code-point order (UTF-16 unit order differs above the surrogate range).
bool codePointLess(const QString& a, const QString& b) {
    const QList<uint> left = a.toUcs4(), right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// A row to keep sorts before a row to remove.
bool keeperBefore(const LibraryTrack& a, bool aMissing, const LibraryTrack& b, bool bMissing) {
    if (aMissing != bMissing) return !aMissing;
    if (a.hasMarkers != b.hasMarkers) return a.hasMarkers;
    if (a.edited != b.edited) return a.edited;
    return a.added < b.added;
}

// What bytes and byte pairs occur in a search text, as bit sets. A row lacks a word
// when the word's bits are not all in the row's; most rows fail a search on this
// test alone, and only the rest are compared byte by byte. Letters and digits have
// a byte bit of their own; other bytes, and pairs, share bits, which only lets more
// rows through to the exact comparison.
struct TextMask {
    quint64 bytes = 0;
    std::array<quint64, 4> pairs{};

    static TextMask of(const QByteArray& text) {
        TextMask mask;
        for (qsizetype i = 0; i < text.size(); ++i) {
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

struct Library::Index {
    // Every row's duplicate key as UTF-8, one after the other (row i's from keyStarts[i]
    // to keyStarts[i + 1]); empty for rows without a title.
    QByteArray duplicateKeys;
    std::vector<quint32> keyStarts{0};
    // The folded search texts as UTF-8, one after the other; row i's text runs from
    // starts[i] to starts[i + 1]. UTF-8 keeps substring matches exact.
    QByteArray searchText;
    std::vector<qsizetype> starts{0};
    // Per row, which bytes and pairs occur in its search text; a word of one letter
    // or digit needs nothing more than this test.
    std::vector<TextMask> masks;

    // Counts and groups of these rows; see Library::genres, categories, duplicateGroups.
    QList<QList<qsizetype>> duplicateGroups;
    int duplicateCount = 0;
    QString noGenreLabel;
    QList<Count> genres;
    QHash<QString, int> categoryCounts;

    static std::shared_ptr<Index> of(const QList<LibraryTrack>& rows) {
        auto index = std::make_shared<Index>();
        index->keyStarts.reserve(size_t(rows.size()) + 1);
        index->starts.reserve(size_t(rows.size()) + 1);
        index->masks.reserve(size_t(rows.size()));
        // Artists repeat across a library: each one's key is worked out once.
        QHash<QString, QByteArray> artistKeys;
        for (const LibraryTrack& row : rows) index->add(row, artistKeys);
        index->count(rows, {});
        return index;
    }
    // The parts that depend on more than the texts (the missing flag orders the keepers);
    // `missing` overrides the rows' own flags where given.
    void count(const QList<LibraryTrack>& rows, const std::vector<char>& missing) {
        duplicateGroups = groupDuplicates(rows, missing);
        duplicateCount = 0;
        for (const auto& group : duplicateGroups) duplicateCount += int(group.size()) - 1;
        noGenreLabel = LibraryFilter::noGenreLabel();
        genres = genreCounts(rows, noGenreLabel);
        categoryCounts.clear();
        for (const LibraryTrack& track : rows)
            if (!track.category.isEmpty()) ++categoryCounts[track.category];
    }
    static QList<Count> genreCounts(const QList<LibraryTrack>& rows, const QString& noGenre) {
        QHash<QString, int> counts;
        for (const LibraryTrack& track : rows) ++counts[track.genre.isEmpty() ? noGenre : track.genre];
        return sortedByName(counts);
    }
    QList<QList<qsizetype>> groupDuplicates(const QList<LibraryTrack>& rows,
                                            const std::vector<char>& missing) const;
    std::string_view duplicateKey(qsizetype row) const {
        const quint32 from = keyStarts[size_t(row)];
        return {duplicateKeys.constData() + from, size_t(keyStarts[size_t(row) + 1] - from)};
    }

    void add(const LibraryTrack& track, QHash<QString, QByteArray>& artistKeys) {
        // The duplicate key: artist key, U+0001, title key; none for rows without a title.
        if (!track.title.isEmpty()) {
            auto artistKey = artistKeys.find(track.artist);
            if (artistKey == artistKeys.end())
                artistKey = artistKeys.insert(track.artist, TextTools::key(track.artist).toUtf8());
            duplicateKeys.append(*artistKey);
            duplicateKeys.append('\x01');
            duplicateKeys.append(TextTools::key(track.title).toUtf8());
        }
        keyStarts.push_back(quint32(duplicateKeys.size()));
        const QByteArray text =
            track.searchBytes().isEmpty() ? track.searchText().toUtf8() : track.searchBytes();
        masks.push_back(TextMask::of(text));
        searchText.append(text);
        starts.push_back(searchText.size());
    }
    // Rows are short, so a plain first-byte scan beats memmem's per-call set-up.
    bool rowContains(qsizetype row, std::string_view needle) const {
        const qsizetype from = starts[size_t(row)], length = starts[size_t(row) + 1] - from;
        return std::string_view(searchText.constData() + from, size_t(length)).find(needle) !=
               std::string_view::npos;
    }
};

// The previous search, reused while the query only grows (typing): a row without
// the shorter words cannot have the longer ones.
struct Library::LastSearch {
    // Held, not just pointed at: a new picture could otherwise be built where a freed
    // one was, and the old rows would pass for the new.
    std::shared_ptr<const Index> index;
    LibraryFilter filter;
    QStringList words;
    QList<qsizetype> rows;

    bool narrows(const Index* current, const LibraryFilter& newFilter, const QStringList& newWords) const {
        if (current != index.get() || !(newFilter == filter) || words.isEmpty()) return false;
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

Library::Library() : index(std::make_shared<const Index>()), lastSearch(std::make_unique<LastSearch>()) {}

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

void Library::reload() {
    QThreadPool::globalInstance()->start([] {
        TrackDatabase& database = TrackDatabase::shared();
        // The database queue is serial, so these reads come after every write queued
        // before this moment (registrations, notes).
        QList<LibraryTrack> rows = database.allTracks(TrackDatabase::Reading::forIndex);
        QStringList folderList = database.folders();
        std::shared_ptr<const Index> keys = Index::of(rows);
        MainThread::post([rows, folderList = std::move(folderList), keys]() mutable {
            Library::shared().publish(std::move(rows), std::move(folderList), std::move(keys));
        });
        // The rows show at once; which files are gone (one look at the disk per row)
        // follows, read from the same rows, which are shared, not copied. The flags go
        // to the main thread with the counts they change.
        std::vector<char> missing(size_t(rows.size()), 0);
        bool anyMissing = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QByteArray path = rows.at(i).path.toUtf8(); // at(): reading never detaches the shared rows
            if (TrackDatabaseSQL::fileExists(path.constData(), int(path.size()))) continue;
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
    if (index.get() != before) return;
    if (keys) {
        for (qsizetype i = 0; i < allTracks.size(); ++i)
            if (missing[size_t(i)]) allTracks[i].missing = true;
        index = std::move(keys);
        emit tracksChanged();
    }
    emit filesChecked();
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

QList<qsizetype> Library::trackIndexes(const LibraryFilter& filter, const QString& query) const {
    const QString trimmed = TextTools::trimBlanksAndTabs(query);
    const QStringList words = trimmed.isEmpty() ? QStringList() : LibraryTrack::searchWords(trimmed);

    if (filter.kind == LibraryFilter::Kind::duplicates) {
        QList<qsizetype> result;
        for (const auto& group : duplicateGroupIndexes())
            for (const qsizetype i : group)
                if (allTracks[i].matchesWords(words)) result.append(i);
        return result;
    }

    const double recentFrom = Clock::now().toMSecsSinceEpoch() / 1000.0 - LibraryFilter::recentSeconds;
    const bool emptyGenre =
        filter.kind == LibraryFilter::Kind::genre && filter.payload == LibraryFilter::noGenreLabel();
    const QString folderPrefix =
        filter.kind == LibraryFilter::Kind::folder ? filter.folderPrefix() : QString();
    const auto selected = [&](const LibraryTrack& track) {
        switch (filter.kind) {
        case LibraryFilter::Kind::all:
            return true;
        case LibraryFilter::Kind::withMarkers:
            return track.hasMarkers;
        case LibraryFilter::Kind::missing:
            return track.missing;
        case LibraryFilter::Kind::duplicates:
            return false; // handled above
        case LibraryFilter::Kind::recent:
            return track.added >= recentFrom;
        case LibraryFilter::Kind::genre:
            return emptyGenre ? track.genre.isEmpty() : track.genre == filter.payload;
        case LibraryFilter::Kind::category:
            return track.category == filter.payload;
        case LibraryFilter::Kind::noBPM:
            return !track.bpm && track.category.isEmpty();
        case LibraryFilter::Kind::folder:
            return track.path.startsWith(folderPrefix);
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

    QList<QByteArray> needles;
    for (const QString& word : words) needles.append(word.toUtf8());
    // The longest word is usually the rarest, so it is tried first.
    std::stable_sort(needles.begin(), needles.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    TextMask needed;
    for (const QByteArray& needle : needles) needed.add(TextMask::of(needle));
    const Index& keys = *index;
    const auto matches = [&](qsizetype row) {
        if (!keys.masks[size_t(row)].covers(needed)) return false;
        return std::all_of(needles.cbegin(), needles.cend(), [&](const QByteArray& needle) {
            if (needle.size() == 1 && hasOwnBit(static_cast<unsigned char>(needle[0]))) return true;
            return keys.rowContains(row, std::string_view(needle.constData(), size_t(needle.size())));
        });
    };

    // A time-dependent filter gives other rows a moment later: never reused.
    const bool reusable = filter.kind != LibraryFilter::Kind::recent;
    if (reusable && lastSearch->narrows(index.get(), filter, words)) {
        for (const qsizetype row : lastSearch->rows)
            if (matches(row)) result.append(row);
    } else {
        // Under "all" the rows themselves are never touched, only the index.
        const bool everyRow = filter.kind == LibraryFilter::Kind::all;
        for (qsizetype row = 0; row < allTracks.size(); ++row)
            if (matches(row) && (everyRow || selected(allTracks[row]))) result.append(row);
    }
    if (reusable) *lastSearch = {index, filter, words, result};
    return result;
}

QList<Library::Count> Library::genres() const {
    // Counted when the rows arrived; only a change of interface language since then
    // (another label for rows without a genre) counts again.
    const QString noGenre = LibraryFilter::noGenreLabel();
    if (noGenre == index->noGenreLabel) return index->genres;
    return Index::genreCounts(allTracks, noGenre);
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
    std::unordered_map<std::string_view, QList<qsizetype>> rowsByKey;
    rowsByKey.reserve(size_t(allTracks.size()));
    std::vector<std::string_view> keyOrder;
    for (qsizetype i = 0; i < allTracks.size(); ++i) {
        const std::string_view key = duplicateKey(i);
        if (key.empty()) continue;
        auto& rows = rowsByKey[key];
        if (rows.isEmpty()) keyOrder.push_back(key);
        rows.append(i);
    }

    const auto isMissing = [&](qsizetype row) {
        return missing.empty() ? allTracks[row].missing : missing[size_t(row)] != 0;
    };
    const auto keeperFirst = [&](qsizetype a, qsizetype b) {
        return keeperBefore(allTracks[a], isMissing(a), allTracks[b], isMissing(b));
    };
    QList<QList<qsizetype>> groups;
    for (const std::string_view key : keyOrder) {
        QList<qsizetype> rows = std::move(rowsByKey[key]);
        if (rows.size() < 2) continue;
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return allTracks[a].duration < allTracks[b].duration;
        });
        // Clusters grow from the shortest remaining row: everything less than 3 s longer.
        qsizetype start = 0;
        while (start < rows.size()) {
            const double anchor = allTracks[rows[start]].duration;
            qsizetype end = start + 1;
            while (end < rows.size() && allTracks[rows[end]].duration - anchor < 3) ++end;
            if (end - start >= 2) {
                QList<qsizetype> group = rows.mid(start, end - start);
                std::stable_sort(group.begin(), group.end(), keeperFirst);
                groups.append(group);
            }
            start = end;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const QList<qsizetype>& a, const QList<qsizetype>& b) {
        return codePointLess(allTracks[a.first()].artist, allTracks[b.first()].artist);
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
        if (moveFilesToTrash && !track.missing) QFile::moveToTrash(track.path);
        surplus.append(track.path);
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
        if (track.missing) paths.append(track.path);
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
                         paths ? L("Laatst gespeeld gewist voor %1 nummers").arg(paths->size())
                               : L("Laatst gespeeld gewist voor alle nummers"));
}

void Library::updateTags(const QStringList& paths, const TrackDatabase::TagEdit& edit) {
    TrackDatabase& database = TrackDatabase::shared();
    database.updateTags(paths, edit);
    if (edit.notes) {
        QHash<QString, QString> rowNotes;
        if (!hooks.storedNotes)
            for (const LibraryTrack& track : allTracks) rowNotes.insert(track.path, track.notes);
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

#include "Library/Library.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/TextTools.h"
#include "Library/CategoryList.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <mutex>

namespace vorn {

namespace {

// The duplicate key of a row: artist key, U+0001, title key; empty for rows without a title.
QString duplicateKeyOf(const LibraryTrack& track) {
    if (track.title.isEmpty()) return {};
    return TextTools::key(track.artist) + QChar(0x0001) + TextTools::key(track.title);
}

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

QString trimBlanksAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Plain code-point order (UTF-16 unit order differs above the surrogate range).
bool codePointLess(const QString& a, const QString& b) {
    const QList<uint> left = a.toUcs4(), right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// A row to keep sorts before a row to remove.
bool keeperBefore(const LibraryTrack& a, const LibraryTrack& b) {
    if (a.missing != b.missing) return !a.missing;
    if (a.hasMarkers != b.hasMarkers) return a.hasMarkers;
    if (a.edited != b.edited) return a.edited;
    return a.added < b.added;
}

} // namespace

struct Library::Index {
    QStringList duplicateKeys; // in the order of the rows
};

Library& Library::shared() {
    static Library* instance = [] {
        auto* library = new Library;
        // Published state belongs to the main thread whoever touched the library first.
        if (auto* app = QCoreApplication::instance(); app && library->thread() != app->thread())
            library->moveToThread(app->thread());
        library->reload();
        TrackDatabase::shared().maintenanceIfDue();
        return library;
    }();
    return *instance;
}

Library::Library() : index(std::make_shared<const Index>()) {}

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

void Library::reload() {
    QThreadPool::globalInstance()->start([] {
        TrackDatabase& database = TrackDatabase::shared();
        // The database queue is serial, so these reads come after every write queued
        // before this moment (registrations, notes).
        QList<LibraryTrack> rows = database.allTracks();
        QStringList folderList = database.folders();
        auto keys = std::make_shared<Index>();
        keys->duplicateKeys.reserve(rows.size());
        for (const LibraryTrack& row : rows) keys->duplicateKeys.append(duplicateKeyOf(row));
        MainThread::post([rows = std::move(rows), folderList = std::move(folderList),
                          keys = std::shared_ptr<const Index>(std::move(keys))]() mutable {
            Library::shared().publish(std::move(rows), std::move(folderList), std::move(keys));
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
}

QList<LibraryTrack> Library::tracks(const LibraryFilter& filter, const QString& query) const {
    const QString trimmed = trimBlanksAndTabs(query);
    const QStringList words = trimmed.isEmpty() ? QStringList() : LibraryTrack::searchWords(trimmed);

    if (filter.kind == LibraryFilter::Kind::duplicates) {
        QList<LibraryTrack> result;
        for (const auto& group : duplicateGroups())
            for (const LibraryTrack& track : group)
                if (track.matchesWords(words)) result.append(track);
        return result;
    }

    const double recentFrom = Clock::now().toMSecsSinceEpoch() / 1000.0 - LibraryFilter::recentSeconds;
    const bool emptyGenre = filter.kind == LibraryFilter::Kind::genre && filter.payload == LibraryFilter::noGenreLabel();
    const QString folderPrefix = filter.kind == LibraryFilter::Kind::folder ? filter.folderPrefix() : QString();
    const auto selected = [&](const LibraryTrack& track) {
        switch (filter.kind) {
        case LibraryFilter::Kind::all: return true;
        case LibraryFilter::Kind::withMarkers: return track.hasMarkers;
        case LibraryFilter::Kind::missing: return track.missing;
        case LibraryFilter::Kind::duplicates: return false; // handled above
        case LibraryFilter::Kind::recent: return track.added >= recentFrom;
        case LibraryFilter::Kind::genre: return emptyGenre ? track.genre.isEmpty() : track.genre == filter.payload;
        case LibraryFilter::Kind::category: return track.category == filter.payload;
        case LibraryFilter::Kind::noBPM: return !track.bpm && track.category.isEmpty();
        case LibraryFilter::Kind::folder: return track.path.startsWith(folderPrefix);
        }
        return false;
    };

    QList<LibraryTrack> result;
    for (const LibraryTrack& track : allTracks)
        if (selected(track) && track.matchesWords(words)) result.append(track);
    return result;
}

QList<Library::Count> Library::genres() const {
    const QString noGenre = LibraryFilter::noGenreLabel();
    QHash<QString, int> counts;
    for (const LibraryTrack& track : allTracks) ++counts[track.genre.isEmpty() ? noGenre : track.genre];
    return sortedByName(counts);
}

QList<Library::Count> Library::categories() const {
    QHash<QString, int> counts;
    for (const QString& name : CategoryList::current()) counts.insert(name, 0);
    for (const LibraryTrack& track : allTracks)
        if (!track.category.isEmpty()) ++counts[track.category];
    return sortedByName(counts);
}

QList<QList<LibraryTrack>> Library::duplicateGroups() const {
    QHash<QString, QList<qsizetype>> rowsByKey;
    QStringList keyOrder;
    for (qsizetype i = 0; i < allTracks.size(); ++i) {
        const QString& key = index->duplicateKeys[i];
        if (key.isEmpty()) continue;
        auto& rows = rowsByKey[key];
        if (rows.isEmpty()) keyOrder.append(key);
        rows.append(i);
    }

    QList<QList<LibraryTrack>> groups;
    for (const QString& key : keyOrder) {
        QList<qsizetype> rows = rowsByKey.value(key);
        if (rows.size() < 2) continue;
        std::stable_sort(rows.begin(), rows.end(),
                         [&](qsizetype a, qsizetype b) { return allTracks[a].duration < allTracks[b].duration; });
        // Clusters grow from the shortest remaining row: everything less than 3 s longer.
        qsizetype start = 0;
        while (start < rows.size()) {
            const double anchor = allTracks[rows[start]].duration;
            qsizetype end = start + 1;
            while (end < rows.size() && allTracks[rows[end]].duration - anchor < 3) ++end;
            if (end - start >= 2) {
                QList<LibraryTrack> group;
                for (qsizetype i = start; i < end; ++i) group.append(allTracks[rows[i]]);
                std::stable_sort(group.begin(), group.end(), keeperBefore);
                groups.append(group);
            }
            start = end;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const QList<LibraryTrack>& a, const QList<LibraryTrack>& b) {
        return codePointLess(a.first().artist, b.first().artist);
    });
    return groups;
}

int Library::duplicateCount() const {
    int count = 0;
    for (const auto& group : duplicateGroups()) count += int(group.size()) - 1;
    return count;
}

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
        stored = trimBlanksAndTabs(*category);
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
            const QString current = hooks.storedNotes ? hooks.storedNotes(path).value_or(QString())
                                                      : rowNotes.value(path);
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

} // namespace vorn

#pragma once

#include "Core/PlaylistItem.h"
#include "Library/LibraryFilter.h"
#include "Library/LibraryTrack.h"
#include "Library/TrackDatabase.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vorn {

// The one in-memory picture of the track database: every stored file, the watched
// folders and the status lines of long library jobs. Published state changes on the
// main thread only; the operations are called on the main thread, except reload().
class Library : public QObject {
    Q_OBJECT
public:
    static Library& shared();
    ~Library() override;

    const QList<LibraryTrack>& tracks() const { return allTracks; }
    const QStringList& folders() const { return watchedFolders; }
    const std::optional<QString>& importStatus() const { return currentImportStatus; }
    double importProgress() const { return currentImportProgress; }
    bool importing() const { return importRunning; }
    const std::optional<QString>& maintenanceStatus() const { return currentMaintenanceStatus; }
    // True until the first rows have arrived; the window shows its loading state meanwhile.
    bool loading() const { return stillLoading; }
    // Why the database takes no writes at the moment (locked, disk full, read-only);
    // absent while it does. The waiting writes are kept and written later.
    const std::optional<QString>& databaseStatus() const { return currentDatabaseStatus; }

    // Import and batch analysis report through these (main thread).
    void setImportStatus(const std::optional<QString>& status);
    void setImportProgress(double progress);
    void setImporting(bool running);
    void setMaintenanceStatus(const std::optional<QString>& status);
    void setDatabaseStatus(const std::optional<QString>& status);

    // Re-reads every row and the watched folders in the background, after every
    // database write queued before the call, and publishes them. Any thread.
    void reload();

    QList<LibraryTrack> tracks(const LibraryFilter& filter, const QString& query) const;
    // The same selection as positions in tracks(), without copying rows: what a table
    // model needs per keystroke. Valid until the next tracksChanged. The library picker
    // searches the tags alone, without the file name.
    enum class FileNames { searched, ignored };
    QList<qsizetype> trackIndexes(const LibraryFilter& filter, const QString& query,
                                  FileNames fileNames = FileNames::searched) const;

    struct Count {
        QString name;
        int count = 0;
        bool operator==(const Count&) const = default;
    };
    QList<Count> genres() const;
    QList<Count> categories() const;
    QList<QList<LibraryTrack>> duplicateGroups() const;
    int duplicateCount() const;

    int removeDuplicates(bool moveFilesToTrash);
    void deleteFromLibrary(const QStringList& paths);
    void removeMissing();
    void setCategory(const QStringList& paths, const std::optional<QString>& category);
    void resetLastPlayed(const std::optional<QStringList>& paths);
    void updateTags(const QStringList& paths, const TrackDatabase::TagEdit& edit);
    void removeFolder(const QString& path);

    // The database commands of the library window, reporting through maintenanceStatus.
    // The window asks for the target file and reveals it after a successful export.
    bool exportDatabase(bool csv, const QString& path); // waits for the export
    void runMaintenance();                              // returns at once

    // Import and rescans (LibraryImport.cpp). One run at a time, shared with the batch
    // analyses through importing(); a request while one runs is dropped.
    // The open panel, above the window of `over` (a window that stays on top included),
    // then importChosen.
    void chooseFolderToImport(QWidget* over);
    void importChosen(const QList<QUrl>& locations); // chosen folders become watched folders
    void rescanFolders();                          // new files of the watched folders
    void rereadAllTags();                          // every stored file through the factory again
    void importFiles(const QList<QUrl>& locations, bool rescan);
    static bool autoMeasureBPM(); // "autoMeasureBPM", on when absent or not a flag

    // Batch analysis (LibraryBatchAnalysis.cpp): main thread, returns at once, reports
    // through importStatus and importProgress.
    void normalizeLoudness(const QList<LibraryTrack>& tracks);
    void measureBPM(const QList<LibraryTrack>& tracks, bool onlyMissing);
    void suggestIntros(const QList<LibraryTrack>& tracks, bool onlyMissing);
    void analyzeAll(const QList<LibraryTrack>& tracks, bool onlyMissing);

    // The playlist's batch job: one of the analyses over the library tracks of playlist
    // items (all items, or those of `ids`). Streams and files the library does not know
    // drop out; loudness leaves out what plays. Over the whole playlist the tempo and the
    // intro fill in only what is missing; over chosen items they measure again. Reads
    // every row of the track database first (the caller waits for it).
    enum class PlaylistTask { loudness, tempo, intro };
    void run(PlaylistTask task, const QList<PlaylistItem>& playlist, const std::optional<QSet<QUuid>>& ids);
    // The tracks such a job works on, in the rows' order.
    static QList<LibraryTrack> playlistTracks(PlaylistTask task, const QList<PlaylistItem>& playlist,
                                              const std::optional<QSet<QUuid>>& ids, const QList<LibraryTrack>& rows);

    // What the library needs from services of higher layers, filled in at start-up.
    // Without them a tag edit compares notes with the library's own rows and no
    // playlist is re-read.
    struct Hooks {
        // The track-information store's notes of a path (absent: no entry yet).
        std::function<std::optional<QString>(const QString& path)> storedNotes;
        // New notes for a path: put into the store's cache, its version raised.
        std::function<void(const QString& path, const QString& notes)> notesChanged;
        // The station re-reads the tags of its playlist items whose file is one of these.
        std::function<void(const QStringList& paths)> rereadPlaylistItems;
        // The station gives every playlist item, player and pad of the file this intro end.
        std::function<void(const QString& path, double introEnd)> applyIntro;
    };
    void setHooks(Hooks hooks);
    // What is installed, so that a service can fill in its own hook and keep the others.
    const Hooks& installedHooks() const { return hooks; }

signals:
    void tracksChanged();
    // Also the folder watcher's cue to restart on the new list.
    void foldersChanged();
    void importStatusChanged();
    void importProgressChanged();
    void importingChanged();
    void maintenanceStatusChanged();
    void loadingChanged();
    // After every reload, once the missing flags of its rows are known (tracksChanged
    // came before it when any file is missing).
    void filesChecked();
    void databaseStatusChanged();

private:
    Library();
    struct Index;
    void readAndPublish(); // one pass of reload(), on a pool thread
    void publish(QList<LibraryTrack> rows, QStringList folderList, std::shared_ptr<const Index> keys);
    void publishMissing(const Index* before, const std::vector<char>& missing,
                        std::shared_ptr<const Index> keys);
    const QList<QList<qsizetype>>& duplicateGroupIndexes() const;
    void showMaintenanceResult(const QString& text);
    void clearImportStatusLater(int milliseconds);
    struct Locations {
        QList<QUrl> urls;
        bool rescan = false;
    };
    void importRun(std::optional<Locations> locations);
    struct Batch;
    void runBatch(std::shared_ptr<Batch> batch);
    // Reading every stored file again shows its rows batch by batch, as each batch is
    // written: the shown rows that differ from the stored ones are replaced, and no
    // second copy of the whole library is read for it.
    // Changed rows are gathered and shown together, a few thousand or a second's worth at
    // a time: each showing copies the list of rows and counts every row again.
    struct Reread {
        qsizetype cursor = 0;           // where the next stored row is looked for
        std::optional<quint64> reading; // the reload the shown rows came from, at the last batch
        bool reloadNeeded = false;      // the shown rows are not those the batches walked
        std::vector<std::pair<qsizetype, LibraryTrack>> changed; // shown position, stored row
        QElapsedTimer sinceShown;
    };
    void takeStoredRows(const QList<LibraryTrack>& stored, Reread& reread);
    void showChangedRows(Reread& reread);
    bool rereadShown(const Reread& reread) const;
    struct LastSearch;
    struct ReloadPasses;

    QList<LibraryTrack> allTracks;
    QStringList watchedFolders;
    std::optional<QString> currentImportStatus;
    double currentImportProgress = 0;
    bool importRunning = false;
    std::optional<QString> currentMaintenanceStatus;
    bool stillLoading = true;
    std::optional<QString> currentDatabaseStatus;

    // Worked out from the rows in the background at every reload, while they are read,
    // so a keystroke or a redraw of the sidebar only compares: every row's duplicate key
    // and its folded search text, one buffer per run of rows; the duplicate groups, the
    // genre counts and the category counts of the rows. Replaced, never changed, with every new set of
    // rows, so nothing computed from older rows can be shown.
    std::shared_ptr<const Index> index;
    std::unique_ptr<LastSearch> lastSearch; // main thread, like every query
    std::unique_ptr<ReloadPasses> passes;
    Hooks hooks;
};

} // namespace vorn

// The library's import runs: files and folders chosen by the user, rescans of the
// watched folders and a new reading of every stored file.
#include "Library/Library.h"

#include "Core/AppLanguage.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Library/UtilityTask.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

namespace vorn {

namespace {

constexpr int rescanRetryMs = 15000;
constexpr int importStatusClearMs = 4000;
// Stored files read again per batch: a few seconds of tag reading, a few hundred kB held.
constexpr int storedFilesPerBatch = 500;

// The open panel of the import: files and folders together, several at once. Qt's
// own dialog only accepts a folder in folder mode, so accepting is taken over.
class ImportPanel : public QFileDialog {
public:
    explicit ImportPanel(QWidget* window) : QFileDialog(window) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, false);
        QStringList patterns;
        for (const QString& extension : PlaylistItem::audioExtensions()) patterns << "*." + extension;
        patterns.sort();
        setNameFilter(L("Audio") + " (" + patterns.join(' ') + ")");
        setLabelText(QFileDialog::Accept, L("Importeren"));
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    void accept() override { QDialog::accept(); }

    // What is selected in the list, files and folders alike; else what was typed.
    QStringList chosen() const {
        QStringList paths;
        if (const auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
            if (const auto* model = qobject_cast<const QFileSystemModel*>(view->model()))
                for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
                    if (index.column() == 0) paths.append(model->filePath(index));
        return paths.isEmpty() ? selectedFiles() : paths;
    }
};

} // namespace

bool Library::autoMeasureBPM() { return Settings::flag(QStringLiteral("autoMeasureBPM"), true); }

void Library::chooseFolderToImport(QWidget* over) {
    ImportPanel panel(over ? over->window() : nullptr);
    if (panel.exec() != QDialog::Accepted) return;
    QList<QUrl> chosen;
    for (const QString& path : panel.chosen()) chosen.append(QUrl::fromLocalFile(path));
    importChosen(chosen);
}

void Library::importChosen(const QList<QUrl>& locations) {
    if (locations.isEmpty()) return;
    // Registered even when a run is busy and this import is dropped: the folders are
    // then watched and the next rescan brings their files in.
    for (const QUrl& url : locations)
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            TrackDatabase::shared().addFolder(url.toLocalFile());
    importFiles(locations, false);
}

void Library::rescanFolders() {
    if (importRunning) {
        QTimer::singleShot(rescanRetryMs, Qt::PreciseTimer, this, [this] { rescanFolders(); });
        return;
    }
    QList<QUrl> locations;
    for (const QString& folder : watchedFolders) locations.append(QUrl::fromLocalFile(folder));
    importFiles(locations, false);
}

void Library::rereadAllTags() { importRun(std::nullopt); }

void Library::importFiles(const QList<QUrl>& locations, bool rescan) { importRun(Locations{locations, rescan}); }

// One run over the locations given, or over every stored file when none are: those are
// walked in batches from the database, each batch's results written and shown before the
// next is read, so a library of any size holds one batch at a time beside the shown rows.
void Library::importRun(std::optional<Locations> locations) {
    if (importRunning) return;
    setImporting(true);
    setImportStatus(L("Bestanden zoeken…"));
    setImportProgress(0);

    UtilityTask::start([this, locations = std::move(locations)] {
        TrackDatabase& database = TrackDatabase::shared();
        QList<QUrl> files;
        qsizetype n = 0;
        if (locations) {
            files = PlaylistItemFactory::expandAudioFiles(locations->urls);
            if (!locations->rescan) {
                const QSet<QString> known = database.knownPaths();
                files.removeIf(
                    [&](const QUrl& url) { return url.isLocalFile() && known.contains(url.toLocalFile()); });
            }
            n = files.size();
        }
        // The stored files in batches, each turned into the audio files it names, with
        // the rows it spans (after the first, up to the second).
        const auto forEachStoredBatch = [&](const auto& use) {
            for (qint64 before = 0, row = 0;; before = row) {
                const QStringList batch = database.pathsAfter(row, storedFilesPerBatch);
                if (batch.isEmpty()) break;
                QList<QUrl> urls;
                for (const QString& path : batch) urls.append(QUrl::fromLocalFile(path));
                use(PlaylistItemFactory::expandAudioFiles(urls), before, row);
            }
        };
        if (!locations) forEachStoredBatch([&](const QList<QUrl>& batch, qint64, qint64) { n += batch.size(); });
        // The files whose rows may want a tempo; every row when all stored files are read.
        auto processed = std::make_shared<QSet<QString>>();
        qsizetype d = 0;
        const auto process = [&](const QUrl& url) {
            ++d;
            // The item itself is not needed: making it reads the tags and registers the file.
            PlaylistItemFactory::makeHere(url);
            if (locations && url.isLocalFile()) processed->insert(url.toLocalFile());
            if (d % 10 == 0 || d == n) {
                MainThread::post([this, d, n] {
                    setImportProgress(double(d) / double(n));
                    setImportStatus(L("Importeren %1 / %2").arg(d).arg(n));
                });
            }
        };
        // Main thread only, like the rows it follows.
        auto reread = std::make_shared<Reread>();
        if (locations) {
            for (const QUrl& url : files) process(url);
        } else {
            forEachStoredBatch([&](const QList<QUrl>& batch, qint64 afterRow, qint64 lastRow) {
                for (const QUrl& url : batch)
                    if (d < n) process(url); // rows added meanwhile were just read by the factory
                database.waitForWrites();
                MainThread::post([this, reread, stored = database.tracksBetween(afterRow, lastRow)] {
                    takeStoredRows(stored, *reread);
                });
            });
        }
        database.waitForWrites(); // the registrations the factory queued

        MainThread::post([this, n, processed, reread, everyRow = !locations] {
            if (everyRow) showChangedRows(*reread); // shown before the run says it is done
            setImporting(false);
            setImportStatus(n > 0 ? std::optional<QString>(L("%n nummers verwerkt", int(n))) : std::nullopt);
            // The rows to measure are taken from the shown library, whose copies share
            // its texts, rather than from a second read of every row.
            const bool measure = autoMeasureBPM() && (everyRow || !processed->isEmpty());
            const auto measureOrClear = [this, processed, everyRow] {
                QList<LibraryTrack> toMeasure;
                for (const LibraryTrack& row : std::as_const(allTracks))
                    if ((everyRow || processed->contains(row.path())) && !row.bpm() && row.category().isEmpty())
                        toMeasure.append(row);
                if (!toMeasure.isEmpty()) {
                    measureBPM(toMeasure, true); // its texts take over the status line
                    return;
                }
                clearImportStatusLater(importStatusClearMs);
            };
            if (!measure) clearImportStatusLater(importStatusClearMs);
            // Every stored row was shown as its batch was written, unless a reload came
            // in between.
            if (everyRow && rereadShown(*reread)) {
                if (measure) measureOrClear();
                return;
            }
            if (measure) connect(this, &Library::tracksChanged, this, measureOrClear, Qt::SingleShotConnection);
            reload();
        });
    });
}

void Library::clearImportStatusLater(int milliseconds) {
    // Only the text shown now: a run that started and ended in between keeps its own
    // closing text for its own time.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, this, [this, shown = currentImportStatus] {
        if (!importRunning && currentImportStatus == shown) setImportStatus(std::nullopt);
    });
}

} // namespace vorn

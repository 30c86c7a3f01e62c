#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace vorn {

// Watches the library's folders and everything below them with inotify and starts a
// rescan of the watched folders 10 s after the last batch of changes. Events are
// gathered for 2 s into one batch. Folders reached through a link are never entered,
// and a new sub-folder is watched as soon as it appears. A watched folder that goes
// away (removed, renamed, unreadable) is logged once and watched again when it is back.
// Main thread only.
class FolderWatcher : public QObject {
    Q_OBJECT
public:
    static FolderWatcher& shared();
    ~FolderWatcher() override;

    static bool enabled(); // "library.watch", on when absent or not a flag
    // Starts, restarts or stops watching to match the setting and Library::folders().
    void update();

    // A file this program writes into a watched folder itself: its events start no
    // rescan (inotify does not say who made a change).
    void noteOwnWrite(const QString& path);

    bool watching() const { return inotifyFD >= 0; }
    const QStringList& watched() const { return watchedFolders; }
    int watchCount() const { return int(folderOfWatch.size()); }

    // The batch gathering and the rescan's delay; tests shorten them.
    struct Timings {
        int latencyMs = 2000;
        int debounceMs = 10000;
        int retryMs = 5000; // how often a folder that went away is looked for
    };
    void setTimings(Timings timings);

signals:
    void batchDelivered(); // after every batch of changes (tests and diagnostics)

private:
    FolderWatcher();
    void stop();
    void readEvents();
    void addTree(const QString& folder, int level);
    bool addWatch(const QString& folder, bool root);
    void removeTree(const QString& folder);
    void changed();
    void lookForMissingRoots();

    int inotifyFD = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QStringList watchedFolders;
    QHash<int, QString> folderOfWatch;
    QSet<QString> missingRoots; // watched folders that are not there (or not readable) now
    QHash<QString, qint64> ownWrites; // path → until when (ms since epoch) its events are ours
    Timings timings;
    QTimer batchTimer;
    QTimer pending; // the rescan waiting for the end of a burst of changes
    QTimer retryTimer;
};

} // namespace vorn

#include "Library/FolderWatcher.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// How long after a note of our own a file's events still count as ours.
constexpr qint64 ownWriteWindowMs = 60000;
// Deeper than any music collection; a bind mount that loops ends here.
constexpr int deepestLevel = 64;

qint64 nowMs() { return Clock::now().toMSecsSinceEpoch(); }

} // namespace

FolderWatcher& FolderWatcher::shared() {
    static FolderWatcher* const instance = new FolderWatcher;
    return *instance;
}

FolderWatcher::FolderWatcher() {
    batchTimer.setSingleShot(true);
    pending.setSingleShot(true);
    pending.setTimerType(Qt::PreciseTimer); // the 10 s after the last batch, not up to 10.5
    connect(&batchTimer, &QTimer::timeout, this, [this] {
        emit batchDelivered();
        changed();
    });
    connect(&pending, &QTimer::timeout, this, [] {
        AppLog::shared().log(AppLog::Kind::info, L("Wijziging in muziekmap: opnieuw scannen"));
        Library::shared().rescanFolders();
    });
    connect(&retryTimer, &QTimer::timeout, this, &FolderWatcher::lookForMissingRoots);
    connect(&Library::shared(), &Library::foldersChanged, this, &FolderWatcher::update);
}

FolderWatcher::~FolderWatcher() { stop(); }

bool FolderWatcher::enabled() { return Settings::flag(QStringLiteral("library.watch"), true); }

void FolderWatcher::setTimings(Timings newTimings) { timings = newTimings; }

void FolderWatcher::noteOwnWrite(const QString& path) { ownWrites.insert(path, nowMs() + ownWriteWindowMs); }

void FolderWatcher::update() {
    const QStringList folders = Library::shared().folders();
    if (!enabled() || folders.isEmpty()) {
        stop();
        watchedFolders.clear();
        return;
    }
    if (folders == watchedFolders && watching()) return;
    stop();
    watchedFolders = folders;
    inotifyFD = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFD < 0) return; // the next update tries again
    notifier = std::make_unique<QSocketNotifier>(inotifyFD, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    for (const QString& root : watchedFolders) {
        if (!addWatch(root, true)) {
            missingRoots.insert(root);
            AppLog::shared().log(AppLog::Kind::warning, L("Muziekmap niet bereikbaar: %1").arg(root));
            continue;
        }
        addTree(root, 0);
    }
    if (!missingRoots.isEmpty()) retryTimer.start(timings.retryMs);
    AppLog::shared().log(AppLog::Kind::info, L("Mappen bewaken: %1 map(pen)").arg(watchedFolders.size()));
}

void FolderWatcher::stop() {
    notifier.reset();
    if (inotifyFD >= 0) ::close(inotifyFD);
    inotifyFD = -1;
    folderOfWatch.clear();
    missingRoots.clear();
    batchTimer.stop();
    retryTimer.stop();
    // A rescan already pending still runs.
}

bool FolderWatcher::addWatch(const QString& folder, bool root) {
    // Sub-folders are never entered through a link; a watched folder itself may be one.
    const uint32_t mask = root ? folderEvents : folderEvents | IN_DONT_FOLLOW;
    const int watch = ::inotify_add_watch(inotifyFD, QFile::encodeName(folder).constData(), mask);
    if (watch < 0) return false;
    folderOfWatch.insert(watch, folder); // an inode already watched keeps its number: the path is renewed
    return true;
}

void FolderWatcher::addTree(const QString& folder, int level) {
    if (level >= deepestLevel) return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;
        if (addWatch(entry.filePath(), false)) addTree(entry.filePath(), level + 1);
    }
}

void FolderWatcher::removeTree(const QString& folder) {
    const QString below = folder + QLatin1Char('/');
    for (auto it = folderOfWatch.begin(); it != folderOfWatch.end();) {
        if (it.value() == folder || it.value().startsWith(below)) {
            ::inotify_rm_watch(inotifyFD, it.key());
            it = folderOfWatch.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderWatcher::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool relevant = false;
    const qint64 now = nowMs();
    for (;;) {
        const ssize_t length = ::read(inotifyFD, buffer, sizeof buffer);
        if (length <= 0) break; // EAGAIN: all read
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                relevant = true; // events were lost: a rescan finds what changed
                continue;
            }
            const QString folder = folderOfWatch.value(event->wd);
            if (folder.isEmpty()) continue;
            const bool isRoot = watchedFolders.contains(folder);
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                if (event->mask & IN_IGNORED) folderOfWatch.remove(event->wd);
                // A folder renamed inside the tree was renewed under its new name by the
                // parent's event, which comes first; one moved out of the tree is still
                // known by a name that is gone, and stops being watched with all below it.
                if ((event->mask & IN_MOVE_SELF) && (isRoot || !QFileInfo::exists(folder))) {
                    removeTree(folder);
                    relevant = relevant || !isRoot;
                }
                if (isRoot && !missingRoots.contains(folder)) {
                    missingRoots.insert(folder);
                    AppLog::shared().log(AppLog::Kind::warning, L("Muziekmap niet bereikbaar: %1").arg(folder));
                    if (!retryTimer.isActive()) retryTimer.start(timings.retryMs);
                }
                continue;
            }
            const QString path = event->len ? folder + QLatin1Char('/') + QFile::decodeName(event->name) : folder;
            if (const auto own = ownWrites.constFind(path); own != ownWrites.cend()) {
                if (*own >= now) continue;
                ownWrites.erase(own);
            }
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO))) {
                const QFileInfo info(path);
                if (!info.isSymLink() && addWatch(path, false)) addTree(path, 1);
            }
            relevant = true;
        }
    }
    if (relevant && !batchTimer.isActive()) batchTimer.start(timings.latencyMs);
}

void FolderWatcher::changed() {
    pending.stop();
    pending.start(timings.debounceMs);
}

void FolderWatcher::lookForMissingRoots() {
    for (auto it = missingRoots.begin(); it != missingRoots.end();) {
        const QString root = *it;
        if (!QFileInfo(root).isDir() || !addWatch(root, true)) {
            ++it;
            continue;
        }
        addTree(root, 0);
        it = missingRoots.erase(it);
        AppLog::shared().log(AppLog::Kind::info, L("Muziekmap weer bereikbaar: %1").arg(root));
        // What arrived while it was away is found by the rescan.
        if (!batchTimer.isActive()) batchTimer.start(timings.latencyMs);
    }
    if (missingRoots.isEmpty()) retryTimer.stop();
}

} // namespace vorn

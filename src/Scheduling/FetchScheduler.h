#pragma once

#include "Audio/RepeatingTimer.h"
#include "Scheduling/FetchDownload.h"
#include "Scheduling/FetchJob.h"
#include "Scheduling/StoreFile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUuid>
#include <map>
#include <memory>

class QNetworkAccessManager;

namespace vorn {

// Runs the fetch jobs, kept in "downloads.json": every 10 s it runs the jobs whose
// moment of today has passed within the last ten minutes and that have not run since.
// A download replaces the job's file only once it is a playable file of the shortest
// length asked; a failed fetch leaves the previous file in place. Main thread only;
// the checks and the final replace run on a worker thread of the scheduler's own.
class FetchScheduler : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("downloads.json");
    static constexpr int checkMilliseconds = 10000;
    static constexpr double dueWindowSeconds = 600;

    struct Options {
        RepeatingTimer::Factory timers; // empty: main-thread timers
        FetchDownload::Limits limits;
    };

    static FetchScheduler& shared();
    // Loads the file; one that does not decode leaves no jobs. The program uses the
    // shared scheduler; tests make their own.
    FetchScheduler();
    explicit FetchScheduler(Options options);
    ~FetchScheduler() override;

    const QList<FetchJob>& jobs() const { return file.value(); }
    // Writes the file when the list differs from the one held.
    void setJobs(QList<FetchJob> jobs);
    // The jobs whose download is under way.
    const QSet<QUuid>& running() const { return runningIDs; }

    // Arms the 10 s check (again, when it runs).
    void start();
    // Fetches the job now, whatever its schedule or its switch.
    void run(const QUuid& id);

    // The result of a fetch's checks, in the order they are made.
    struct Installed {
        bool ok = false;
        QString message;
    };
    // Checks the download and moves it over the target; the old file stays unless
    // every check passed. Touches only its arguments and the file system.
    static Installed install(const FetchDownload::Outcome& download, const QString& target,
                             double minSeconds);

signals:
    void jobsChanged();
    void runningChanged();

private:
    void tick();
    void download(const QUuid& id, const QUrl& address, std::optional<QByteArray> authorization);
    void finish(const QUuid& id, bool ok, const QString& message);

    Options options;
    StoreFile<QList<FetchJob>> file;
    QSet<QUuid> runningIDs;
    RepeatingTimer::Handle timer;
    std::unique_ptr<QNetworkAccessManager> network;
    std::map<QUuid, std::unique_ptr<FetchDownload>> downloads;
    QThreadPool workers; // keychain reads and installs; waited for when the scheduler goes
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn

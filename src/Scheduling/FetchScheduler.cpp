#include "Scheduling/FetchScheduler.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/MainThread.h"
#include "Core/TimeFormat.h"
#include "Library/PlaylistItemFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vorn {

namespace {

// The process's file creation mask, read without changing it: umask() can only be
// read by setting it, which would race with files other threads create meanwhile.
mode_t creationMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) // a file of size 0 that reads whole
        for (const QByteArray& line : status.readAll().split('\n')) {
            bool ok = false;
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok) return mode_t(mask);
        }
    return 022;
}

// The download is written as a private temporary file. Whoever read the file it
// replaces (another user, a machine reading it over a share) must go on reading it:
// the replacement takes the old file's mode and group; a first file gets the mode
// any new file of the process gets.
bool giveAccessOfTarget(const QString& staging, const QString& target) {
    const QByteArray to = QFile::encodeName(staging);
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        // Only the group can be handed on; a failure keeps the group of the process.
        if (old.st_gid != ::getegid()) (void)::chown(to.constData(), uid_t(-1), old.st_gid);
        return ::chmod(to.constData(), old.st_mode & 07777) == 0;
    }
    return ::chmod(to.constData(), 0666 & ~creationMask()) == 0;
}

} // namespace

FetchScheduler& FetchScheduler::shared() {
    static FetchScheduler* instance = new FetchScheduler; // lives for the whole run
    return *instance;
}

FetchScheduler::FetchScheduler() : FetchScheduler(Options()) {}

FetchScheduler::FetchScheduler(Options options)
    : options(std::move(options)),
      file(fileName, {}, &StoredList::document<FetchJob>, &StoredList::fromDocument<FetchJob>),
      network(std::make_unique<QNetworkAccessManager>()) {
    if (!this->options.timers) this->options.timers = &RepeatingTimer::start;
    // No request of ours may wait on a cache, and none may leave one behind.
    network->setCache(nullptr);
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

FetchScheduler::~FetchScheduler() {
    downloads.clear();     // aborted; their files removed
    workers.waitForDone(); // an install in progress finishes; its result finds no scheduler
}

void FetchScheduler::setJobs(QList<FetchJob> jobs) {
    if (file.set(std::move(jobs))) emit jobsChanged();
}

void FetchScheduler::start() {
    timer = options.timers(checkMilliseconds, [this] { tick(); });
}

void FetchScheduler::tick() {
    const QDateTime now = Clock::now();
    const QList<FetchJob> snapshot = jobs();
    for (const FetchJob& job : snapshot) {
        if (!job.enabled || runningIDs.contains(job.id)) continue;
        std::optional<QDateTime> latest;
        for (const QDateTime& moment : job.moments(now)) {
            const double age = double(moment.msecsTo(now)) / 1000.0;
            if (age >= 0 && age < dueWindowSeconds && (!latest || moment > *latest)) latest = moment;
        }
        if (!latest) continue;
        if (!job.lastRun || *job.lastRun < *latest) run(job.id);
    }
}

void FetchScheduler::run(const QUuid& id) {
    const auto job =
        std::find_if(jobs().begin(), jobs().end(), [&](const FetchJob& j) { return j.id == id; });
    if (job == jobs().end() || runningIDs.contains(id)) return;
    const auto address = job->address();
    if (!address) {
        finish(id, false, L("Geen geldig http(s)-adres"));
        return;
    }
    runningIDs.insert(id);
    emit runningChanged();
    if (job->user.isEmpty()) {
        download(id, *address, std::nullopt);
        return;
    }
    // The keyring may be slow to answer: it is asked off the main thread.
    std::weak_ptr<bool> living = alive;
    workers.start([this, living, id, address = *address, user = job->user, account = job->passwordAccount()] {
        const QString password = Keychain::read(account).password.value_or(QString());
        const QByteArray authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
        MainThread::post([this, living, id, address, authorization] {
            if (!living.expired()) download(id, address, authorization);
        });
    });
}

void FetchScheduler::download(const QUuid& id, const QUrl& address, std::optional<QByteArray> authorization) {
    const auto job =
        std::find_if(jobs().begin(), jobs().end(), [&](const FetchJob& j) { return j.id == id; });
    if (job == jobs().end()) {
        finish(id, false, {}); // deleted meanwhile: only `running` is cleared
        return;
    }
    const QString target = job->targetURL().toLocalFile();
    const double minSeconds = job->minSeconds;
    std::weak_ptr<bool> living = alive;
    downloads[id] = std::make_unique<FetchDownload>(
        *network, address, std::move(authorization), options.limits,
        [this, living, id, target, minSeconds](FetchDownload::Outcome outcome) {
            workers.start([this, living, id, target, minSeconds, outcome = std::move(outcome)] {
                const Installed result = install(outcome, target, minSeconds);
                MainThread::post([this, living, id, result] {
                    if (!living.expired()) finish(id, result.ok, result.message);
                });
            });
        });
}

FetchScheduler::Installed FetchScheduler::install(const FetchDownload::Outcome& download,
                                                  const QString& target, double minSeconds) {
    // The download is ours: whatever happens, nothing of it stays behind.
    struct Remove {
        QString path;
        ~Remove() {
            if (!path.isEmpty()) QFile::remove(path);
        }
    } temporary{download.file};
    const auto failed = [](const QString& message) { return Installed{false, message}; };
    if (download.transportError) return failed(*download.transportError);
    if (download.status && (*download.status < 200 || *download.status > 299))
        return failed(L("HTTP %1").arg(*download.status));
    if (download.file.isEmpty()) return failed(L("Niets ontvangen"));

    const QFileInfo targetInfo(target);
    std::error_code folderError;
    std::filesystem::create_directories(QFile::encodeName(targetInfo.absolutePath()).toStdString(),
                                        folderError);
    if (folderError) return failed(QString::fromStdString(folderError.message()));
    const QString staging = targetInfo.absolutePath() + QStringLiteral("/.vorn-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') +
                            targetInfo.suffix();
    QFile downloaded(download.file);
    if (!downloaded.rename(staging)) return failed(downloaded.errorString());
    temporary.path = staging;

    const auto length = PlaylistItemFactory::audioLength(staging, PlaylistItemFactory::FileOrigin::outside);
    if (!length) return failed(L("Geen afspeelbaar audiobestand ontvangen"));
    const double seconds = length->seconds();
    if (!(seconds >= minSeconds)) return failed(L("Te kort (%1 s)").arg(QString::number(seconds, 'f', 1)));
    if (!giveAccessOfTarget(staging, target)) return failed(QString::fromLocal8Bit(std::strerror(errno)));
    // One rename in the same folder: the old file stays whole until the new one takes its place.
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    temporary.path.clear();
    return {true, TimeFormat::clock(seconds) + QStringLiteral(" · ") + targetInfo.fileName()};
}

void FetchScheduler::finish(const QUuid& id, bool ok, const QString& message) {
    downloads.erase(id);
    if (runningIDs.remove(id)) emit runningChanged();
    QList<FetchJob> list = jobs();
    const auto job = std::find_if(list.begin(), list.end(), [&](const FetchJob& j) { return j.id == id; });
    if (job == list.end()) return;
    job->lastRun = Clock::now();
    job->lastOK = ok;
    job->lastResult = message;
    const QString name = job->name;
    setJobs(std::move(list));
    if (ok) AppLog::shared().log(AppLog::Kind::info, L("Opgehaald: %1 (%2)").arg(name, message));
    else
        AppLog::shared().log(
            AppLog::Kind::error,
            L("Ophalen mislukt: %1 – %2. Het vorige bestand blijft staan.").arg(name, message));
}

} // namespace vorn

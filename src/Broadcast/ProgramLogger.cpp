#include "Broadcast/ProgramLogger.h"

#include "Audio/Programme/ProgramInput.h"
#include "Broadcast/AACEncoder.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"
#include "Core/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorn {

namespace {

const QString folderKey = QStringLiteral("logger.folder");
const QString bitrateKey = QStringLiteral("logger.bitrate");
const QString keepDaysKey = QStringLiteral("logger.keepDays");
constexpr int tickMS = 200;
constexpr int pullFrames = 48000;

// A stored number counts only when its value is a whole number ("96", "96.0"; not "96.5").
int wholeNumber(const QString& key, int fallback) {
    const auto stored = Settings::number(key);
    if (!stored || *stored != std::floor(*stored) || std::fabs(*stored) > 1e9) return fallback;
    return int(*stored);
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A day folder's name, and nothing else: four digits, two, two, a real date.
std::optional<QDate> dayOfName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(name).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

// The logger's own side, on its queue.
class ProgramLogger::Recorder {
public:
    Recorder(ProgramLogger& owner, Source source, QObject* context)
        : owner(owner), source(std::move(source)), context(context), scratchL(pullFrames), scratchR(pullFrames) {
        if (!this->source.capturing)
            this->source.capturing = [input = this->source.input] { return input->capturing(); };
    }

    void start() {
        if (timer) return;
        source.input->loggerTap().setActive(true);
        timer = new QTimer(context);
        timer->setInterval(tickMS);
        QObject::connect(timer, &QTimer::timeout, context, [this] { tick(); });
        timer->start();
        AppLog::shared().log(AppLog::Kind::info, L("Logger aan: %1").arg(folder()));
    }

    void stop() {
        if (timer) {
            timer->stop();
            timer->deleteLater();
            timer = nullptr;
            // What the input captured up to this moment still goes into the hour file.
            if (fd >= 0 && encoder && !waitingForInput) {
                while (readAndEncode() > 0) {
                }
                if (!unwritten.isEmpty() && append(unwritten)) unwritten.clear();
            }
        }
        closeFile();
        source.input->loggerTap().setActive(false);
        publish(false, std::nullopt, L("Uit"));
    }

    void tick() {
        AudioTap& tap = source.input->loggerTap();
        if (!source.capturing()) {
            if (waitingForInput) return;
            waitingForInput = true;
            closeFile();
            publish(false, std::nullopt, L("Wacht op de program-ingang"));
            AppLog::shared().log(AppLog::Kind::warning, L("Logger: program-ingang staat uit, er wordt niets opgenomen"));
            return;
        }
        if (waitingForInput) {
            waitingForInput = false;
            tap.setActive(true); // nothing from before the gap
        }
        const QDateTime now = Clock::now();
        const QDateTime hour = startOfHour(now);
        const double rate = source.input->sampleRate();
        if (hourStart != hour || fd < 0 || encoderRate != rate) openFile(hour, rate);
        if (fd < 0 || !encoder) return;

        // Audio that was encoded but could not be written goes first; until it is on
        // disk the tap keeps the rest (dropping only its oldest on overflow).
        if (unwritten.isEmpty()) readAndEncode();
        if (!unwritten.isEmpty()) {
            if (append(unwritten)) {
                unwritten.clear();
            } else {
                const int error = errno;
                closeFile();
                publish(false, std::nullopt, L("Schrijven mislukt: %1").arg(systemError(error)));
            }
        }
        if (!lastCleanup.isValid() || lastCleanup.secsTo(now) > 3600) {
            lastCleanup = now;
            cleanup(now);
        }
    }

private:
    int64_t readAndEncode() {
        const int64_t frames = source.input->loggerTap().read(scratchL.data(), scratchR.data(), pullFrames);
        if (frames > 0) unwritten += encoder->encode(scratchL.data(), scratchR.data(), frames);
        return frames;
    }

    void openFile(const QDateTime& hour, double rate) {
        closeFile();
        const QString root = folder();
        const QString path = hourFilePath(root, hour);
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).path()).toStdString(), error);
        if (error) {
            publish(false, std::nullopt, L("Map niet te maken: %1").arg(QString::fromLocal8Bit(error.message())));
            return;
        }
        // Appending: a file of this hour from an earlier run goes on where it ended. Not
        // blocking, so a named pipe in its place cannot hold the queue; only a regular file is written.
        const int opened = ::open(QFile::encodeName(path).constData(),
                                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        struct stat info {};
        if (opened >= 0 && (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(opened);
            return publish(false, std::nullopt, L("Bestand niet te openen"));
        }
        if (opened < 0) return publish(false, std::nullopt, L("Bestand niet te openen"));
        encoder = AACEncoder::create(rate, wholeNumber(bitrateKey, 96), 2);
        if (!encoder) {
            ::close(opened);
            return publish(false, std::nullopt, L("Bestand niet te openen"));
        }
        fd = opened;
        encoderRate = rate;
        hourStart = hour;
        publish(true, QFileInfo(path).fileName(), L("Neemt op"));
    }

    // The encoder's last frames go into the file before it closes: the next file starts
    // with a new encoder, and frames it still held would be a gap at the hour.
    void closeFile() {
        if (fd >= 0) {
            if (encoder) unwritten += encoder->finish();
            if (!unwritten.isEmpty() && append(unwritten)) unwritten.clear();
            ::fsync(fd);
            ::close(fd);
        }
        fd = -1;
        encoder.reset();
        hourStart.reset();
    }

    // Writes all of `bytes` or nothing: a write cut short is taken back, so the file holds
    // whole frames only. errno says why it failed.
    bool append(const QByteArray& bytes) {
        const off_t before = ::lseek(fd, 0, SEEK_END);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                if (before >= 0 && ::ftruncate(fd, before) != 0) {
                    // The file keeps a cut frame; players skip to the next one.
                }
                errno = error;
                return false;
            }
            done += n;
        }
        return true;
    }

    void cleanup(const QDateTime& now) {
        const int days = wholeNumber(keepDaysKey, 90);
        if (days <= 0) return;
        const QDate cutoff = now.toLocalTime().date().addDays(-days);
        const QDir root(folder());
        if (!root.exists()) return;
        int trashed = 0;
        for (const QFileInfo& entry :
             root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            const auto day = dayOfName(entry.fileName());
            if (day && *day < cutoff && QFile::moveToTrash(entry.absoluteFilePath())) ++trashed;
        }
        if (trashed > 0)
            AppLog::shared().log(AppLog::Kind::info, L("Logger: %1 dag(en) ouder dan %2 dagen naar de prullenmand")
                                                         .arg(QString::number(trashed), QString::number(days)));
    }

    void publish(bool recording, const std::optional<QString>& file, const QString& status) {
        QMetaObject::invokeMethod(
            &owner, [logger = &owner, recording, file, status] { logger->publish(recording, file, status); },
            Qt::QueuedConnection);
    }

    ProgramLogger& owner;
    Source source;
    QObject* context;
    QTimer* timer = nullptr;
    int fd = -1;
    std::unique_ptr<AACEncoder> encoder;
    double encoderRate = 0;
    std::optional<QDateTime> hourStart;
    QDateTime lastCleanup; // none yet: the first tick cleans up
    std::vector<float> scratchL, scratchR;
    bool waitingForInput = false;
    QByteArray unwritten; // encoded, not yet on disk
};

// ---- The service -----------------------------------------------------------

ProgramLogger& ProgramLogger::shared() {
    static ProgramLogger* logger = new ProgramLogger({&ProgramInput::shared(), {}}); // lives for the whole run
    return *logger;
}

ProgramLogger::ProgramLogger(Source source)
    : statusText(L("Uit")), workQueue(QStringLiteral("Vorn logger")),
      recorder(std::make_unique<Recorder>(*this, std::move(source), workQueue.context())) {}

ProgramLogger::~ProgramLogger() {
    workQueue.sync([this] { recorder->stop(); });
}

void ProgramLogger::start() {
    workQueue.async([this] { recorder->start(); });
}

void ProgramLogger::stop() {
    workQueue.async([this] { recorder->stop(); });
}

QString ProgramLogger::folder() {
    const QString stored = Settings::text(folderKey, QString());
    return stored.isEmpty() ? PathRoots::music() + QStringLiteral("/Logger") : stored;
}

void ProgramLogger::openFolder() {
    const QString path = folder();
    QDir().mkpath(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ProgramLogger::hourFilePath(const QString& root, const QDateTime& hourStart) {
    const QDateTime local = hourStart.toLocalTime();
    const QString day = local.toString(QStringLiteral("yyyy-MM-dd"));
    return root + QLatin1Char('/') + day + QLatin1Char('/') + local.toString(QStringLiteral("yyyy-MM-dd HH")) +
           QStringLiteral(".00.aac");
}

QDateTime ProgramLogger::startOfHour(const QDateTime& moment) {
    const QTime time = moment.toLocalTime().time();
    return moment.addMSecs(-(qint64(time.minute()) * 60000 + qint64(time.second()) * 1000 + time.msec()));
}

void ProgramLogger::publish(bool recording, const std::optional<QString>& file, const QString& status) {
    isRecording = recording;
    fileName = file;
    statusText = status;
    emit changed();
}

} // namespace vorn

#include "Broadcast/VoiceRecorder.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"
#include "Core/Settings.h"
#include "Library/FolderWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sndfile.h>
#include <unistd.h>

namespace vorn {

namespace {

const QString deviceKey = QStringLiteral("vt.device");
const QString channelKey = QStringLiteral("vt.channel");
constexpr int pullFrames = 48000;
constexpr int meterMS = 100;
constexpr int drainMS = 50;

} // namespace

// The take's file and what fills it, on the write queue.
struct VoiceRecorder::Writer {
    explicit Writer(AudioTap& tap)
        : tap(tap), scratchL(pullFrames), scratchR(pullFrames), interleaved(2 * pullFrames) {}

    // Moves what the tap holds into the file; the one captured channel on both sides.
    // After a failed write the take ends where it failed: libsndfile reports later
    // writes as done while they land on what is already in the file.
    void drain() {
        if (!file) return;
        const int64_t n = tap.read(scratchL.data(), scratchR.data(), pullFrames);
        if (n <= 0 || failed) return;
        for (int64_t i = 0; i < n; ++i) interleaved[size_t(2 * i)] = interleaved[size_t(2 * i + 1)] = scratchL[size_t(i)];
        const sf_count_t written = sf_writef_float(file, interleaved.data(), n);
        if (written > 0) frames += written;
        if (written < n && !failed) {
            failed = true;
            onFailure(QString::fromLocal8Bit(sf_strerror(file)));
        }
    }

    AudioTap& tap;
    SNDFILE* file = nullptr;
    QTimer* timer = nullptr;
    std::vector<float> scratchL, scratchR, interleaved;
    std::atomic<int64_t> frames{0}; // of this take, on disk; read on the main thread
    bool failed = false;
    std::function<void(const QString&)> onFailure; // the first failed write of a take
};

VoiceRecorder& VoiceRecorder::shared() {
    static VoiceRecorder* recorder = new VoiceRecorder(); // lives for the whole run
    return *recorder;
}

VoiceRecorder::VoiceRecorder(Options given) : options(std::move(given)), writer(std::make_unique<Writer>(tap)) {
    if (!options.meterTimer) options.meterTimer = RepeatingTimer::start;
    writer->onFailure = [this](const QString& reason) {
        QMetaObject::invokeMethod(
            this,
            [this, reason, name = QFileInfo(takePath.value_or(QString())).fileName()] {
                setStatus(AudioMessage("Schrijven mislukt: %1").arg(reason));
                AppLog::shared().log(AppLog::Kind::error, L("Voicetrack %1: schrijven mislukt: %2").arg(name, reason));
            },
            Qt::QueuedConnection);
    };
}

VoiceRecorder::~VoiceRecorder() { stopMonitoring(); }

QString VoiceRecorder::description(RecordError error) {
    switch (error) {
    case RecordError::notMonitoring:
        return L("De microfooningang staat niet aan");
    case RecordError::busy:
        return L("Er loopt al een opname");
    case RecordError::file:
        return L("Bestand niet te maken");
    }
    return {};
}

QString VoiceRecorder::folder() { return PathRoots::music() + QStringLiteral("/Voicetracks"); }

QString VoiceRecorder::baseName(const QDateTime& start, const QString& name) {
    const QString prefix = start.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QLatin1Char(' ');
    // A name no longer than this leaves room for " (999)" and ".wav" in a 255-byte file name.
    const qsizetype room = 255 - qsizetype(sizeof(" (999).wav") - 1) - prefix.toUtf8().size();
    QString cleaned;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const char32_t point = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                                   ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
                                   : char32_t(name.at(i).unicode());
        const qsizetype units = point > 0xFFFF ? 2 : 1;
        // A control character (a NUL would cut the path short) is no part of a file name.
        const bool replaced = point == U'/' || point == U':' || QChar::category(point) == QChar::Other_Control;
        const QString piece = replaced ? QStringLiteral("-") : name.mid(i, units);
        const qsizetype size = piece.toUtf8().size();
        if (bytes + size > room) break;
        cleaned += piece;
        bytes += size;
        i += units;
    }
    return prefix + cleaned;
}

void VoiceRecorder::setStatus(const AudioMessage& message) {
    if (statusText == message) return;
    statusText = message;
    emit statusChanged();
}

void VoiceRecorder::setMonitoring(bool on) {
    if (isMonitoring == on) return;
    isMonitoring = on;
    emit monitoringChanged();
}

void VoiceRecorder::setRecording(bool on) {
    if (isRecording == on) return;
    isRecording = on;
    emit recordingChanged();
}

void VoiceRecorder::setSeconds(double value) {
    if (takeSeconds == value) return;
    takeSeconds = value;
    emit secondsChanged();
}

// ---- Monitoring --------------------------------------------------------------

void VoiceRecorder::startMonitoring() {
    if (unit) return;
    // Linux asks no capture permission: the unit starts at once.
    startUnit();
}

void VoiceRecorder::startUnit() {
    const QList<AudioInputDevice> devices = AudioDeviceManager::inputDevices();
    const auto device = HardwareInputUnit::chooseDevice(devices, Settings::text(deviceKey));
    if (!device) return setStatus(AudioMessage("Geen audio-ingang gevonden"));
    const qint64 stored = Settings::integer(channelKey, 0);
    const int channel = int(std::clamp<qint64>(stored, 0, std::max(0, device->inputChannels - 1)));
    auto newUnit = std::make_unique<HardwareInputUnit>();
    newUnit->setName(options.unitName);
    if (auto failure = newUnit->start(device->id, device->inputChannels, channel, &captured, this))
        return setStatus(*failure);
    rate = newUnit->sampleRate() > 0 ? newUnit->sampleRate() : 48000.0;
    unit = std::move(newUnit);
    serverLossSaid = false;
    setMonitoring(true);
    runningStatus = AudioMessage("%1 · kanaal %2").arg(device->name).arg(channel + 1);
    setStatus(runningStatus);
    if (!meterTimer) meterTimer = options.meterTimer(meterMS, [this] { meterTick(); });
}

// A server back at another rate leaves the unit silent: monitoring starts again at
// the new rate (a take holds the rate it began with, so not while one runs). The new
// unit starts once the old one has stopped, so it gets the old one's port names.
void VoiceRecorder::reopenAtNewRate() {
    std::shared_ptr<HardwareInputUnit> old(unit.release());
    disposal.async([this, old] {
        old->stop();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isMonitoring || unit) return; // switched off, or on again, meanwhile
                startUnit();
                if (!unit) setMonitoring(false); // the status says why
            },
            Qt::QueuedConnection);
    });
}

void VoiceRecorder::stopMonitoring() {
    if (isRecording) stopRecording();
    if (unit) {
        std::shared_ptr<HardwareInputUnit> old(unit.release());
        disposal.async([old] { old->stop(); });
    }
    meterTimer.reset();
    setMonitoring(false);
    if (meterLevel != -90) {
        meterLevel = -90;
        emit levelChanged();
    }
    setStatus(AudioMessage("Uit"));
}

void VoiceRecorder::captured(void* self, const float* left, const float*, uint32_t frames) noexcept {
    auto* recorder = static_cast<VoiceRecorder*>(self);
    float loudest = 0;
    for (uint32_t i = 0; i < frames; ++i) loudest = std::max(loudest, std::fabs(left[i]));
    float held = recorder->peak.load(std::memory_order_relaxed);
    while (loudest > held && !recorder->peak.compare_exchange_weak(held, loudest, std::memory_order_relaxed)) {
    }
    recorder->tap.write(left, left, frames); // kept only while a take runs
}

void VoiceRecorder::meterTick() {
    const float p = peak.exchange(0, std::memory_order_relaxed);
    // Up at once, down by at most 3 dB a tick: 30 dB a second.
    const double db = std::max(20 * std::log10(std::max(double(p), 0.00001)), meterLevel - 3);
    if (db != meterLevel) {
        meterLevel = db;
        emit levelChanged();
    }
    if (isRecording) setSeconds(double(writer->frames.load()) / rate);
    // The server went away under the unit: it hears nothing until the server is back
    // with the unit on its ports; a take keeps what it has and goes on then.
    if (!unit) return;
    if (unit->rateChanged() && !isRecording) return reopenAtNewRate();
    const bool away = !unit->running();
    if (away == serverLossSaid) return;
    serverLossSaid = away;
    setStatus(away ? AudioMessage("JACK niet beschikbaar") : runningStatus);
}

// ---- Recording ---------------------------------------------------------------

std::variant<QString, VoiceRecorder::RecordError> VoiceRecorder::startRecording(const QString& name) {
    if (!isMonitoring || !unit) return RecordError::notMonitoring; // no unit: one is being reopened
    if (isRecording) return RecordError::busy;
    QDir().mkpath(folder());
    const QString base = folder() + QLatin1Char('/') + baseName(Clock::now(), name);
    // A take never replaces a file: two in one second get " (2)", " (3)" …
    QString path;
    int fd = -1;
    for (int copy = 1; copy < 1000 && fd < 0; ++copy) {
        path = base + (copy > 1 ? QStringLiteral(" (%1)").arg(copy) : QString()) + QStringLiteral(".wav");
        FolderWatcher::shared().noteOwnWrite(path);
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return RecordError::file;
    }
    if (fd < 0) return RecordError::file;
    SF_INFO info{};
    info.samplerate = int(std::lround(rate));
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        ::close(fd);
        QFile::remove(path);
        return RecordError::file;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The header follows every write: a take cut off by a crash stays a readable file.
    sf_command(file, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    takePath = path;
    setSeconds(0);
    writeQueue.sync([this, file] {
        writer->file = file;
        writer->frames = 0;
        writer->failed = false;
    });
    tap.setActive(true); // empties it: the take starts now
    setRecording(true);
    writeQueue.async([this] {
        writer->timer = new QTimer(writeQueue.context());
        writer->timer->setInterval(drainMS);
        QObject::connect(writer->timer, &QTimer::timeout, writeQueue.context(), [this] { writer->drain(); });
        writer->timer->start();
    });
    return path;
}

std::optional<VoiceRecorder::Take> VoiceRecorder::stopRecording() {
    if (!isRecording) return std::nullopt;
    setRecording(false);
    const QString path = takePath.value_or(QString());
    FolderWatcher::shared().noteOwnWrite(path);
    writeQueue.sync([this] {
        if (writer->timer) {
            writer->timer->stop();
            writer->timer->deleteLater();
            writer->timer = nullptr;
        }
        writer->drain();
        sf_close(writer->file); // completes the header
        writer->file = nullptr;
    });
    tap.setActive(false);
    takePath.reset();
    setSeconds(double(writer->frames.load()) / rate);
    return Take{path, takeSeconds};
}

} // namespace vorn

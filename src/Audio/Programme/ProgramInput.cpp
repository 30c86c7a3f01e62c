#include "Audio/Programme/ProgramInput.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/ChangeNotifier.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"

#include <algorithm>
#include <limits>

namespace vorn {

namespace {

const QString enabledKey = QStringLiteral("pgm.enabled");
const QString deviceKey = QStringLiteral("pgm.device");
const QString channelKey = QStringLiteral("pgm.channel");
const QString meterSourceKey = QStringLiteral("pgm.meterSource");
const QString fallKey = QStringLiteral("pgm.fall");
const QString processedOutputKey = QStringLiteral("stereotool.output.enabled");
constexpr double defaultFall = 20;
constexpr double handoverSeconds = 0.5;

// The rate-change notice of one unit, read on JACK's thread.
struct RateNotice {
    ProgramInput* owner;
    std::weak_ptr<bool> token;
    uint64_t generation;
};

} // namespace

// ---- Meter source ----------------------------------------------------------

QString ProgramInput::toString(MeterSource source) {
    switch (source) {
    case MeterSource::input:
        return QStringLiteral("input");
    case MeterSource::output:
        return QStringLiteral("output");
    case MeterSource::stream:
        return QStringLiteral("stream");
    }
    return QStringLiteral("input");
}

ProgramInput::MeterSource ProgramInput::meterSourceFromString(const QString& text) {
    for (MeterSource source : allMeterSources())
        if (toString(source) == text) return source;
    return MeterSource::input;
}

const QList<ProgramInput::MeterSource>& ProgramInput::allMeterSources() {
    static const QList<MeterSource> sources{MeterSource::input, MeterSource::output, MeterSource::stream};
    return sources;
}

int ProgramInput::code(MeterSource source) {
    switch (source) {
    case MeterSource::input:
        return 0;
    case MeterSource::output:
        return 1;
    case MeterSource::stream:
        return 2;
    }
    return 0;
}

QString ProgramInput::label(MeterSource source) {
    switch (source) {
    case MeterSource::input:
        return L("Program-ingang (vóór bewerking)");
    case MeterSource::output:
        return L("Zendketen (na Stereo Tool)");
    case MeterSource::stream:
        return L("Stream (na Stereo Tool en stream-plugins)");
    }
    return {};
}

// ---- Service ---------------------------------------------------------------

ProgramInput& ProgramInput::shared() {
    static ProgramInput* input = new ProgramInput(ProcessedOutput::instance()); // lives for the whole run
    return *input;
}

ProgramInput::ProgramInput(ProcessedOutput& output, Options options)
    : statusText("Uit"), ring(output.ring()), processed(output),
      silence(new float[HardwareInputUnit::maximumFrames]()) {
    isEnabled = Settings::flag(enabledKey, false);
    // Until the unit first starts, the rate it will run at: the server's (every device's).
    rate = AudioDeviceManager::serverSampleRate().value_or(48000.0);
    chosenUID = Settings::text(deviceKey);
    channel = int(std::clamp<qint64>(Settings::integer(channelKey, 0), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
    source = meterSourceFromString(Settings::text(meterSourceKey, QString()));
    sourceCodeNow.store(code(source), std::memory_order_relaxed);
    programMeter.setFallRate(fallRate());
    if (options.startNumberTimer)
        programMeter.startNumberTimer(options.timer ? options.timer : RepeatingTimer::start);
    processed.attach(this);
    if (isEnabled)
        MainThread::post([this, token = std::weak_ptr<bool>(alive)] {
            if (token.lock()) restart();
        });
}

ProgramInput::~ProgramInput() {
    *alive = false;
    processed.detach(this); // its callback no longer feeds our meter
    stopUnit();
}

void ProgramInput::setHooks(Hooks newHooks) { hooks = std::move(newHooks); }

void ProgramInput::setStatus(const AudioMessage& message) {
    if (statusText == message) return;
    statusText = message;
    emit statusChanged();
}

void ProgramInput::setEnabled(bool on) {
    const bool changedValue = isEnabled != on;
    isEnabled = on;
    Settings::setFlag(enabledKey, on);
    if (changedValue) emit enabledChanged();
    restart();
}

void ProgramInput::setDeviceUID(const std::optional<QString>& uid) {
    const bool changedValue = chosenUID != uid;
    chosenUID = uid;
    if (uid) Settings::setText(deviceKey, *uid);
    else Settings::remove(deviceKey);
    if (changedValue) emit deviceUIDChanged();
    restart();
}

void ProgramInput::setFirstChannel(int first) {
    const bool changedValue = channel != first;
    channel = first;
    Settings::setInteger(channelKey, first);
    if (changedValue) emit firstChannelChanged();
    restart();
}

void ProgramInput::setMeterSource(MeterSource newSource) {
    if (newSource == source) return;
    source = newSource;
    Settings::setText(meterSourceKey, toString(newSource));
    sourceCodeNow.store(code(newSource), std::memory_order_relaxed);
    if (hooks.updateMonitorPump) hooks.updateMonitorPump();
    emit meterSourceChanged();
}

double ProgramInput::fallRate() const { return Settings::number(fallKey, defaultFall); }

void ProgramInput::setFallRate(double dBPerSecond) {
    Settings::setNumber(fallKey, dBPerSecond);
    programMeter.setFallRate(dBPerSecond);
    if (hooks.setBusFall) hooks.setBusFall(fallRate()); // as stored, as the buses read it
    emit changed();
}

void ProgramInput::restart() {
    stopUnit();
    programMeter.stopUnit();
    if (isEnabled) {
        // Linux asks no capture permission: the unit starts at once.
        startUnit();
        return;
    }
    setStatus(AudioMessage("Uit"));
    display().setNumbers(ProgramLevels::inactive());
}

void ProgramInput::stopUnit() {
    holdsUnit.store(false, std::memory_order_release);
    if (unit) unit->stop();
    unit.reset();
    rateNotice.reset();
    openedDevice.reset();
    openedName.clear();
    lost.store(false, std::memory_order_relaxed);
    loss = Loss::none;
}

void ProgramInput::startUnit() {
    // Devices coming and going: a device that vanishes under the running capture. Watched
    // from the first start on, so an input that never starts never opens the audio system.
    if (!watchingDevices) {
        watchingDevices = true;
        connect(&AudioDeviceManager::changes(), &ChangeNotifier::changed, this, &ProgramInput::checkDevice,
                Qt::QueuedConnection);
    }
    const QList<AudioInputDevice> devices = AudioDeviceManager::inputDevices();
    const auto device = HardwareInputUnit::chooseDevice(devices, chosenUID);
    if (!device) {
        setStatus(AudioMessage("Geen audio-ingang gevonden"));
        return;
    }
    const double deviceRate = AudioDeviceManager::nominalSampleRate(device->id).value_or(0);
    rate.store(deviceRate > 0 ? deviceRate : 48000.0, std::memory_order_relaxed);
    const int first = HardwareInputUnit::channelPair(device->inputChannels, channel).first;
    programMeter.startUnit(sampleRate(), fallRate());

    auto newUnit = std::make_unique<HardwareInputUnit>();
    newUnit->setName(QStringLiteral("programma"));
    auto notice = std::make_unique<RateNotice>(RateNotice{this, alive, ++unitGeneration});
    newUnit->setRateChangeHandler(&ProgramInput::rateChanged, notice.get());
    lost.store(false, std::memory_order_relaxed);
    if (auto failure = newUnit->start(device->id, device->inputChannels, channel, &captured, this)) {
        programMeter.stopUnit();
        setStatus(*failure);
        return;
    }
    unit = std::move(newUnit);
    holdsUnit.store(true, std::memory_order_release);
    rateNotice = std::move(notice);
    openedDevice = device->id;
    openedName = device->name;
    const int shownSecond = std::min(device->inputChannels, first + 2);
    const auto mapFailure = unit->channelMapError();
    runningStatus =
        mapFailure ? *mapFailure : AudioMessage("%1 · kanaal %2/%3").arg(device->name).arg(first + 1).arg(shownSecond);
    setStatus(runningStatus);

    if (Settings::flag(processedOutputKey, false)) processed.restart();
    if (hooks.streamMonitorEnabled && hooks.streamMonitorEnabled())
        MainThread::post([this, token = std::weak_ptr<bool>(alive)] {
            if (token.lock() && hooks.restartStreamMonitor) hooks.restartStreamMonitor();
        });
}

void ProgramInput::rateChanged(void* noticePointer, double) {
    // JACK's thread: the unit captures nothing any more; start again at the new rate.
    const auto* notice = static_cast<const RateNotice*>(noticePointer);
    MainThread::post([owner = notice->owner, token = notice->token, generation = notice->generation] {
        if (token.lock() && owner->unitGeneration == generation && owner->isEnabled) owner->restart();
    });
}

void ProgramInput::checkDevice() {
    if (!unit) return;
    const bool runs = unit->running();
    if (loss == Loss::device && runs) return; // silence until the next restart
    if (runs && !AudioDeviceManager::capturePorts(*openedDevice).isEmpty()) {
        if (loss == Loss::server) resumeAfterServer();
        return;
    }
    if (loss == Loss::server && !runs) return; // still away
    // The server's end reaches the device list and the unit's own client one after the
    // other, in either order: a device that went with the server counts as the server.
    // A server that comes back without the device leaves the device gone.
    const bool serverGone = !runs || !AudioDeviceManager::serverAvailable();
    lost.store(true, std::memory_order_relaxed);
    // Once per loss: the status says it for as long as it lasts, the log says when.
    if (serverGone) {
        loss = Loss::server;
        holdsUnit.store(false, std::memory_order_release);
        setStatus(AudioMessage("JACK niet beschikbaar"));
        AppLog::shared().log(
            AppLog::Kind::error,
            QStringLiteral("Program-ingang: JACK-server weg; stilte tot de ingang opnieuw start"));
        return;
    }
    loss = Loss::device;
    holdsUnit.store(true, std::memory_order_release); // it runs on, on silence
    setStatus(AudioMessage("%1 is weg – geen programmasignaal").arg(openedName));
    AppLog::shared().log(
        AppLog::Kind::error,
        QStringLiteral("Program-ingang: %1 is weg; stilte tot de ingang opnieuw start").arg(openedName));
}

// The server is back and the unit with it, on its ports and connections as they were:
// the programme goes on, and what follows the input (the logger, the encoder) sees it
// start again. A processed output that was asked to start meanwhile waits for this.
void ProgramInput::resumeAfterServer() {
    loss = Loss::none;
    lost.store(false, std::memory_order_relaxed);
    holdsUnit.store(true, std::memory_order_release);
    setStatus(runningStatus);
    if (Settings::flag(processedOutputKey, false) && !processed.running()) processed.restart();
}

void ProgramInput::captured(void* self, const float* left, const float* right, uint32_t frames) noexcept {
    auto* input = static_cast<ProgramInput*>(self);
    if (input->lost.load(std::memory_order_relaxed)) left = right = input->silence.get();
    input->streamTap.write(left, right, frames);
    input->logTap.write(left, right, frames);
    input->ring.write(left, right, frames);
    input->meterFeed(MeterSource::input, left, right, int(frames));
}

void ProgramInput::meterFeed(MeterSource from, const float* left, const float* right, int count) noexcept {
    if (count <= 0) return;
    const double now = HostClock::mediaTime();
    const int chosen = sourceCodeNow.load(std::memory_order_relaxed);
    if (from == MeterSource::input) {
        // Another source is chosen and alive: it has the meter.
        if (chosen != 0 && now - altStamp.load(std::memory_order_relaxed) < handoverSeconds) return;
    } else {
        if (chosen != code(from)) return;
        altStamp.store(now, std::memory_order_relaxed);
    }
    programMeter.feed(left, right, count); // a block that finds the analysis busy is dropped
}

} // namespace vorn

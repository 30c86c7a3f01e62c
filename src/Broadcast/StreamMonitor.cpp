#include "Broadcast/StreamMonitor.h"

#include "Audio/Programme/ProgramInput.h"
#include "Broadcast/StreamEncoder.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorn {

namespace {

const QString enabledKey = QStringLiteral("streammon.enabled");
const QString deviceKey = QStringLiteral("streammon.device");
const QString channelKey = QStringLiteral("streammon.channel");

// A stored channel that is no channel counts as the first; the pair after it must
// still be a number.
int storedChannel() {
    return int(std::clamp<qint64>(Settings::integer(channelKey, 0), 0, std::numeric_limits<int>::max() - 2));
}

} // namespace

StreamMonitor& StreamMonitor::shared() {
    static StreamMonitor* monitor = new StreamMonitor(
        {&ProgramInput::shared(), [] { StreamEncoder::shared().updateMonitorPump(); }}); // lives for the whole run
    return *monitor;
}

StreamMonitor::StreamMonitor(Links given) : links(std::move(given)) {
    isEnabled = Settings::flag(enabledKey, false);
    chosenUID = Settings::text(deviceKey);
    channel = storedChannel();
}

StreamMonitor::~StreamMonitor() { stop(); }

void StreamMonitor::setEnabled(bool on) {
    const bool changedValue = isEnabled != on;
    isEnabled = on;
    Settings::setFlag(enabledKey, on);
    if (changedValue) emit enabledChanged();
    restart();
}

void StreamMonitor::setDeviceUID(const std::optional<QString>& uid) {
    const bool changedValue = chosenUID != uid;
    chosenUID = uid;
    if (uid) Settings::setText(deviceKey, *uid);
    else Settings::remove(deviceKey);
    if (changedValue) emit deviceUIDChanged();
    restart();
}

void StreamMonitor::setFirstChannel(int first) {
    const bool changedValue = channel != first;
    channel = first;
    Settings::setInteger(channelKey, first);
    if (changedValue) emit firstChannelChanged();
    restart();
}

void StreamMonitor::setStatus(const AudioMessage& message) {
    if (statusText == message) return;
    statusText = message;
    emit statusChanged();
}

void StreamMonitor::setRunning(bool on) {
    if (isRunning.load(std::memory_order_relaxed) == on) return;
    isRunning.store(on, std::memory_order_release);
    emit runningChanged();
}

void StreamMonitor::restart() {
    stop();
    if (!isEnabled) {
        setStatus(AudioMessage("Uit"));
    } else {
        const QList<AudioOutputDevice> devices = AudioDeviceManager::outputDevices();
        std::optional<AudioOutputDevice> device;
        const std::optional<uint32_t> defaultID =
            chosenUID ? std::nullopt : AudioDeviceManager::defaultOutputDeviceID();
        for (const AudioOutputDevice& candidate : devices) {
            if (chosenUID ? candidate.uid == *chosenUID : defaultID && candidate.id == *defaultID) {
                device = candidate;
                break;
            }
        }
        if (!device) {
            setStatus(AudioMessage("Gekozen interface is er niet")); // not a fault: the card may come back
        } else {
            const double inputRate = links.input->sampleRate();
            if (const auto failure = start(*device, inputRate > 0 ? inputRate : 48000.0)) {
                setStatus(*failure);
                AppLog::shared().log(AppLog::Kind::error, L("Stream-monitor: %1").arg(failure->shown()));
            } else {
                setRunning(true);
                if (links.input->capturing())
                    setStatus(AudioMessage("%1 · kanaal %2/%3").arg(device->name).arg(channel + 1).arg(channel + 2));
                else setStatus(AudioMessage("%1 – wacht op de program-ingang").arg(device->name));
            }
        }
    }
    if (links.updateMonitorPump) links.updateMonitorPump();
}

void StreamMonitor::stop() {
    if (unit && context) {
        context->enabled.store(false, std::memory_order_release);
        std::shared_ptr<HardwareOutputUnit> oldUnit(unit.release());
        disposal.async([oldUnit, oldContext = context] { oldUnit->stop(); });
    }
    monitorRing.setActive(false); // the encoder's writes are dropped from here on
    unit.reset();
    context.reset();
    setRunning(false);
}

std::optional<AudioMessage> StreamMonitor::start(const AudioOutputDevice& device, double sampleRate) {
    auto newUnit = std::make_unique<HardwareOutputUnit>();
    newUnit->setName(links.unitName);
    auto newContext = std::make_shared<Context>();
    newContext->ring = &monitorRing;
    newContext->sampleRate = sampleRate;
    monitorRing.setActive(true); // empties it
    if (auto failure = newUnit->start(device.id, device.outputChannels, channel, &renderUnit, newContext.get())) {
        monitorRing.setActive(false);
        return failure;
    }
    // A refused port link does not stop the monitor: it plays on what could be linked.
    unit = std::move(newUnit);
    context = std::move(newContext);
    return std::nullopt;
}

int64_t StreamMonitor::fillTarget(uint32_t frames, double sampleRate) {
    return 2 * int64_t(frames) + int64_t(sampleRate / 10);
}

void StreamMonitor::renderUnit(void* c, float* left, float* right, uint32_t frames) noexcept {
    render(*static_cast<Context*>(c), left, right, frames);
}

void StreamMonitor::render(Context& c, float* left, float* right, uint32_t frames) noexcept {
    const int64_t n = frames;
    const int64_t target = fillTarget(frames, c.sampleRate);
    const int64_t available = c.ring->count();
    const bool enabled = c.enabled.load(std::memory_order_acquire);
    int64_t got = 0;
    if (enabled && !(c.refilling && available < target) && available >= n) {
        c.refilling = false;
        // The encoder's pump delivers in bursts: a backlog past 200 ms more is dropped
        // at once, so the delay stays near the target.
        if (available > target + int64_t(c.sampleRate / 5)) c.ring->skip(available - target);
        got = c.ring->read(left, right, n);
    } else {
        c.refilling = enabled;
    }
    // A stop or a switch may empty the ring between the count and the read: the rest
    // of the slice is silence, never what the port buffers held before.
    if (got < n) {
        std::memset(left + got, 0, size_t(n - got) * sizeof(float));
        std::memset(right + got, 0, size_t(n - got) * sizeof(float));
    }
}

} // namespace vorn

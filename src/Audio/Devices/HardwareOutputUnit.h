#pragma once

#include "Audio/AudioMessage.h"
#include "Audio/Devices/HardwareUnit.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vorn {

// One stereo output of ours on a device: two output ports on the program's JACK
// client, connected to the device's ports from a chosen first channel. The client's
// process callback asks the render function for each period.
class HardwareOutputUnit {
public:
    // Runs on the JACK process thread: fill `frames` samples of left and right.
    // Real-time: no allocation, no blocking lock, no Qt, no logging.
    using RenderFunction = HardwareUnit::ProcessFunction;
    using RateChangeFunction = HardwareUnit::RateChangeFunction;

    static constexpr uint32_t maximumFrames = HardwareUnit::maximumFrames;

    HardwareOutputUnit();

    // Registers "<name> out_left"/"<name> out_right" and connects them: with
    // outputChannels 1 only left to channel 0; otherwise channel i and i + 1,
    // i = firstChannel clamped to 0 … outputChannels − 2. Answers the failure text,
    // or none when it runs:
    //   "Geen audio-uitgang beschikbaar"             no JACK server answers
    //   "Kan interface niet kiezen (fout 19)"        the device has no playback ports (ENODEV)
    //   "Audio-uitgang niet aan te maken"            the server refused the ports
    // A refused port connection does not fail the start; it is answered by
    // channelMapError(). Starting a running unit stops it first.
    std::optional<AudioMessage> start(uint32_t deviceID, int outputChannels, int firstChannel,
                                      RenderFunction render, void* context);
    // start() without waiting: `started` gets its answer on the main thread
    // (HardwareUnit::startInBackground).
    void startInBackground(uint32_t deviceID, int outputChannels, int firstChannel, RenderFunction render,
                           void* context, HardwareUnit::Started started);
    bool starting() const { return unit.starting(); }
    void waitForStart() { unit.waitForStart(); }
    // "Kanaalroutering mislukt (fout N)" when connecting the ports failed at start.
    std::optional<AudioMessage> channelMapError() const { return unit.channelMapError(); }
    // Takes the ports away; the render function is never called after.
    void stop() { unit.stop(); }
    // Stops this unit and gives its ports to `next`, whose next start under the same
    // name connects them to its device (HardwareUnit::handOverTo).
    void handOverTo(HardwareOutputUnit& next) { unit.handOverTo(next.unit); }
    // When the server's rate changes under the running unit, it outputs silence from
    // then on and `handler` is called once, on JACK's thread. Set before start.
    void setRateChangeHandler(RateChangeFunction handler, void* context) {
        unit.setRateChangeHandler(handler, context);
    }

    // What the ports are named after at the next start (default "uitgang"); a name
    // another unit has gets a number ("uitgang-2"), so portNames() can differ.
    void setName(const QString& name) { requestedName = name; }

    bool running() const { return unit.running(); }
    QStringList portNames() const { return unit.portNames(); }
    double sampleRate() const { return unit.sampleRate(); }
    uint32_t bufferSize() const { return unit.bufferSize(); }
    uint64_t xrunCount() const { return unit.xrunCount(); }
    bool rateChanged() const { return unit.rateChanged(); }

private:
    HardwareUnit unit;
    QString requestedName = QStringLiteral("uitgang");
};

} // namespace vorn

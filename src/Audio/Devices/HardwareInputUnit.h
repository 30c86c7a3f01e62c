#pragma once

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/AudioMessage.h"
#include "Audio/Devices/HardwareUnit.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace vorn {

// One stereo capture of ours from a device, the counterpart of HardwareOutputUnit:
// two input ports on the program's JACK client, connected from the device's capture
// ports from a chosen first channel. The client's process callback hands each period
// of both channels to the capture function, before any output unit renders. The
// programme input runs on it.
class HardwareInputUnit {
public:
    // The JACK process thread, with `frames` captured samples of left and right (at
    // most maximumFrames at a time). Real-time: no allocation, no blocking lock, no Qt.
    using CaptureFunction = void (*)(void* context, const float* left, const float* right,
                                     uint32_t frames) noexcept;
    using RateChangeFunction = HardwareUnit::RateChangeFunction;

    static constexpr uint32_t maximumFrames = HardwareUnit::maximumFrames;

    HardwareInputUnit();

    // The device with the chosen UID, or the first of the list when none is chosen or
    // the chosen one is not there (a missing input is no error); none for an empty list.
    static std::optional<AudioInputDevice> chooseDevice(const QList<AudioInputDevice>& devices,
                                                        const std::optional<QString>& uid);
    // The device channels our left and right take: t = firstChannel held to
    // 0 … inputChannels − 1, and the one after it when there is one, else t again.
    static std::pair<int, int> channelPair(int inputChannels, int firstChannel);

    // Registers "<name> in_left"/"<name> in_right" and connects the pair of
    // channelPair() to them. Answers the failure text, or none when it runs:
    //   "JACK niet beschikbaar"          no JACK server answers
    //   "Kan <apparaat> niet kiezen"     the device has no capture ports
    //   "Ingang starten mislukt"         the server refused the ports, or no capture function
    // A refused connection does not fail the start (channelMapError()). Starting a
    // running unit stops it first.
    std::optional<AudioMessage> start(uint32_t deviceID, int inputChannels, int firstChannel,
                                      CaptureFunction capture, void* context);
    std::optional<AudioMessage> channelMapError() const { return unit.channelMapError(); }
    // Takes the ports away; the capture function is never called after.
    void stop() { unit.stop(); }
    // When the server's rate changes under the running unit, it stops capturing and
    // `handler` is called once, on JACK's thread. Set before start.
    void setRateChangeHandler(RateChangeFunction handler, void* context) {
        unit.setRateChangeHandler(handler, context);
    }
    void setName(const QString& name) { requestedName = name; }

    bool running() const { return unit.running(); }
    QStringList portNames() const { return unit.portNames(); }
    double sampleRate() const { return unit.sampleRate(); }
    uint32_t bufferSize() const { return unit.bufferSize(); }
    uint64_t xrunCount() const { return unit.xrunCount(); }
    bool rateChanged() const { return unit.rateChanged(); }

private:
    static void captured(void* self, float* left, float* right, uint32_t frames) noexcept;

    HardwareUnit unit;
    CaptureFunction capture = nullptr;
    void* captureContext = nullptr;
    QString requestedName = QStringLiteral("ingang");
};

} // namespace vorn

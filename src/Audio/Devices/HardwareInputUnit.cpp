/*
 * Captures a stereo pair from a device through a HardwareUnit set to the input direction. start()
 * picks the two device channels and passes captured() as the process function, which forwards each
 * period to the caller's capture function.
 */
#include "Audio/Devices/HardwareInputUnit.h"

#include <algorithm>

namespace vorn {

namespace {

const HardwareUnit::Texts inputTexts{
    "JACK niet beschikbaar",
    "Kan %2 niet kiezen",
    "Ingang starten mislukt",
    "Kanaalroutering mislukt (fout %1)",
};

} // namespace

HardwareInputUnit::HardwareInputUnit()
    : unit(HardwareUnit::Direction::input, inputTexts, QStringLiteral("in_left"),
           QStringLiteral("in_right")) {}

std::optional<AudioInputDevice> HardwareInputUnit::chooseDevice(const QList<AudioInputDevice>& devices,
                                                                const std::optional<QString>& uid) {
    if (devices.isEmpty()) return std::nullopt;
    if (uid)
        for (const AudioInputDevice& device : devices)
            if (device.uid == *uid) return device;
    return devices.front();
}

// A one-channel device feeds both our ports: the pair is {0, 0}. With 8 channels, firstChannel 2
// gives {2, 3} and firstChannel 9 is held to {7, 7}.
std::pair<int, int> HardwareInputUnit::channelPair(int inputChannels, int firstChannel) {
    const int last = std::max(0, inputChannels - 1);
    const int t = std::clamp(firstChannel, 0, last);
    return {t, std::min(last, t + 1)};
}

std::optional<AudioMessage> HardwareInputUnit::start(uint32_t deviceID, int inputChannels, int firstChannel,
                                                     CaptureFunction function, void* context) {
    unit.stop(); // before the capture function changes under a running client
    capture = function;
    captureContext = context;
    const auto [left, right] = channelPair(inputChannels, firstChannel);
    // Without a capture function the unit gets no process function either, so the start fails and
    // captured() never calls a null pointer.
    return unit.start(requestedName, deviceID, {{0, left}, {1, right}}, function ? &captured : nullptr, this);
}

void HardwareInputUnit::captured(void* self, float* left, float* right, uint32_t frames) noexcept {
    auto* input = static_cast<HardwareInputUnit*>(self);
    input->capture(input->captureContext, left, right, frames);
}

} // namespace vorn

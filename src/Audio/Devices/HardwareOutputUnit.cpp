#include "Audio/Devices/HardwareOutputUnit.h"

#include <algorithm>

namespace vorn {

namespace {

const HardwareUnit::Texts outputTexts{
    "Geen audio-uitgang beschikbaar",
    "Kan interface niet kiezen (fout %1)",
    "Audio-uitgang niet aan te maken",
    "Kanaalroutering mislukt (fout %1)",
};

} // namespace

HardwareOutputUnit::HardwareOutputUnit()
    : unit(HardwareUnit::Direction::output, outputTexts, QStringLiteral("out_left"),
           QStringLiteral("out_right")) {}

namespace {

// Which device channels get our left and right: a one-channel device only our
// left; otherwise the pair from the first channel, held inside the device.
QList<HardwareUnit::Link> linksFor(int outputChannels, int firstChannel) {
    if (outputChannels == 1) return {{0, 0}};
    const int first = outputChannels >= 2 ? std::clamp(firstChannel, 0, outputChannels - 2) : 0;
    return {{0, first}, {1, first + 1}};
}

} // namespace

std::optional<AudioMessage> HardwareOutputUnit::start(uint32_t deviceID, int outputChannels, int firstChannel,
                                                      RenderFunction render, void* context) {
    return unit.start(requestedName, deviceID, linksFor(outputChannels, firstChannel), render, context);
}

void HardwareOutputUnit::startInBackground(uint32_t deviceID, int outputChannels, int firstChannel,
                                           RenderFunction render, void* context, HardwareUnit::Started started) {
    unit.startInBackground(requestedName, deviceID, linksFor(outputChannels, firstChannel), render, context,
                           std::move(started));
}

} // namespace vorn

#include "Audio/Engine/EQNode.h"

#include <cmath>

namespace vorn {

void EQNode::setGlobalGain(float dB) {
    gainDB.store(dB, std::memory_order_relaxed);
    // Exactly 1 at 0 dB, so an untouched unit passes samples bit for bit.
    linearGain.store(dB == 0.0f ? 1.0f : float(std::pow(10.0, double(dB) / 20.0)), std::memory_order_relaxed);
}

RenderStatus EQNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    const RenderStatus status = pullInput(0, time, frames, out);
    if (status != RenderStatus::success) return status;
    const float gain = linearGain.load(std::memory_order_relaxed);
    if (bypass() || gain == 1.0f) return status;
    for (uint32_t c = 0; c < renderFormat().channels; ++c) {
        float* data = out.buffers[c].data;
        for (uint32_t i = 0; i < frames; ++i) data[i] *= gain;
    }
    return status;
}

} // namespace vorn

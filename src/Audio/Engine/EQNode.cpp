/*
 * Pulls the input directly into the output buffers and scales it there by a ramped gain, which
 * setGlobalGain() hands over through an atomic.
 */
#include "Audio/Engine/EQNode.h"

#include <algorithm>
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
    // Bypass is just a target of 1, so switching it glides too; −20 dB gives a target of 0.1.
    ramp.moveTo(bypass() ? 1.0f : linearGain.load(std::memory_order_relaxed));
    if (ramp.isUnity()) return status;
    float* channels[2] = {out.buffers[0].data, out.buffers[1].data};
    ramp.apply<false>(channels, channels, std::min<uint32_t>(renderFormat().channels, 2), frames);
    return status;
}

} // namespace vorn

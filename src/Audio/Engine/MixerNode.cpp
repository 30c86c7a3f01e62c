#include "Audio/Engine/MixerNode.h"

namespace vorn {

void MixerNode::didAllocate(const AudioFormat&, uint32_t maximumFrames) {
    scratch = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    scratchFrames = maximumFrames;
}

void MixerNode::didDeallocate() {
    scratch.reset();
    scratchFrames = 0;
}

RenderStatus MixerNode::render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    float* left = out.buffers[0].data;
    float* right = out.buffers[1].data;
    bool first = true;
    const uint32_t slots = inputSlots();
    for (uint32_t bus = 0; bus < slots; ++bus) {
        AudioNode* source = input(bus);
        if (!source) continue;
        const float gain = source->volume();
        if (first) {
            // The first input renders straight into the output and is scaled in place.
            const RenderStatus status = pullInput(bus, time, frames, out);
            if (status != RenderStatus::success) return status;
            if (gain != 1.0f)
                for (uint32_t i = 0; i < frames; ++i) {
                    left[i] *= gain;
                    right[i] *= gain;
                }
            first = false;
            continue;
        }
        AudioBufferList part = AudioBufferList::stereo(scratch.get(), scratch.get() + scratchFrames, frames);
        const RenderStatus status = pullInput(bus, time, frames, part);
        if (status != RenderStatus::success) return status;
        const float* l = part.buffers[0].data;
        const float* r = part.buffers[1].data;
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] += gain * l[i];
            right[i] += gain * r[i];
        }
    }
    if (first) {
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
    const float level = outputVolume();
    if (level != 1.0f)
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] *= level;
            right[i] *= level;
        }
    return RenderStatus::success;
}

} // namespace vorn

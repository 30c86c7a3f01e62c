#include "Audio/Engine/AudioNode.h"

#include <cstring>

namespace vorn {

AudioNode::~AudioNode() = default;

uint32_t AudioNode::connectedInputs() const {
    uint32_t count = 0;
    for (AudioNode* node : inputs) count += node ? 1 : 0;
    return count;
}

void AudioNode::setMaximumFramesToRender(uint32_t frames) {
    if (!allocated && frames > 0) maximumFrames = frames;
}

bool AudioNode::setRenderNotify(RenderNotify notify, void* context) {
    if (!notify || notifyFunction.load()) return false;
    notifyContext.store(context, std::memory_order_release);
    notifyFunction.store(notify, std::memory_order_release);
    return true;
}

void AudioNode::removeRenderNotify() {
    notifyFunction.store(nullptr, std::memory_order_release);
    notifyContext.store(nullptr, std::memory_order_release);
}

void AudioNode::allocateRenderResources(const AudioFormat& renderFormat) {
    if (allocated && format == renderFormat) return;
    if (allocated) deallocateRenderResources();
    format = renderFormat;
    didAllocate(format, maximumFrames);
    allocated = true;
}

void AudioNode::deallocateRenderResources() {
    if (!allocated) return;
    didDeallocate();
    allocated = false;
}

RenderStatus AudioNode::pull(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    // A slice larger than the node was set up for is refused, as a unit refuses
    // more frames than its maximum: the caller gets an error, never an overrun.
    if (!allocated || frames > maximumFrames || out.count < format.channels) return RenderStatus::error;
    for (uint32_t c = 0; c < format.channels; ++c)
        if (!out.buffers[c].data || out.buffers[c].byteSize < frames * sizeof(float))
            return RenderStatus::error;

    const RenderNotify notify = notifyFunction.load(std::memory_order_acquire);
    void* context = notifyContext.load(std::memory_order_acquire);
    if (notify) notify(context, renderActionPreRender, time, frames, &out);
    const RenderStatus status = render(time, frames, out);
    if (notify) {
        const uint32_t flags = renderActionPostRender |
                               (status == RenderStatus::success ? 0u : uint32_t(renderActionPostRenderError));
        notify(context, flags, time, frames, &out);
    }
    return status;
}

RenderStatus AudioNode::pullInput(uint32_t bus, const AudioTimeStamp& time, uint32_t frames,
                                  AudioBufferList& into) noexcept {
    AudioNode* source = input(bus);
    if (!source) {
        zeroFrames(into, frames);
        return RenderStatus::success;
    }
    return source->pull(time, frames, into);
}

void AudioNode::givenOut(int64_t through) noexcept {
    const int64_t theirs = through - int64_t(latencyFrames());
    for (AudioNode* source : inputs)
        if (source) source->givenOut(theirs);
}

void zeroFrames(AudioBufferList& list, uint32_t frames) noexcept {
    for (uint32_t c = 0; c < list.count && c < AudioBufferList::capacity; ++c)
        if (list.buffers[c].data) std::memset(list.buffers[c].data, 0, size_t(frames) * sizeof(float));
}

} // namespace vorn

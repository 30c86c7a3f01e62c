/*
 * Renders a node on request and hands its inputs' audio upward. A pull checks the request against
 * the allocated format and maximum, then runs the subclass's render() between the two notify
 * calls; larger requests are cut into several such pulls. A node reaches its inputs through the
 * wiring the engine holds for the render in progress, not through the main thread's editable list.
 * The notify pair is shared with other threads through a sequence count, so the render reads it
 * without a lock.
 */
#include "Audio/Engine/AudioNode.h"

#include "Audio/Engine/AudioEngine.h"

#include <algorithm>
#include <cstring>

namespace vorn {

AudioNode::~AudioNode() = default;

// Unconnected buses below a connected one are null entries, so this can be less than inputSlots().
uint32_t AudioNode::connectedInputs() const {
    uint32_t count = 0;
    for (AudioNode* node : inputs) count += node ? 1 : 0;
    return count;
}

void AudioNode::setMaximumFramesToRender(uint32_t frames) {
    // Ignored while allocated, because didAllocate() was already given the old maximum and pull()
    // checks against it.
    if (!allocated && frames > 0) maximumFrames = frames;
}

namespace {
// Writers of any node's notify take turns; the audio thread never takes it.
std::mutex notifyWriters;
} // namespace

bool AudioNode::setRenderNotify(RenderNotify notify, void* context) {
    if (!notify) return false;
    const std::lock_guard<std::mutex> writer(notifyWriters);
    if (notifyFunction.load(std::memory_order_relaxed)) return false;
    writeNotify(notify, context);
    return true;
}

void AudioNode::removeRenderNotify() {
    const std::lock_guard<std::mutex> writer(notifyWriters);
    writeNotify(nullptr, nullptr);
}

// With the writers' lock held.
void AudioNode::writeNotify(RenderNotify notify, void* context) {
    const uint64_t sequence = notifySequence.load(std::memory_order_relaxed);
    // From a count of 4, the writer stores 5, changes both fields, then stores 6. The lock keeps
    // writers apart, so the plain load and add lose no step.
    notifySequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release); // the odd count is seen before either field
    notifyFunction.store(notify, std::memory_order_relaxed);
    notifyContext.store(context, std::memory_order_relaxed);
    notifySequence.store(sequence + 2, std::memory_order_release);
}

// Real-time: the installed pair, or none while a writer is changing it.
AudioNode::Notify AudioNode::currentNotify() const noexcept {
    const uint64_t before = notifySequence.load(std::memory_order_acquire);
    if (before & 1) return {};
    Notify notify{notifyFunction.load(std::memory_order_relaxed), notifyContext.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire); // both fields are read before the count again
    // A reader that began at 4 and now finds 5 or 6 may hold a mixed pair, so it drops it.
    if (notifySequence.load(std::memory_order_relaxed) != before) return {};
    return notify;
}

void AudioNode::allocateRenderResources(const AudioFormat& renderFormat) {
    // The same format again keeps the resources; another one frees them first, so didAllocate()
    // never runs twice without didDeallocate() between.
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
    // Only the format's channels are checked; buffers beyond them may be null.
    for (uint32_t c = 0; c < format.channels; ++c)
        if (!out.buffers[c].data || out.buffers[c].byteSize < frames * sizeof(float))
            return RenderStatus::error;

    // One pair for both calls, so a notify always sees its pre- and post-render.
    const Notify notify = currentNotify();
    if (notify.function) notify.function(notify.context, renderActionPreRender, time, frames, &out);
    const RenderStatus status = render(time, frames, out);
    if (notify.function) {
        const uint32_t flags = renderActionPostRender |
                               (status == RenderStatus::success ? 0u : uint32_t(renderActionPostRenderError));
        notify.function(notify.context, flags, time, frames, &out);
    }
    return status;
}

RenderStatus AudioNode::pullInPieces(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept {
    if (frames <= maximumFrames) return pull(time, frames, out);
    if (!allocated || maximumFrames == 0 || out.count < format.channels) return RenderStatus::error;
    RenderStatus status = RenderStatus::success;
    AudioTimeStamp at = time;
    // With a maximum of 4096, a request for 10000 frames becomes pieces of 4096, 4096 and 1808, at
    // sample times 0, 4096 and 8192 past the start.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(maximumFrames, frames - done);
        AudioBufferList piece;
        piece.count = out.count;
        for (uint32_t c = 0; c < out.count && c < AudioBufferList::capacity; ++c)
            piece.buffers[c] = {out.buffers[c].data ? out.buffers[c].data + done : nullptr, n * uint32_t(sizeof(float))};
        // The loop goes on after a failure, so later pieces still sound in their place, but one
        // failed piece makes the whole result an error.
        if (pull(at, n, piece) != RenderStatus::success) {
            status = RenderStatus::error;
            zeroFrames(piece, n); // a failed piece is silence, never what the node left there
        }
        done += n;
        at.sampleTime += double(n);
    }
    return status;
}

const std::vector<AudioNode::Input>& AudioNode::renderInputs() const noexcept {
    static const std::vector<Input> none;
    // Without an owner, outside a render, or with a slot the published wiring does not hold yet,
    // the node has no inputs.
    const AudioEngine::RenderGraph* graph = owner ? owner->rendering : nullptr;
    return graph && slot < graph->inputs.size() ? graph->inputs[slot] : none;
}

RenderStatus AudioNode::pullInput(uint32_t bus, const AudioTimeStamp& time, uint32_t frames,
                                  AudioBufferList& into) noexcept {
    AudioNode* source = renderSource(bus);
    if (!source) {
        zeroFrames(into, frames);
        return RenderStatus::success;
    }
    return source->pullInPieces(time, frames, into);
}

bool AudioNode::isIdle() const noexcept {
    // A node that takes inputs but has none connected falls through the loop and is idle.
    if (inputBusLimit() == 0) return false; // a source that does not say renders as it likes
    for (const Input& wired : renderInputs())
        if (wired.source && !wired.source->isIdle()) return false;
    return true;
}

bool AudioNode::Input::idle() const noexcept {
    // The list is already flat, so no graph walk is needed; an empty one counts as idle.
    for (const AudioNode* node : upstreamSources)
        if (!node->isIdle()) return false;
    return true;
}

void AudioNode::Input::skip(uint32_t frames) const noexcept {
    for (AudioNode* node : upstreamCounting) node->skipped(frames);
}

void AudioNode::countInputFailure() noexcept {
    if (owner) owner->inputFailures.fetch_add(1, std::memory_order_relaxed);
}

void AudioNode::givenOut(int64_t through) noexcept {
    // With a latency of 64, output given out through 1000 used input only through 936. Early on,
    // the result can be negative.
    const int64_t theirs = through - int64_t(latencyFrames());
    for (const Input& wired : renderInputs())
        if (wired.source) wired.source->givenOut(theirs);
}

void zeroFrames(AudioBufferList& list, uint32_t frames) noexcept {
    // The buffer's byteSize is not consulted: each non-null buffer must have room for `frames`
    // floats.
    for (uint32_t c = 0; c < list.count && c < AudioBufferList::capacity; ++c)
        if (list.buffers[c].data) std::memset(list.buffers[c].data, 0, size_t(frames) * sizeof(float));
}

} // namespace vorn

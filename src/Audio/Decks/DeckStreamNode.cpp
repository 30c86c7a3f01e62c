/*
 * Moves decoded stream audio from the ring to the output on each render call, splitting
 * interleaved frames into one buffer per channel. The scratch buffer exists only between
 * didAllocate and didDeallocate; without it a render gives silence.
 */
#include "Audio/Decks/DeckStreamNode.h"

#include <cstring>

namespace vorn {

DeckStreamNode::DeckStreamNode(std::shared_ptr<StreamRing> ring) : source(std::move(ring)) {}

void DeckStreamNode::didAllocate(const AudioFormat&, uint32_t maximumFrames) {
    interleaved = std::make_unique<float[]>(size_t(maximumFrames) * 2);
}

void DeckStreamNode::didDeallocate() { interleaved.reset(); }

RenderStatus DeckStreamNode::render(const AudioTimeStamp&, uint32_t frames, AudioBufferList& out) noexcept {
    const uint32_t outChannels = renderFormat().channels;
    const uint32_t channels = source->format().channels; // 0 frames can be read before it is known
    const int64_t got = interleaved ? source->read(interleaved.get(), frames) : 0;
    for (uint32_t c = 0; c < outChannels; ++c) {
        float* into = out.buffers[c].data;
        const uint32_t from = c < channels ? c : 0; // a mono stream on both sides
        for (int64_t i = 0; i < got; ++i) into[i] = interleaved[size_t(i) * channels + from];
        if (uint32_t(got) < frames) std::memset(into + got, 0, (frames - uint32_t(got)) * sizeof(float));
    }
    // Counted once per render, not per channel: with 512 frames due and 200 read, each channel
    // gets 312 zeros and the count grows by 312.
    if (uint32_t(got) < frames) missing.fetch_add(frames - uint32_t(got), std::memory_order_relaxed);
    return RenderStatus::success;
}

} // namespace vorn

#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Streams/StreamRing.h"

#include <atomic>
#include <memory>

namespace vorn {

// The source node of a deck playing an internet stream: renders what the stream's
// decoder has put into its ring, in the ring's own format (the fader converts it to
// the bus format), and silence while the ring is empty — a stalled network is heard
// as silence, never as a hang. One node per start of a stream, like its ring.
//
// Real-time: render() only copies out of the ring into scratch memory made when
// the node's render resources are allocated.
class DeckStreamNode : public AudioNode {
public:
    explicit DeckStreamNode(std::shared_ptr<StreamRing> ring);
    uint32_t inputBusLimit() const override { return 0; }

    const std::shared_ptr<StreamRing>& ring() const { return source; }
    // Frames that were due while the ring was empty.
    uint64_t missingFrames() const { return missing.load(std::memory_order_relaxed); }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    const std::shared_ptr<StreamRing> source;
    std::unique_ptr<float[]> interleaved; // 2 × maximum frames
    std::atomic<uint64_t> missing{0};
};

} // namespace vorn

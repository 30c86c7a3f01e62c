#pragma once

#include "Audio/Engine/AudioNode.h"

#include <memory>

namespace vorn {

// Sums any number of inputs, each at its source's volume(), then applies the
// output volume. Inputs must already run at the render rate.
class MixerNode : public AudioNode {
public:
    MixerNode() = default;
    uint32_t inputBusLimit() const override { return 1024; }

    float outputVolume() const { return output.load(std::memory_order_relaxed); }
    void setOutputVolume(float value) { output.store(value, std::memory_order_relaxed); }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    std::atomic<float> output{1.0f};
    std::unique_ptr<float[]> scratch; // one input's render, 2 × maximum frames
    uint32_t scratchFrames = 0;
};

} // namespace vorn

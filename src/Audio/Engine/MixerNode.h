#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/GainRamp.h"
#include "Audio/Engine/RateConverter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vorn {

// Sums any number of inputs, each at its source's volume(), then applies the
// output volume; both move in short ramps, never in steps. An input that renders
// at another rate (a file at 44.1 kHz on a 48 kHz bus) is converted on the way in:
// the mixer pulls it on its own timeline, as many frames as the output needs. A
// mono input sounds on both channels.
//
// An input that fails to render is silent for that render and counted; the
// other inputs play on.
class MixerNode : public AudioNode {
public:
    MixerNode() = default;
    ~MixerNode() override;
    uint32_t inputBusLimit() const override { return 1024; }

    float outputVolume() const { return output.load(std::memory_order_relaxed); }
    void setOutputVolume(float value) { output.store(value, std::memory_order_relaxed); }

    uint32_t inputLatencyFrames(uint32_t bus) const override {
        return bus < inputs.size() && inputs[bus].converter ? inputs[bus].converter->lookaheadFrames() : 0;
    }

    // Renders in which an input failed and was left out.
    uint64_t failedInputRenders() const { return failures.load(std::memory_order_relaxed); }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    void inputsChanged() override;
    void prepareInput(uint32_t bus, const AudioNode& source) override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;
    void givenOut(int64_t through) noexcept override;

private:
    struct Input {
        AudioNode* source = nullptr; // what the state below was made for
        std::unique_ptr<RateConverter> converter;
        int64_t sampleTime = 0;    // the input's own timeline, at its rate
        int64_t outputStart = -1;  // the mixer's sample time at the converter's first render
        GainRamp gain;
    };
    RenderStatus renderInput(Input& input, AudioNode& source, const AudioTimeStamp& time, uint32_t frames,
                             float* const* into) noexcept;
    static bool pullConverted(void* context, uint32_t frames, float* const* into) noexcept;

    std::atomic<float> output{1.0f};
    GainRamp outputGain;
    std::vector<Input> inputs; // per bus; changed only in inputsChanged()
    std::vector<std::unique_ptr<RateConverter>> prepared; // main thread: made before a link
    std::unique_ptr<float[]> scratch; // one input's render, 2 × maximum frames
    uint32_t scratchFrames = 0;
    std::atomic<uint64_t> failures{0};
    // The input being pulled through a converter (audio thread).
    AudioNode* pulling = nullptr;
    Input* pullingInput = nullptr;
};

} // namespace vorn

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
// the mixer pulls it on its own timeline, as many frames as the output needs, in
// pieces the source can render. A mono input sounds on both channels.
//
// Each connection into the mixer has its own state (converter, timeline, level
// ramp), made when the connection is made and known by the connection's
// generation, never by the source's address: a new source that happens to live
// where a removed one lived starts fresh.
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

    // Renders in which an input failed and was left out.
    uint64_t failedInputRenders() const { return failures.load(std::memory_order_relaxed); }
    // Renders that had at least one input to mix (tests: an idle mixer does nothing).
    uint64_t mixingRenders() const { return mixed.load(std::memory_order_relaxed); }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    std::shared_ptr<InputState> makeInputState(const AudioNode& source) override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;
    void givenOut(int64_t through) noexcept override;

private:
    struct Input : InputState {
        std::unique_ptr<RateConverter> converter;
        int64_t sampleTime = 0;   // the input's own timeline, at its rate
        int64_t outputStart = -1; // the mixer's sample time at the converter's first render,
                                  // later by the time the input was left out since
        int64_t renderedUntil = -1; // the mixer's sample time just past the converter's latest render
        GainRamp gain;
        bool leftOut = false; // of the latest render (audio thread)
        uint32_t latencyFrames() const override { return converter ? converter->lookaheadFrames() : 0; }
    };
    struct Pulling {
        AudioNode* source;
        Input* state;
    };
    RenderStatus renderInput(Input& input, AudioNode& source, const AudioTimeStamp& time, uint32_t frames,
                             float* const* into) noexcept;
    static bool pullConverted(void* context, uint32_t frames, float* const* into) noexcept;

    std::atomic<float> output{1.0f};
    GainRamp outputGain;
    std::unique_ptr<float[]> scratch; // one input's render, 2 × maximum frames
    uint32_t scratchFrames = 0;
    std::atomic<uint64_t> failures{0};
    std::atomic<uint64_t> mixed{0};
};

} // namespace vorn

#pragma once

#include "Audio/Buses/EffectUnit.h"

#include <cstdint>
#include <string>
#include <utility>

namespace vorn::test {

// A gain effect for a chain, as plug-in hosting would hand one over.
class GainUnit : public EffectUnit {
public:
    explicit GainUnit(float gain, std::string label = "gain") : gain(gain), label(std::move(label)) {}
    std::string name() const override { return label; }
    int32_t render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t, AudioBufferList& output,
                   const PullInput& pull) noexcept override {
        AudioBufferList input;
        input.count = 2;
        if (pull(nullptr, time, frames, 0, input) != 0) return -1;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i) output.buffers[c].data[i] = gain * input.buffers[c].data[i];
        return 0;
    }
    uint32_t latencyFrames() const override { return latency; }
    float gain;
    std::string label;
    uint32_t latency = 0; // as a look-ahead plug-in would report
};

} // namespace vorn::test

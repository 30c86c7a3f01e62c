#pragma once

#include <cstdint>

namespace vorn {

// A gain that moves to a new value in a short straight line instead of a step
// between two samples, so fades, ducking and level changes never click or
// zipper. Audio-thread state: the renderer calls moveTo() with the wanted value at
// the start of each block and apply() on the samples.
class GainRamp {
public:
    static constexpr double rampSeconds = 0.005;

    void setRate(double sampleRate) { rampFrames = sampleRate > 0 ? uint32_t(sampleRate * rampSeconds) + 1 : 1; }
    // The first value is taken as it is: a new input starts at its level.
    void moveTo(float target) noexcept {
        if (!started) {
            jumpTo(target);
            return;
        }
        if (target == goal) return;
        goal = target;
        remaining = rampFrames;
        step = (goal - current) / float(remaining);
    }
    void jumpTo(float target) noexcept {
        current = goal = target;
        remaining = 0;
        started = true;
    }
    bool isUnity() const noexcept { return remaining == 0 && current == 1.0f; }
    float value() const noexcept { return current; }

    // in[i] × gain into out[i] (in place when in == out), or added to out.
    template <bool add>
    void apply(const float* const* in, float* const* out, uint32_t channels, uint32_t frames) noexcept {
        uint32_t i = 0;
        for (; i < frames && remaining > 0; ++i) {
            current = --remaining == 0 ? goal : current + step;
            for (uint32_t c = 0; c < channels; ++c) out[c][i] = add ? out[c][i] + current * in[c][i] : current * in[c][i];
        }
        const float gain = current;
        for (uint32_t c = 0; c < channels; ++c) {
            const float* source = in[c];
            float* target = out[c];
            for (uint32_t k = i; k < frames; ++k) target[k] = add ? target[k] + gain * source[k] : gain * source[k];
        }
    }

private:
    float current = 1.0f;
    float goal = 1.0f;
    float step = 0.0f;
    uint32_t remaining = 0;
    uint32_t rampFrames = 241;
    bool started = false;
};

} // namespace vorn

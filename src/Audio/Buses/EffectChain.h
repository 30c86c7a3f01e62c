#pragma once

#include "Audio/Buses/EffectUnit.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

// Runs a fixed, ordered list of effect units over stereo audio in place, on one
// real-time thread. Built once for a list of prepared units and never changed:
// its owner swaps in a new chain under its own lock. Rendering allocates nothing.
class EffectChain {
public:
    // Readies one unit for stereo at `sampleRate`; a Dutch text says why it could
    // not. Never call it for a unit that a running chain renders.
    static std::optional<QString> prepare(EffectUnit& unit, double sampleRate);

    explicit EffectChain(std::vector<std::shared_ptr<EffectUnit>> units);
    ~EffectChain();
    EffectChain(const EffectChain&) = delete;
    EffectChain& operator=(const EffectChain&) = delete;

    const std::vector<std::shared_ptr<EffectUnit>>& units() const { return chainUnits; }
    // The delay the chain adds: its units' latencies summed, in frames at the rate
    // the units were prepared for. Read afresh from the units on each call.
    uint32_t latencyFrames() const;
    // The same in seconds at `sampleRate` (0 for a rate that is not positive).
    double latencySeconds(double sampleRate) const;

    // Real-time. The first two buffers of the list are processed in place; a
    // one-buffer list is processed as both channels.
    void process(AudioBufferList& list, uint32_t frames, const AudioTimeStamp& timestamp) noexcept;
    void process(float* left, float* right, int64_t count, const AudioTimeStamp& timestamp) noexcept;
    // For callers without a hardware time stamp: a running sample time of our own.
    void process(float* left, float* right, int64_t count) noexcept;

    static constexpr uint32_t chunkFrames = 8192;

private:
    struct Source {
        float* left = nullptr;
        float* right = nullptr;
        uint32_t frames = 0; // of the slice being rendered: all a unit can pull
    };
    struct Stage {
        EffectUnit* unit = nullptr;
        EffectUnit::PullInput pull;
        uint32_t maxFrames = 1;
    };
    static int32_t pullSource(void* context, uint32_t* actionFlags, const AudioTimeStamp& time,
                              uint32_t frames, int32_t inputBus, AudioBufferList& input) noexcept;

    std::vector<std::shared_ptr<EffectUnit>> chainUnits;
    std::vector<Stage> stages;
    std::unique_ptr<float[]> inL;
    std::unique_ptr<float[]> inR;
    Source source;
    AudioBufferList chunkList;
    double sampleTime = 0;
};

} // namespace vorn

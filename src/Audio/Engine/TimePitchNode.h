#pragma once

#include "Audio/Engine/AudioNode.h"

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace vorn {

// The time-pitch unit: plays its input faster or slower at the same pitch
// (Rubber Band in real-time mode). Rate and reset are commands the render carries
// out, so a stretcher is only touched by the thread that processes it.
//
// The stretcher's start delay is compensated (its input is padded and the delay
// trimmed from its output), so output frame k sounds input time k × rate from the
// first frame a stretch sounds; it pulls its input ahead by its look-ahead instead,
// which latencyFrames() reports and givenOut() maps back, so positions and
// completions upstream still name the frames that are heard. Bypassed, it passes
// its input through; a bypass that comes while it stretches takes effect at the
// next reset (a hard stop), and until then it runs at rate 1, so the audio never
// jumps.
//
// A fresh stretch costs a render nothing unusual: the controlling thread (the main
// thread) primes a stretcher for it — the start pad pushed through, its buffers
// grown for the whole rate range — and the render only swaps it in. What is left,
// analysing the input its first output frames overlap (up to four renders' worth
// at speed 2), the renders share out: each takes at most twice its length of input
// beyond its own, and gives silence until the stretch can fill a whole render
// (at 256-frame renders, 11–16 ms). Stretchers are made when the unit is first used
// unbypassed, not before, and the render hands the ones it is done with back for
// the next priming.
class TimePitchNode : public AudioNode {
public:
    TimePitchNode();
    ~TimePitchNode() override;
    uint32_t inputBusLimit() const override { return 1; }

    float rate() const { return wantedRate.load(std::memory_order_relaxed); } // 1 = as recorded
    void setRate(float value);
    bool bypass() const { return bypassed.load(std::memory_order_relaxed); }
    void setBypass(bool value);
    // Drops what the stretcher holds (after a hard stop), at the next render.
    void reset();

    uint32_t latencyFrames() const override { return delay.load(std::memory_order_relaxed); }
    void givenOut(int64_t through) noexcept override;
    // Stretchers made so far (tests: none while it is only bypassed).
    int stretchersMade() const { return made; }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    struct Stretch;
    void primeNext();
    void freeStretches();
    void takeStretch(Stretch* fresh) noexcept;
    void restartInPlace() noexcept;
    bool feed(uint32_t frames) noexcept;

    std::unique_ptr<float[]> scratch; // 2 × maximum frames, the render's
    double stretchRate = 0;           // the rate stretchers are made for; 0 before allocation
    uint32_t scratchFrames = 0;
    std::atomic<float> wantedRate{1.0f};
    std::atomic<bool> bypassed{false};
    std::atomic<uint32_t> resets{0};
    std::atomic<uint32_t> delay{0};

    // Hand-over: `primed` from the controlling thread to the render, `spent` (a
    // stack) back again.
    std::atomic<Stretch*> primed{nullptr};
    std::atomic<Stretch*> spent{nullptr};
    std::vector<std::unique_ptr<Stretch>> owned; // controlling thread: every stretch there is
    int made = 0;

    // Audio thread.
    Stretch* running = nullptr;
    uint32_t appliedResets = 0;
    float appliedRate = 1.0f;
    bool active = false;     // the stretcher is in the path (not bypassed)
    int64_t trimLeft = 0;    // output frames of the start delay still to drop
    bool leadIn = false;     // a fresh stretch that has not sounded yet
    int64_t inputTime = 0;   // the input's timeline (frames pulled)
    int64_t outputEnd = 0;   // this node's timeline: just past the last render
    double inputHeardEnd = 0; // input time that output frame `outputEnd` stands for
    bool passThroughTime = true; // bypassed: input and output share the timeline
};

} // namespace vorn

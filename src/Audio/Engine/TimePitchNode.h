#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/RenderEpoch.h"
#include "Audio/Engine/StretchPrimer.h"

#include <atomic>
#include <memory>
#include <vector>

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
//
// A start of file audio can do better (restartPrimed): the file reader analyses the
// first window of the new audio off the audio thread (StretchPrimer) while the
// player holds its start; the player then starts in the render that takes that
// stretch over, and the unit skips the frames the stretch has seen and sounds from
// that render on.
// A rate changed while such a start waits primes it again at the new rate; a
// primer of an older generation, or one still primed at another rate than is
// wanted when it is taken, is never used. A start whose primer is not ready in
// time starts as above.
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
    // reset() for a start of file audio at the current rate: answers the primer to
    // hand with the start's first file segment to the player (none while bypassed
    // or not yet allocated, where reset() is all there is to do).
    std::shared_ptr<StretchPrimer> restartPrimed(const StretchPrimer::Start& start);

    uint32_t latencyFrames() const override { return delay.load(std::memory_order_relaxed); }
    void givenOut(int64_t through) noexcept override;
    // Stretchers made so far (tests: none while it is only bypassed).
    int stretchersMade() const { return made; }
    // Starts that sounded from a primed stretch (tests).
    uint64_t primedStarts() const { return primedTaken.load(std::memory_order_relaxed); }
    // Whether the latest primed start's stretch is still being primed (controlling thread; tests).
    bool startPriming() const { return currentJob && currentJob->phase() == StretchPrimer::Phase::priming; }

protected:
    void didAllocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void didDeallocate() override;
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    using Stretch = TimePitchStretch;
    enum class Awaited { silent, taken, gaveUp, gaveUpAfterPull };
    Stretch* obtainStretch(bool mayTakePrimed);
    std::shared_ptr<Stretch> shareOf(Stretch* stretch) const;
    void primeAgainFor(float rate);
    void padPrime(Stretch& stretch, float rate);
    void primeNext();
    void retireJob();
    void freeStretches();
    void takeStretch(Stretch* fresh) noexcept;
    void restartInPlace() noexcept;
    bool feed(uint32_t frames) noexcept;
    void pullInputAway(uint32_t frames) noexcept;
    Awaited awaitPrimer(StretchPrimer& job, float rate, const AudioTimeStamp& time, uint32_t frames,
                        AudioBufferList& out) noexcept;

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
    std::vector<std::shared_ptr<Stretch>> owned; // controlling thread: every stretch there is
    std::vector<Stretch*> idle;                   // controlling thread: in no one's hands
    int made = 0;

    // The primer of the latest primed start, published to the render as the Stereo
    // Tool instance is: replaced by one pointer store, the old one kept until no
    // render can still read it. Primers that may still hold a stretch wait in
    // `retired` until it can be used again.
    std::atomic<StretchPrimer*> primer{nullptr};
    RenderEpoch primerReaders;
    std::shared_ptr<StretchPrimer> currentJob;           // controlling thread
    std::vector<std::shared_ptr<StretchPrimer>> retired; // controlling thread
    std::atomic<uint64_t> primedTaken{0};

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
    bool awaiting = false;       // a primed start waits for its primer
    int64_t awaitedFrames = 0;
    int64_t skipLeft = 0;        // input the primed stretch has analysed already
};

} // namespace vorn

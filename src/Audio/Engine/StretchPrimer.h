#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace vorn {

// One stretcher of a time-pitch unit and what it was prepared for.
struct TimePitchStretch {
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    float rate = 1.0f;        // the rate it was primed for
    int64_t trimLeft = 0;     // output of the start delay still to drop
    uint32_t startDelay = 0;  // the delay it compensates
    uint32_t inputPrimed = 0; // input frames it has analysed already, which the render skips
    TimePitchStretch* nextSpent = nullptr;

    TimePitchStretch();
    ~TimePitchStretch();
};

// Readies a fresh stretch for a start of file audio off the audio thread: the file
// reader hands it the first frames it decodes after the start point, as the chain
// will give them to the time-pitch unit (at the unit's rate, at the start's level,
// behind the start's lead-in silence), and it analyses them there. The render then
// only continues the stretch: it skips the frames the stretch has seen, instead of
// analysing its whole first window within one period.
//
// Phases: priming (the reader feeds it; the player holds its start) → primed
// (ready) → taken (by the player, in the render in which it plays the start's first
// frame; the unit runs the stretch from that render on), or abandoned at any point
// before it is taken (a newer start or a hard stop, a start that waited too long, a
// window the stretch could not fill): an abandoned primer's stretch is never used.
// A rate changed before it is taken primes it again, for a fresh stretch at the new
// rate, from the frames it keeps (primed → priming until that is done); the stretch
// it had is never used. Each primer belongs to one reset generation of its unit.
//
// Threads: made on the controlling thread; consume() and segmentEnded() on the
// reader; take(), giveUp(), the phase and the primed rate on the audio thread;
// reprime(), abandon() and releaseUnused() on the controlling thread. A priming
// again runs on a thread of its own. Nothing on the audio side waits or allocates.
class StretchPrimer : public std::enable_shared_from_this<StretchPrimer> {
public:
    enum class Phase : int { priming, primed, taken, abandoned };

    // What the time-pitch unit's input is at the start.
    struct Start {
        double fileRate = 0;     // the frames the reader decodes
        float gain = 1.0f;       // the level between the player and the unit
        uint32_t leadFrames = 0; // silence ahead of the file, at the file's rate
    };

    // `stretch` has its start pad pushed through at `rate` already; `unitRate` and
    // `maximumFrames` are the unit's render format and largest render.
    StretchPrimer(std::shared_ptr<TimePitchStretch> stretch, const Start& start, double unitRate,
                  uint32_t maximumFrames, uint64_t generation);
    ~StretchPrimer();
    StretchPrimer(const StretchPrimer&) = delete;
    StretchPrimer& operator=(const StretchPrimer&) = delete;

    uint64_t generation() const noexcept { return owner; }
    Phase phase() const noexcept { return state.load(std::memory_order_acquire); }
    // The stretch it primes now: the one the player took, once taken.
    TimePitchStretch* stretch() const noexcept { return current.load(std::memory_order_acquire); }
    // The rate the stretch it primes now is for.
    float rate() const noexcept { return currentRate.load(std::memory_order_acquire); }

    // Reader: the segment's next decoded frames, and its end.
    void consume(const float* const* frames, uint32_t channels, uint32_t count);
    void segmentEnded();

    // Audio thread: the start still waits for this primer.
    bool holdsStart() const noexcept {
        const Phase now = phase();
        return now == Phase::priming || now == Phase::primed;
    }
    // Audio thread (the player, as it starts): primed → taken; false when it is not primed.
    bool take() noexcept;
    // Audio thread: abandons it unless it was taken.
    void giveUp() noexcept { abandonUnlessTaken(); }

    // Controlling thread: abandons it unless it was taken (a newer start).
    void abandon() { abandonUnlessTaken(); }
    // Controlling thread: primes it again for `stretch` (its start pad pushed through
    // at the rate now wanted), unless it was taken or abandoned (false: `stretch` was
    // not taken on).
    bool reprime(std::shared_ptr<TimePitchStretch> stretch);
    // Controlling thread: the stretches it was given that no one uses any more (all
    // once it is abandoned and no priming runs, all but the player's once taken);
    // `finished` once it has nothing left to give back.
    std::vector<TimePitchStretch*> releaseUnused(bool& finished);

private:
    struct Held {
        std::shared_ptr<TimePitchStretch> stretch;
        int primings = 0; // runs analysing it
    };
    void abandonUnlessTaken() noexcept;
    void primeCurrent(std::unique_lock<std::mutex>& lock);
    bool analyse(TimePitchStretch& into) const;
    void publishWhenAhead();

    const Start start;
    const double unitRate;
    const uint32_t maximumFrames;
    const uint64_t owner;
    std::atomic<Phase> state{Phase::priming};
    std::atomic<TimePitchStretch*> current{nullptr};
    std::atomic<float> currentRate{1.0f};

    // Under `guard`: the reader, the controlling thread and the priming runs.
    std::mutex guard;
    std::vector<Held> held;   // every stretch it was given; the last is `current`
    bool analysed = false;    // `current` is primed
    bool windowFull = false;  // `fileFrames` is complete and no longer written
    uint64_t decoded = 0;     // file frames the reader has decoded, lead-in included
    uint64_t aheadNeeded = 0; // decoded before the player may start: the render reads this far at once

    // Written by the reader until `windowFull`, read-only after.
    std::unique_ptr<float[]> fileFrames; // 2 × fileCapacity: the lead-in and the first file frames
    uint32_t fileCapacity = 0;
    uint32_t fileCount = 0;
};

} // namespace vorn

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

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
// before it is taken (a newer start or a hard stop, a rate changed meanwhile, a
// start that waited too long, a window the stretch could not fill): an abandoned
// primer's stretch is never used. Each primer belongs to one reset generation of
// its unit.
//
// Threads: made on the controlling thread; consume() and segmentEnded() on the
// reader; take(), giveUp() and the phase on the audio thread; abandon() on the
// controlling thread. Nothing on the audio side waits or allocates.
class StretchPrimer {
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
    TimePitchStretch* stretch() const noexcept { return prepared.get(); }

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
    // Controlling thread: abandoned, and the reader no longer touches its stretch.
    bool reclaimable() const noexcept {
        return phase() == Phase::abandoned && !readerBusy.load(std::memory_order_seq_cst);
    }

private:
    void abandonUnlessTaken() noexcept;
    void prime();
    void publishWhenAhead();
    static bool pullFile(void* context, uint32_t frames, float* const* into) noexcept;

    std::shared_ptr<TimePitchStretch> prepared;
    const Start start;
    const double unitRate;
    const uint32_t maximumFrames;
    const uint64_t owner;
    std::atomic<Phase> state{Phase::priming};
    std::atomic<bool> readerBusy{false};

    // Reader only.
    std::unique_ptr<float[]> fileFrames; // 2 × fileCapacity: the lead-in and the first file frames
    uint32_t fileCapacity = 0;
    uint32_t fileCount = 0;
    uint32_t fileRead = 0;    // read by the converter
    uint64_t decoded = 0;     // file frames the reader has decoded, lead-in included
    uint64_t aheadNeeded = 0; // decoded before the player may start: the render reads this far at once
    bool analysed = false;
};

} // namespace vorn

#pragma once

#include "Audio/Engine/SpinLock.h"
#include "Audio/Programme/ProgramDisplay.h"
#include "Audio/RepeatingTimer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace vorn {

// The programme meter: sample peaks with a falling envelope and a peak hold,
// a clip lamp, and BS.1770 loudness (momentary 400 ms, short-term 3 s, gated
// integrated). Blocks arrive on whichever audio thread feeds the meter (the
// programme input's callback, the processed output's render thread, the stream
// encoder's pump); the main thread publishes the slow numbers every 0.25 s and
// answers the bar levels at display rate.
//
// Times: `stamp` and the `now` of bars()/levelNow() are HostClock::mediaTime();
// the hold dates and the clip lamp use Clock::elapsed().
class ProgramMeter {
public:
    static constexpr int scratchFrames = 8192;
    static constexpr int maximumSubBlocks = 30; // 3 s of 100 ms sub-blocks
    static constexpr int bins = 750;            // 0.1 LU from -70 LUFS to +5 LUFS

    // What the analysing thread and the main thread share, under `lock`.
    struct Shared {
        float peakL = 0, peakR = 0; // linear, since the last numbers update
        double envL = -90, envR = -90;
        double stamp = 0; // media time of the last analysed chunk; 0 = never
        double fallRate = 20;
        std::array<double, maximumSubBlocks> subBlocks{}; // mean squares, oldest first
        int subBlockCount = 0;
        std::array<int, bins> histCount{};
        std::array<double, bins> histPower{};
        int64_t totalCount = 0;
        double totalPower = 0;
    };
    struct Bars {
        double left, right, holdLeft, holdRight; // dBFS
    };

    ProgramMeter();
    ~ProgramMeter();
    ProgramMeter(const ProgramMeter&) = delete;
    ProgramMeter& operator=(const ProgramMeter&) = delete;

    // Main thread. The input's unit started at this rate: the filter is set up, a
    // sub-block is a tenth of a second, and the shared state starts afresh (so the
    // integrated loudness starts again with every start of the input).
    void startUnit(double sampleRate, double fallRate);
    // Main thread. The input's unit is gone: blocks are no longer analysed and the
    // next numbers tick publishes the inactive record.
    void stopUnit();
    bool running() const { return unitRunning.load(std::memory_order_acquire); }
    void setFallRate(double dBPerSecond);

    // Any audio thread. Analyses the block unless another thread is analysing
    // (then the block is dropped and false is answered). Never waits, never allocates.
    bool feed(const float* left, const float* right, int count) noexcept;
    // The same for an interleaved stereo block (L0 R0 L1 R1 …).
    bool feedInterleaved(const float* samples, int count) noexcept;

    // Main thread readers.
    // The 0.25 s numbers timer; once. It runs while the unit runs, and once more to
    // publish the inactive record. The factory is for tests.
    void startNumberTimer(const RepeatingTimer::Factory& timer = RepeatingTimer::start);
    void updateNumbers();
    // The display's meter clock asks this from a thread of its own.
    Bars bars(double now);
    std::optional<double> levelNow(double now) const;
    double momentaryNow() const;
    void resetMeters();
    ProgramDisplay& display() { return programDisplay; }

    // A copy of the shared state, for the tests and the diagnostics.
    Shared sharedState() const;

private:
    struct Hold {
        double value = -90;
        double date = -1e300; // Clock::elapsed(); the distant past
    };
    struct Biquad {
        std::array<double, 5> c{}; // b0 b1 b2 a1 a2
    };

    void analyse(const float* left, const float* right, int count) noexcept; // with the gate held
    void analyseChunk(const float* left, const float* right, int frames) noexcept;
    void filter(const float* in, float* out, int frames, std::array<double, 4>& delay) const noexcept;
    void collectSubBlock(double meanSquare) noexcept;
    void publishPending(double now) noexcept;
    static void appendSubBlock(Shared& state, double meanSquare) noexcept;
    static void addGatingBlock(Shared& state, double meanSquare) noexcept;
    static double integrated(const Shared& state) noexcept;
    static void resetShared(Shared& state, double fallRate) noexcept;
    double fall(double now, double stamp, double fallRate) const noexcept;
    static void hold(Hold& held, double level, double date);

    mutable SpinLock lock; // guards `shared` and the holds; the audio side only try-locks it
    Shared shared;
    Hold holdL, holdR; // set by bars() on the meter clock's thread, read by the numbers
    SpinLock analysisGate; // serialises the analysis; audio threads only try-lock it

    // Touched only by the holder of `analysisGate`.
    bool filterReady = false;
    std::array<Biquad, 2> sections{};
    std::array<double, 4> delayL{}, delayR{};
    std::unique_ptr<float[]> scratchL, scratchR, splitL, splitR;
    double subAccum = 0;
    int subCount = 0;
    int subSize = 4800;
    // Results of chunks that found `lock` taken, merged into `shared` with the next
    // one: room for a minute of sub-blocks, far more than the main thread ever holds it.
    static constexpr int pendingCapacity = 600;
    std::array<double, pendingCapacity> pendingSubBlocks{};
    int pendingCount = 0;
    float pendingPeakL = 0, pendingPeakR = 0;

    std::atomic<bool> unitRunning{false}; // set on the main thread, read by bars() too

    // Main thread.
    double clipUntil = -1e300;
    ProgramDisplay programDisplay;
    RepeatingTimer::Factory numberTimer;
    RepeatingTimer::Handle holdTimer;
};

} // namespace vorn

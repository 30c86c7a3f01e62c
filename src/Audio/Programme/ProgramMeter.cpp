/*
 * Turns blocks of stereo samples into peak levels and loudness figures. Audio threads enter
 * through the feed calls, where analysisGate guards the filter state and the pending results; each
 * chunk is K-weighted, summed into 100 ms sub-blocks and handed to the shared state under a second
 * lock. A 250 ms timer condenses that state into the displayed record, while bars(), levelNow()
 * and momentaryNow() read it directly. Audio fed before startUnit() or after stopUnit() is
 * ignored.
 */
#include "Audio/Programme/ProgramMeter.h"

#include "Audio/Analysis/Loudness.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/MeterActivity.h"
#include "Core/Clock.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn {

namespace {

constexpr double holdSeconds = 1.5;
constexpr double clipSeconds = 2.0;
constexpr double clipLevel = -0.1; // dBFS

// The floor of 1e-12 keeps silence finite, at -120.691 LUFS. The argument is the K-weighted power
// of both channels added together, not averaged.
double loudness(double meanSquare) { return 10.0 * std::log10(std::max(1e-12, meanSquare)) - 0.691; }
double decibels(double linear) { return 20.0 * std::log10(std::max(1e-9, linear)); }

// Histogram bins are 0.1 LU wide and start at -70 LUFS: -22.95 gives floor(470.5), so bin 470.
// Values outside the range land in the first or last bin.
int bin(double lufs) {
    const double position = std::floor((lufs + 70.0) * 10.0);
    return int(std::clamp(position, 0.0, double(ProgramMeter::bins - 1)));
}

} // namespace

ProgramMeter::ProgramMeter()
    : scratchL(new float[scratchFrames]()), scratchR(new float[scratchFrames]()),
      splitL(new float[scratchFrames]()), splitR(new float[scratchFrames]()) {}

ProgramMeter::~ProgramMeter() = default;

// The assignment wipes the fall rate too, so the caller passes in the one to keep.
void ProgramMeter::resetShared(Shared& state, double fallRate) noexcept {
    state = Shared{};
    state.fallRate = fallRate;
}

void ProgramMeter::startUnit(double sampleRate, double fallRate) {
    const double rate = sampleRate > 0 ? sampleRate : 48000.0;
    const auto coefficients = Loudness::kWeighting(rate);
    {
        // The gate keeps an analysing audio thread off the filter while it changes;
        // audio threads only try it, so this waits for one chunk at most.
        std::lock_guard gate(analysisGate);
        // Ten coefficients, five for each of the two filter sections.
        for (int s = 0; s < 2; ++s)
            std::copy_n(coefficients.begin() + 5 * s, 5, sections[size_t(s)].c.begin());
        delayL = {};
        delayR = {};
        // Frames in 100 ms: 4800 at 48000 Hz. At least 1, because analyseChunk() divides by it and
        // could not advance with 0.
        subSize = std::max(1, int(rate / 10.0));
        subAccum = 0;
        subCount = 0;
        pendingCount = 0;
        pendingPeakL = pendingPeakR = 0;
        filterReady = true;
    }
    {
        std::lock_guard guard(lock);
        resetShared(shared, fallRate);
        unitRunning.store(true, std::memory_order_release);
    }
    // A restart keeps a timer that already runs; without a factory, startNumberTimer() can still
    // supply one later.
    if (numberTimer && !holdTimer) holdTimer = numberTimer(250, [this] { updateNumbers(); });
}

void ProgramMeter::stopUnit() {
    {
        std::lock_guard gate(analysisGate);
        filterReady = false;
    }
    // Must be cleared before updateNumbers() is called, which publishes the inactive record only
    // once the meter no longer runs.
    unitRunning.store(false, std::memory_order_release);
    // The inactive record at once; no numbers timer until the next start.
    if (holdTimer) updateNumbers();
    holdTimer.reset();
}

void ProgramMeter::setFallRate(double dBPerSecond) {
    std::lock_guard guard(lock);
    shared.fallRate = dBPerSecond;
}

// Returns false when the block was dropped because another thread held the gate; an empty block
// counts as handled.
bool ProgramMeter::feed(const float* left, const float* right, int count) noexcept {
    if (count <= 0) return true;
    if (!analysisGate.try_lock()) return false;
    analyse(left, right, count);
    analysisGate.unlock();
    return true;
}

// count is in frames, so samples holds 2 * count floats, left first. The gate stays held for the
// whole block because the split buffers are shared by all callers.
bool ProgramMeter::feedInterleaved(const float* samples, int count) noexcept {
    if (count <= 0) return true;
    if (!analysisGate.try_lock()) return false;
    for (int done = 0; done < count;) {
        const int frames = std::min(scratchFrames, count - done);
        const float* from = samples + 2 * done;
        for (int i = 0; i < frames; ++i) {
            splitL[size_t(i)] = from[2 * i];
            splitR[size_t(i)] = from[2 * i + 1];
        }
        analyse(splitL.get(), splitR.get(), frames);
        done += frames;
    }
    analysisGate.unlock();
    return true;
}

// The caller holds analysisGate, which also guards filterReady. Long blocks are cut to the size of
// the scratch buffers that filter() writes into.
void ProgramMeter::analyse(const float* left, const float* right, int count) noexcept {
    if (!filterReady || count <= 0) return;
    for (int done = 0; done < count;) {
        const int frames = std::min(scratchFrames, count - done);
        analyseChunk(left + done, right + done, frames);
        done += frames;
    }
}

void ProgramMeter::filter(const float* in, float* out, int frames,
                          std::array<double, 4>& delay) const noexcept {
    // Two sections in transposed direct form II; the state is kept in double so a
    // long quiet stretch does not drift.
    double s0 = delay[0], s1 = delay[1], t0 = delay[2], t1 = delay[3];
    const auto& a = sections[0].c;
    const auto& b = sections[1].c;
    for (int i = 0; i < frames; ++i) {
        const double x = in[i];
        // y leaves the first section and feeds the second. s0 is updated before s1 because it
        // needs the s1 of the previous sample; t0 and t1 follow the same order.
        const double y = a[0] * x + s0;
        s0 = a[1] * x - a[3] * y + s1;
        s1 = a[2] * x - a[4] * y;
        const double z = b[0] * y + t0;
        t0 = b[1] * y - b[3] * z + t1;
        t1 = b[2] * y - b[4] * z;
        out[i] = float(z);
    }
    delay = {s0, s1, t0, t1};
}

void ProgramMeter::collectSubBlock(double meanSquare) noexcept {
    if (pendingCount == pendingCapacity) {
        // Only when the main thread held the lock for seconds: keep the newest.
        std::move(pendingSubBlocks.begin() + 1, pendingSubBlocks.end(), pendingSubBlocks.begin());
        --pendingCount;
    }
    pendingSubBlocks[size_t(pendingCount++)] = meanSquare;
}

void ProgramMeter::analyseChunk(const float* left, const float* right, int frames) noexcept {
    // Peaks come from the samples as they arrived; only loudness uses the filtered copies.
    float pL = 0, pR = 0;
    for (int i = 0; i < frames; ++i) {
        pL = std::max(pL, std::fabs(left[i]));
        pR = std::max(pR, std::fabs(right[i]));
    }
    filter(left, scratchL.get(), frames, delayL);
    filter(right, scratchR.get(), frames, delayR);

    for (int at = 0; at < frames;) {
        // A sub-block may span chunks and a chunk may span sub-blocks. With subSize 4800, subCount
        // 4700 and 512 frames, the first piece of 100 completes a sub-block and the other 412
        // begin the next.
        const int piece = std::min(frames - at, subSize - subCount);
        double sum = 0;
        for (int i = at; i < at + piece; ++i) {
            const double l = scratchL[size_t(i)], r = scratchR[size_t(i)];
            sum += l * l + r * r;
        }
        subAccum += sum;
        subCount += piece;
        at += piece;
        if (subCount >= subSize) {
            collectSubBlock(subAccum / double(subSize));
            subAccum = 0;
            subCount = 0;
        }
    }

    pendingPeakL = std::max(pendingPeakL, pL);
    pendingPeakR = std::max(pendingPeakR, pR);
    publishPending(HostClock::mediaTime());
}

// Hands what the chunks measured to the shared state. The main thread holds the
// lock only for a few steps; a chunk that finds it taken keeps its results and the
// next chunk delivers them, so nothing is lost and the audio thread never waits.
void ProgramMeter::publishPending(double now) noexcept {
    if (!lock.try_lock()) return;
    Shared& s = shared;
    s.peakL = std::max(s.peakL, pendingPeakL);
    s.peakR = std::max(s.peakR, pendingPeakR);
    // The envelope first sinks for the time since the last publication, then rises if the new peak
    // is higher: -10 dBFS after 0.1 s at 20 dB/s is -12, and a peak of -30 leaves it there.
    const double f = fall(now, s.stamp, s.fallRate);
    s.envL = std::max(s.envL - f, decibels(pendingPeakL));
    s.envR = std::max(s.envR - f, decibels(pendingPeakR));
    s.stamp = now;
    for (int i = 0; i < pendingCount; ++i) appendSubBlock(s, pendingSubBlocks[size_t(i)]);
    lock.unlock();
    MeterActivity::levelPublished(std::max(pendingPeakL, pendingPeakR));
    pendingCount = 0;
    pendingPeakL = pendingPeakR = 0;
}

// Keeps the newest maximumSubBlocks values, oldest first. From the fourth on, each new value forms
// a 400 ms gating block with the three before it, so gating blocks overlap by 300 ms.
void ProgramMeter::appendSubBlock(Shared& s, double meanSquare) noexcept {
    if (s.subBlockCount == maximumSubBlocks) {
        std::move(s.subBlocks.begin() + 1, s.subBlocks.end(), s.subBlocks.begin());
        --s.subBlockCount;
    }
    s.subBlocks[size_t(s.subBlockCount++)] = meanSquare;
    if (s.subBlockCount >= 4) {
        const double* newest = s.subBlocks.data() + s.subBlockCount - 4;
        addGatingBlock(s, (newest[0] + newest[1] + newest[2] + newest[3]) / 4.0);
    }
}

void ProgramMeter::addGatingBlock(Shared& s, double meanSquare) noexcept {
    const double L = loudness(meanSquare);
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(L > -70.0)) return; // absolute gate
    const int b = bin(L);
    s.histCount[size_t(b)] += 1;
    // The exact power is summed beside the count, so bin width affects only where the gate cuts,
    // not the precision of the resulting loudness.
    s.histPower[size_t(b)] += meanSquare;
    s.totalCount += 1;
    s.totalPower += meanSquare;
}

double ProgramMeter::integrated(const Shared& s) noexcept {
    if (s.totalCount <= 0) return -90;
    // The relative gate lies 10 LU below the mean of everything that passed the absolute gate. A
    // mean of -20 LUFS puts it at -30, so summing starts at bin 400; a gate below -70 starts at
    // bin 0.
    const double gate = loudness(s.totalPower / double(s.totalCount)) - 10.0;
    int64_t count = 0;
    double power = 0;
    for (int b = bin(gate); b < bins; ++b) {
        count += s.histCount[size_t(b)];
        power += s.histPower[size_t(b)];
    }
    if (count == 0) return -90;
    return loudness(power / double(count));
}

// Decibels to drop since stamp: 0.5 s at 20 dB/s gives 10. A stamp of 0 means nothing was
// published yet, and a time before the stamp gives no fall either.
double ProgramMeter::fall(double now, double stamp, double fallRate) const noexcept {
    return stamp > 0 && now >= stamp ? (now - stamp) * fallRate : 0.0;
}

// The first factory is kept and later calls do nothing. If the unit is not running yet,
// startUnit() creates the timer.
void ProgramMeter::startNumberTimer(const RepeatingTimer::Factory& timer) {
    if (numberTimer) return;
    numberTimer = timer;
    if (running()) holdTimer = timer(250, [this] { updateNumbers(); }); // the timer dies with the meter
}

void ProgramMeter::updateNumbers() {
    if (!running()) {
        if (programDisplay.numbers().active) programDisplay.setNumbers(ProgramLevels::inactive());
        return;
    }
    float peakL, peakR;
    std::array<double, maximumSubBlocks> blocks;
    int count;
    double integratedLoudness;
    ProgramLevels levels;
    {
        std::lock_guard guard(lock);
        peakL = shared.peakL;
        peakR = shared.peakR;
        blocks = shared.subBlocks;
        count = shared.subBlockCount;
        integratedLoudness = integrated(shared);
        // Reading and clearing under one lock gives each update the highest peak since the
        // previous one, with no chunk lost in between.
        shared.peakL = shared.peakR = 0;
        levels.holdL = holdL.value;
        levels.holdR = holdR.value;
    }
    const double now = Clock::elapsed();
    // Every update that finds a clip extends the indication to 2 s from now.
    if (decibels(std::max(peakL, peakR)) >= clipLevel) clipUntil = now + clipSeconds;

    auto mean = [&](int from) {
        double sum = 0;
        for (int i = from; i < count; ++i) sum += blocks[size_t(i)];
        return sum / double(count - from);
    };
    // Four sub-blocks make the 400 ms window, so there is no momentary value before that.
    // Short-term averages whatever is stored, even a single sub-block just after a start. Powers
    // are averaged, not decibels.
    levels.momentary = count >= 4 ? loudness(mean(count - 4)) : -90;
    levels.shortTerm = count >= 1 ? loudness(mean(0)) : -90;
    levels.integrated = integratedLoudness;
    levels.clipped = now < clipUntil;
    levels.active = true;
    programDisplay.setNumbers(levels);
}

void ProgramMeter::hold(Hold& held, double level, double date) {
    if (level >= held.value || date - held.date > holdSeconds) held = {level, date};
}

ProgramMeter::Bars ProgramMeter::bars(double now) {
    if (!running()) return {-90, -90, -90, -90};
    const double date = Clock::elapsed();
    std::lock_guard guard(lock);
    // now must come from the same clock as HostClock::mediaTime(), which stamped the envelope; the
    // holds are dated separately with Clock::elapsed(). The fall is computed for display only and
    // leaves the stored envelope alone.
    const double f = fall(now, shared.stamp, shared.fallRate);
    const double l = std::max(shared.envL - f, -90.0), r = std::max(shared.envR - f, -90.0);
    hold(holdL, l, date);
    hold(holdR, r, date);
    return {l, r, holdL.value, holdR.value};
}

// The louder channel, with the same fall and floor as bars() but without touching the holds.
std::optional<double> ProgramMeter::levelNow(double now) const {
    if (!running()) return std::nullopt;
    std::lock_guard guard(lock);
    return std::max(std::max(shared.envL, shared.envR) - fall(now, shared.stamp, shared.fallRate), -90.0);
}

// Computed from the live sub-blocks, so it does not wait for the next timer update.
double ProgramMeter::momentaryNow() const {
    if (!running()) return -90;
    std::lock_guard guard(lock);
    const int count = shared.subBlockCount;
    if (count < 4) return -90;
    double sum = 0;
    for (int i = count - 4; i < count; ++i) sum += shared.subBlocks[size_t(i)];
    return loudness(sum / 4.0);
}

// Restarts the integrated measurement, the holds and the clip indication. The sub-blocks and
// envelopes stay, so momentary, short-term and bar levels carry on without a gap.
void ProgramMeter::resetMeters() {
    {
        std::lock_guard guard(lock);
        shared.histCount.fill(0);
        shared.histPower.fill(0);
        shared.totalCount = 0;
        shared.totalPower = 0;
        holdL = {};
        holdR = {};
    }
    // Far enough in the past that no clock reading falls before it.
    clipUntil = -1e300;
}

// Returns a copy taken under the lock, so its fields belong to the same moment.
ProgramMeter::Shared ProgramMeter::sharedState() const {
    std::lock_guard guard(lock);
    return shared;
}

} // namespace vorn

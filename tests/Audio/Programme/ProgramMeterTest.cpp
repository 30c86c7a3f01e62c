// The programme meter sample by sample, with the host clock (envelope times) and
// the application clock (holds, clip lamp) under the test's control; loudness
// against libebur128 on the same signal.
#include "Audio/Programme/ProgramMeter.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/MeterActivity.h"
#include "Core/Clock.h"

#include <QPointer>
#include <atomic>
#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>
#include <vector>

using namespace vorn;

namespace {

// Static storage that no test sets back, so the time carries over from one test to the next; tests
// therefore take hostSeconds() as their base instead of assuming a fixed start.
std::atomic<uint64_t> hostNanos{1'000'000'000};
uint64_t hostNow() noexcept { return hostNanos.load(); }
double hostSeconds() { return double(hostNanos.load()) / 1e9; }
// Rounds rather than truncates: a 512-frame block lasts 10,666,666.67 ns and counts as 10,666,667.
// The cast to unsigned means the step must not be negative.
void advanceHost(double seconds) { hostNanos += uint64_t(std::llround(seconds * 1e9)); }

constexpr double rate = 48000;

// A 1 kHz sine at `dBFS` peak, continuing its phase from block to block.
struct Tone {
    double amplitude;
    long position = 0;
    explicit Tone(double dBFS) : amplitude(std::pow(10.0, dBFS / 20.0)) {}
    // At 48 kHz one cycle is 48 samples and sample 12 lies on the crest, so a block of a full
    // cycle or more contains the exact peak. The tight peak tolerances below rest on this.
    void fill(std::vector<float>& left, std::vector<float>& right, int frames) {
        left.resize(size_t(frames));
        right.resize(size_t(frames));
        for (int i = 0; i < frames; ++i, ++position) {
            left[size_t(i)] = right[size_t(i)] =
                float(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(position) / rate));
        }
    }
};

class ProgramMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source is installed before the unit starts, so any host time the meter takes is
        // already the test's. It is process-wide, which is why TearDown has to hand it back.
        HostClock::setSource(hostNow);
        // The 20 is the fall rate in dB per second that the expected bar levels below are worked
        // out with.
        meter.startUnit(rate, 20);
    }
    void TearDown() override { HostClock::setSource(nullptr); }

    // Feeds `seconds` of the signal in 512-frame blocks, the host clock moving along.
    void play(Tone& tone, double seconds, ebur128_state* reference = nullptr) {
        // The last block takes what is left over: 0.5 s is 24000 frames, so 46 blocks of 512 and
        // one of 448.
        const int total = int(std::lround(seconds * rate));
        std::vector<float> l, r, interleaved;
        for (int done = 0; done < total; done += 512) {
            const int frames = std::min(512, total - done);
            tone.fill(l, r, frames);
            // The clock moves before the block goes in, so the block is stamped with its end. A
            // reading at hostSeconds() straight after play() then sees no elapsed time and no
            // fall.
            advanceHost(frames / rate);
            // A fatal assertion leaves only play(), not the test that called it; that test carries
            // on with a shorter signal.
            ASSERT_TRUE(meter.feed(l.data(), r.data(), frames));
            if (reference) {
                interleaved.resize(size_t(2 * frames));
                for (int i = 0; i < frames; ++i) {
                    interleaved[size_t(2 * i)] = l[size_t(i)];
                    interleaved[size_t(2 * i + 1)] = r[size_t(i)];
                }
                ebur128_add_frames_float(reference, interleaved.data(), size_t(frames));
            }
        }
    }
    void silence(double seconds) {
        // An amplitude of 10^-50 is below the smallest float, so the cast in fill() turns each
        // sample into exact zero: digital silence, not a very quiet tone.
        Tone quiet(-1000);
        play(quiet, seconds);
    }

    // Not passed to any meter, yet holds and the clip lamp follow it, also in meters a test makes
    // itself. Declared before the meter, so it exists first and is destroyed last.
    ManualClock clock{QDateTime::currentDateTime()};
    ProgramMeter meter;
};

} // namespace

TEST_F(ProgramMeterTest, ToneAtMinus20ShowsPeakEnvelopeAndLoudnessOfTheReference) {
    ebur128_state* reference =
        ebur128_init(2, unsigned(rate), EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I);
    ASSERT_TRUE(reference);
    Tone tone(-20);

    play(tone, 0.5, reference);
    meter.updateNumbers();
    double momentary = 0;
    ASSERT_EQ(ebur128_loudness_momentary(reference, &momentary), EBUR128_SUCCESS);
    EXPECT_NEAR(meter.display().numbers().momentary, momentary, 0.1);
    // Each channel has a mean square of 0.1² / 2 = 0.005, together 0.01 or -20 dB; the K-weighting
    // gain at 1 kHz cancels the -0.691 offset, so peak level and loudness share one figure.
    EXPECT_NEAR(meter.display().numbers().momentary, -20.0, 0.1);
    EXPECT_NEAR(meter.momentaryNow(), momentary, 0.1);

    play(tone, 2.5, reference); // 3 s in all: a full short-term window
    meter.updateNumbers();
    const ProgramLevels numbers = meter.display().numbers();
    double shortTerm = 0, integrated = 0;
    ASSERT_EQ(ebur128_loudness_momentary(reference, &momentary), EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_loudness_shortterm(reference, &shortTerm), EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_loudness_global(reference, &integrated), EBUR128_SUCCESS);
    EXPECT_NEAR(numbers.momentary, momentary, 0.1);
    EXPECT_NEAR(numbers.shortTerm, shortTerm, 0.1);
    EXPECT_NEAR(numbers.shortTerm, -20.0, 0.1);
    EXPECT_NEAR(numbers.integrated, integrated, 0.1);
    // A sub-block is 100 ms or 4800 frames, so 3 s gives 30.
    EXPECT_EQ(meter.sharedState().subBlockCount, 30);
    EXPECT_TRUE(numbers.active);
    EXPECT_FALSE(numbers.clipped);
    // The peak fields of the numbers stay at the -90 floor even during a tone; the live level is
    // read through bars() and levelNow().
    EXPECT_EQ(numbers.peakL, -90);
    EXPECT_EQ(numbers.peakR, -90);

    const auto bars = meter.bars(hostSeconds());
    EXPECT_NEAR(bars.left, -20.0, 0.01);
    EXPECT_NEAR(bars.right, -20.0, 0.01);
    EXPECT_NEAR(bars.holdLeft, -20.0, 0.01);
    EXPECT_NEAR(*meter.levelNow(hostSeconds()), -20.0, 0.01);
    ebur128_destroy(&reference);
}

TEST_F(ProgramMeterTest, InterleavedBlocksAndLongBlocksMeasureAlike) {
    ProgramMeter other;
    other.startUnit(rate, 20);
    Tone tone(-12);
    std::vector<float> l, r, interleaved;
    tone.fill(l, r, 30000); // longer than a scratch chunk: 8192 + 8192 + 8192 + 5424
    interleaved.resize(60000);
    for (size_t i = 0; i < 30000; ++i) {
        interleaved[2 * i] = l[i];
        interleaved[2 * i + 1] = r[i];
    }
    ASSERT_TRUE(other.feedInterleaved(interleaved.data(), 30000));
    for (int at = 0; at < 30000; at += 1000) ASSERT_TRUE(meter.feed(l.data() + at, r.data() + at, 1000));
    const auto a = meter.sharedState(), b = other.sharedState();
    // 30000 / 4800 is 6 whole sub-blocks with 1200 frames still pending. The 1000-frame blocks and
    // the 8192-frame chunks cut the signal at different places, so equal powers show that
    // sub-block edges do not depend on how it was delivered.
    ASSERT_EQ(a.subBlockCount, 6);
    ASSERT_EQ(b.subBlockCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a.subBlocks[size_t(i)], b.subBlocks[size_t(i)], 1e-9);
    // A gating block spans four sub-blocks and moves on by one, so six sub-blocks complete 6 - 3 =
    // 3 of them.
    EXPECT_EQ(a.totalCount, 3);
    EXPECT_EQ(a.peakL, b.peakL);
}

TEST_F(ProgramMeterTest, ClipLampAtFullScaleForTwoSeconds) {
    struct Case {
        double peak;
        bool clips;
    };
    for (const Case c : {Case{1.0, true}, Case{0.988, false}}) {
        ProgramMeter fresh;
        fresh.startUnit(rate, 20);
        std::vector<float> l(4800, 0.0f), r(4800, 0.0f);
        // One sample in one channel is enough to light the lamp. 0.988 is about -0.1 dBFS and must
        // not.
        l[100] = float(c.peak);
        fresh.feed(l.data(), r.data(), 4800);
        fresh.updateNumbers();
        EXPECT_EQ(fresh.display().numbers().clipped, c.clips) << c.peak;
        l[100] = 0;
        // The block that follows is silent, so a lamp still lit is held by the application clock
        // alone.
        clock.advance(1.9);
        fresh.feed(l.data(), r.data(), 4800);
        fresh.updateNumbers();
        EXPECT_EQ(fresh.display().numbers().clipped, c.clips) << "still lit 1.9 s after " << c.peak;
        clock.advance(0.2);
        // No block is fed here: updateNumbers() by itself has to notice that the time is up, at
        // 1.9 + 0.2 = 2.1 s.
        fresh.updateNumbers();
        EXPECT_FALSE(fresh.display().numbers().clipped) << "out 2.1 s after " << c.peak;
    }
}

TEST_F(ProgramMeterTest, EnvelopeFallsAtTheFallRate) {
    std::vector<float> l(480, 0.0f), r(480, 0.0f);
    l[10] = r[10] = float(std::pow(10.0, -6.0 / 20.0));
    advanceHost(0.01);
    meter.feed(l.data(), r.data(), 480);
    const double burst = hostSeconds();
    // The block's peak counts from the block's stamp, wherever in the block it fell: -6 - 20 × 0.5
    // = -16. After 4.1 s it is -88; after 4.2 s it reaches the floor of -90 and stays there.
    EXPECT_NEAR(meter.bars(burst + 0.5).left, -16.0, 1e-6);
    EXPECT_NEAR(meter.bars(burst + 4.1).right, -88.0, 1e-6);
    EXPECT_EQ(meter.bars(burst + 4.2).left, -90.0);
    EXPECT_EQ(*meter.levelNow(burst + 10), -90.0);

    // The rate is applied when reading, over the whole time since the last block, so the change
    // shows without new audio: -6 - 10 × 1 = -16.
    meter.setFallRate(10);
    EXPECT_NEAR(*meter.levelNow(burst + 1.0), -16.0, 1e-6);
}

TEST_F(ProgramMeterTest, SilenceAndResetOfTheIntegratedMeasurement) {
    silence(3.0);
    meter.updateNumbers();
    EXPECT_EQ(meter.display().numbers().integrated, -90);
    // The power is floored at 10^-12, so silence reads -120 - 0.691 instead of minus infinity. The
    // integrated value has no such reading: no block passes the absolute gate, so it stays at -90.
    EXPECT_NEAR(meter.display().numbers().momentary, -120.691, 1e-9);
    EXPECT_NEAR(meter.display().numbers().shortTerm, -120.691, 1e-9);
    EXPECT_EQ(meter.sharedState().totalCount, 0);

    // The block with a quarter of tone reads about -26, well above the relative gate near -30.7,
    // so all ten blocks stay in the mean.
    Tone tone(-20);
    play(tone, 1.0);
    meter.updateNumbers();
    // Ten gating blocks: three straddle the silence (1/4, 2/4, 3/4 of the tone), seven are whole.
    EXPECT_NEAR(meter.display().numbers().integrated, -20 + 10 * std::log10(8.5 / 10), 0.05);
    meter.resetMeters();
    meter.updateNumbers();
    EXPECT_EQ(meter.display().numbers().integrated, -90);
    EXPECT_NEAR(meter.display().numbers().momentary, -20, 0.1) << "momentary goes on without a gap";
    // The reset keeps the sub-blocks, so one new sub-block of 0.1 s completes a gating block with
    // the three before it.
    play(tone, 0.1);
    meter.updateNumbers();
    EXPECT_NEAR(meter.display().numbers().integrated, -20, 0.1);
    EXPECT_EQ(meter.sharedState().totalCount, 1);
}

TEST_F(ProgramMeterTest, IntegratedGatesRelativeToTheMean) {
    // 2 s at -20 and 2 s at -40: the quiet part is more than 10 LU under the
    // ungated mean, so only the loud blocks (and the one straddling) count.
    Tone loud(-20), quiet(-40);
    // In all 37 gating blocks: 17 loud, 3 across the step, 17 quiet. The ungated mean is about
    // -23, which puts the gate near -33; the 20 blocks above it average -20.3. Without the gate
    // the result would fall outside the tolerance.
    play(loud, 2.0);
    // Carrying the phase over avoids a jump in the waveform at the step.
    quiet.position = loud.position;
    play(quiet, 2.0);
    meter.updateNumbers();
    EXPECT_NEAR(meter.display().numbers().integrated, -20.3, 0.3);
}

TEST_F(ProgramMeterTest, PeakHoldStaysOneAndAHalfSeconds) {
    std::vector<float> l(480, 0.0f), r(480, 0.0f);
    l[0] = r[0] = float(std::pow(10.0, -3.0 / 20.0));
    meter.feed(l.data(), r.data(), 480);
    const double at = hostSeconds();
    EXPECT_NEAR(meter.bars(at).holdLeft, -3.0, 1e-6);
    // Two clocks are at work: the hold runs on the application clock, the fall on the time given
    // to bars(). Both have to move by the same amount.
    clock.advance(1.0);
    auto bars = meter.bars(at + 1.0);
    EXPECT_NEAR(bars.left, -23.0, 1e-6);
    EXPECT_NEAR(bars.holdLeft, -3.0, 1e-6);
    clock.advance(0.6);
    bars = meter.bars(at + 1.6);
    EXPECT_NEAR(bars.holdLeft, -35.0, 1e-6) << "the hold drops straight to the level";
    // The host clock still stands at the burst, so the -35 in the numbers is the hold that the
    // last bars() call left behind.
    meter.updateNumbers();
    EXPECT_NEAR(meter.display().numbers().holdR, -35.0, 1e-6);
    meter.resetMeters();
    meter.updateNumbers();
    EXPECT_EQ(meter.display().numbers().holdL, -90);
}

TEST_F(ProgramMeterTest, InputOffReadsInactive) {
    ProgramMeter off;
    std::vector<float> l(4800, 0.5f), r(4800, 0.5f);
    off.feed(l.data(), r.data(), 4800);
    const auto bars = off.bars(hostSeconds());
    EXPECT_EQ(bars.left, -90);
    EXPECT_EQ(bars.holdRight, -90);
    EXPECT_FALSE(off.levelNow(hostSeconds()));
    EXPECT_EQ(off.momentaryNow(), -90);
    EXPECT_EQ(off.sharedState().stamp, 0) << "nothing analysed without a started unit";

    std::function<void()> tick;
    int interval = 0, timers = 0;
    QPointer<QObject> timer;
    // The unit already runs, so the timer is made at once, and the factory is kept for later
    // starts. The meter owns the returned object; the QPointer turns null when it is deleted.
    meter.startNumberTimer([&](int ms, std::function<void()> step) {
        interval = ms;
        tick = std::move(step);
        ++timers;
        auto made = std::make_unique<QObject>();
        timer = made.get();
        return made;
    });
    EXPECT_EQ(interval, 250);
    Tone tone(-20);
    play(tone, 0.5);
    tick();
    EXPECT_TRUE(meter.display().numbers().active);
    meter.stopUnit();
    EXPECT_EQ(meter.display().numbers(), ProgramLevels::inactive()) << "at once";
    EXPECT_TRUE(timer.isNull()) << "no numbers timer while the input is off";
    const double stamp = meter.sharedState().stamp;
    // Feeding a stopped unit still returns true, as play() asserts, but analyses nothing: the host
    // clock moves 0.1 s and the stamp does not.
    play(tone, 0.1);
    EXPECT_EQ(meter.sharedState().stamp, stamp);
    // Stands for a tick that arrives after the timer is gone; it must not bring the numbers back
    // to life.
    tick();
    EXPECT_EQ(meter.display().numbers(), ProgramLevels::inactive());
    EXPECT_EQ(meter.momentaryNow(), -90);

    meter.startUnit(rate, 20); // a new start measures afresh
    EXPECT_EQ(timers, 2);
    EXPECT_FALSE(timer.isNull());
    EXPECT_EQ(meter.sharedState().subBlockCount, 0);
    EXPECT_EQ(meter.sharedState().envL, -90);
}

TEST_F(ProgramMeterTest, NothingIsLostWhileTheMainThreadReads) {
    // The audio side only try-locks; what a busy lock held back arrives with the
    // next chunk. 200 sub-blocks from a feeding thread, read all the while.
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        Tone tone(-20);
        std::vector<float> l, r;
        for (int i = 0; i < 200 * 4800 / 480; ++i) {
            tone.fill(l, r, 480);
            // A block counted twice by this retry would lengthen the signal; ten of them would add
            // a sub-block and push the total past 197.
            while (!meter.feed(l.data(), r.data(), 480)) {
            }
        }
        done = true;
    });
    while (!done) {
        meter.updateNumbers();
        meter.bars(hostSeconds());
        meter.momentaryNow();
    }
    feeder.join();
    std::vector<float> quiet(480, 0.0f); // a chunk that found the lock taken is delivered with the next
    ASSERT_TRUE(meter.feed(quiet.data(), quiet.data(), 480));
    const auto state = meter.sharedState();
    // 200 sub-blocks give 200 - 3 = 197 gating blocks. The 480 quiet frames are a tenth of a
    // sub-block and complete nothing. The sub-block history itself is capped at 30, the 3 s of the
    // short-term window.
    EXPECT_EQ(state.totalCount, 197);
    EXPECT_EQ(state.subBlockCount, 30);
    EXPECT_NEAR(10 * std::log10(state.totalPower / 197.0) - 0.691, -20.0, 0.1);
}

// The display's meter thread sleeps while its bars rest: a block with a level that can
// show ends the rest, digital silence or a level under every floor does not.
TEST_F(ProgramMeterTest, ALevelThatCanShowEndsTheMetersRest) {
    // The resting state is static and not part of the meter, so blocks fed to any meter can end
    // it.
    const uint32_t ticket = MeterActivity::beginRest();
    silence(0.1);
    Tone underTheFloor(-95);
    play(underTheFloor, 0.1);
    EXPECT_TRUE(MeterActivity::resting());
    Tone quiet(-70);
    play(quiet, 0.02);
    EXPECT_FALSE(MeterActivity::resting());
    MeterActivity::rest(ticket); // returns at once: the rest was woken
}

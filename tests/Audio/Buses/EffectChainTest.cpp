/*
 * Runs chains of small test effects over float arrays and checks the result, how the work was cut
 * up and what a failure does. The chain hands a unit a pull function; the unit calls it for its
 * input and then fills the output buffers, or points them at its own memory. process works in
 * place: the arrays hold the input before the call and the output after it. A unit is readied
 * first, by EffectChain::prepare or by hand, with its formats and maximum set before its resources
 * are allocated.
 */
#include "Audio/Buses/EffectChain.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace vorn;

namespace {

// A test effect: out = in × gain + offset, per channel. It notes every slice it is
// asked to render, and can be told to refuse slices above a size or to fail.
class TestUnit : public EffectUnit {
public:
    explicit TestUnit(float gain = 1, float offset = 0) : gain(gain), offset(offset) { calls.reserve(256); }

    std::string name() const override { return "test"; }
    int inputBusCount() const override { return inputs; }

    int32_t render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t, AudioBufferList& output,
                   const PullInput& pullInput) noexcept override {
        // Records only within the capacity reserved in the constructor, so push_back never
        // reallocates inside this noexcept render. Later slices would go unrecorded.
        if (calls.size() < calls.capacity()) calls.push_back({frames, time.sampleTime});
        if (failing) { // half-written output, then an error
            output.buffers[0].data[0] = 999;
            return -10863;
        }
        AudioBufferList input;
        input.count = 2; // null data: the chain points them at its own copy
        if (pullInput(nullptr, time, frames, 0, input) != 0) return -1;
        for (uint32_t c = 0; c < 2; ++c) {
            float* to = ownOutput ? own[c].data() : output.buffers[c].data;
            for (uint32_t i = 0; i < frames; ++i) to[i] = input.buffers[c].data[i] * gain + offset;
            // Redirects the output to this unit's own memory; without that the chain would find
            // nothing of it in the buffers it passed in.
            if (ownOutput) output.buffers[c].data = to;
        }
        return 0;
    }

    struct Call {
        uint32_t frames;
        double sampleTime;
    };
    std::vector<Call> calls;
    float gain, offset;
    bool failing = false;
    bool ownOutput = false;
    int inputs = 1;
    // The largest maximum allocate accepts; lowering it makes prepare meet a refusal.
    uint32_t largestAllocation = 8192;
    // Limits the accepted rate to 48000 Hz; two channels are demanded with or without it.
    bool stereoOnly = false;
    // Counts every attempt, the refused ones included.
    int allocations = 0;
    std::vector<float> own[2] = {std::vector<float>(8192), std::vector<float>(8192)};

protected:
    bool supportsFormat(const AudioFormat& format) const override {
        return format.channels == 2 && (!stereoOnly || format.sampleRate == 48000);
    }
    std::optional<std::string> allocate(const AudioFormat&, uint32_t maximumFrames) override {
        ++allocations;
        if (maximumFrames > largestAllocation) return std::string("te weinig geheugen");
        return std::nullopt;
    }
};

// The limit has to be set before prepare, as allocate reads it there. A failed prepare is recorded
// by the EXPECT, but the unit is still returned; ASSERT cannot be used in a function that returns
// a value.
std::shared_ptr<TestUnit> prepared(float gain, float offset, uint32_t largest = 8192) {
    auto unit = std::make_shared<TestUnit>(gain, offset);
    unit->largestAllocation = largest;
    EXPECT_FALSE(EffectChain::prepare(*unit, 48000));
    return unit;
}

} // namespace

TEST(EffectChain, RunsChunksAndSlicesInPlaceInOrder) {
    // A unit that renders at most 512 frames at a time, readied by hand.
    auto first = std::make_shared<TestUnit>(2, 0);
    ASSERT_TRUE(first->setInputFormat({48000, 2}) && first->setOutputFormat({48000, 2}));
    first->setMaximumFramesToRender(512);
    // Comes last, because allocate is given the format and the maximum set above.
    ASSERT_FALSE(first->allocateRenderResources());
    auto second = prepared(1, 1);
    EffectChain chain({first, second});

    std::vector<float> left(20000), right(20000);
    std::iota(left.begin(), left.end(), 0.0f);
    std::iota(right.begin(), right.end(), 100000.0f);
    AudioTimeStamp stamp;
    stamp.sampleTime = 1000;
    stamp.flags = AudioTimeStamp::sampleTimeValid;
    chain.process(left.data(), right.data(), 20000, stamp);

    for (size_t i = 0; i < 20000; i += 331) {
        // Doubling before adding 1 proves the order of the units: the other way round would give
        // (i + 1) × 2.
        ASSERT_EQ(left[i], float(i) * 2 + 1);
        ASSERT_EQ(right[i], (100000.0f + float(i)) * 2 + 1);
    }
    // Chunks of 8192, 8192 and 3616; the 512-frame unit sees 16 + 16 + 8 slices, the last 32 frames.
    ASSERT_EQ(first->calls.size(), 40u);
    EXPECT_EQ(first->calls[15].frames, 512u);
    // Calls 0–15 are the first chunk and 16–31 the second, so call 32 opens the third, at 2 × 8192
    // = 16384 frames past the stamp.
    EXPECT_EQ(first->calls[32].sampleTime, 1000 + 16384);
    EXPECT_EQ(first->calls[39].frames, 32u);
    // Seven full slices come before it in this chunk: 7 × 512 = 3584, and 3616 − 3584 leaves the
    // 32 frames.
    EXPECT_EQ(first->calls[39].sampleTime, 1000 + 16384 + 3584);
    // This unit was readied for 8192 frames, so it gets each chunk in one piece, whatever the unit
    // before it needed.
    ASSERT_EQ(second->calls.size(), 3u);
    EXPECT_EQ(second->calls[2].frames, 3616u);
    EXPECT_EQ(second->calls[1].sampleTime, 1000 + 8192);
}

TEST(EffectChain, AFailingUnitPassesItsSliceOnUnchanged) {
    auto broken = prepared(5, 5);
    broken->failing = true;
    auto own = prepared(3, 0);
    own->ownOutput = true; // writes into its own memory; the chain copies it back
    EffectChain chain({broken, own});
    std::vector<float> left{1, 2, 3}, right{4, 5, 6};
    chain.process(left.data(), right.data(), 3, AudioTimeStamp{});
    // The 999 left by the broken unit is discarded: the second unit still receives 1, 2, 3 and
    // triples them.
    EXPECT_EQ(left, std::vector<float>({3, 6, 9}));
    EXPECT_EQ(right, std::vector<float>({12, 15, 18}));

    chain.process(left.data(), right.data(), 0, AudioTimeStamp{});
    EXPECT_EQ(left, std::vector<float>({3, 6, 9})); // nothing to do
}

TEST(EffectChain, OneBufferListIsBothChannels) {
    auto unit = prepared(2, 0);
    EffectChain chain({unit});
    std::vector<float> mono{1, -1, 0.5f};
    AudioBufferList list;
    list.count = 1;
    // The size is in bytes: 3 frames of 4 bytes.
    list.buffers[0] = {mono.data(), 12};
    chain.process(list, 3, AudioTimeStamp{});
    // Doubled once, not twice, although the same memory serves as left and right.
    EXPECT_EQ(mono, std::vector<float>({2, -2, 1}));

    // Without a time stamp the chain keeps its own sample time.
    chain.process(mono.data(), mono.data(), 3);
    chain.process(mono.data(), mono.data(), 3);
    // The first call without a stamp ran from 0, so the second starts at 3. The earlier call,
    // which was given a stamp, did not move this count, or it would be 6.
    EXPECT_EQ(unit->calls.back().sampleTime, 3);
}

TEST(EffectChain, PrepareReadiesOrSaysWhyNot) {
    auto unit = std::make_shared<TestUnit>();
    // prepare returns the reason for a failure and nothing on success, so a false result means the
    // unit is ready.
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    EXPECT_EQ(unit->maximumFramesToRender(), 8192u);
    EXPECT_EQ(unit->allocations, 1);
    EXPECT_FALSE(EffectChain::prepare(*unit, 48000)); // already so: nothing done
    EXPECT_EQ(unit->allocations, 1);
    // The unit already holds resources for 48000 Hz; a change of rate must replace the format and
    // allocate again.
    EXPECT_FALSE(EffectChain::prepare(*unit, 44100)); // another rate: made again
    EXPECT_EQ(unit->allocations, 2);
    EXPECT_EQ(unit->outputFormat()->sampleRate, 44100);

    auto noInput = std::make_shared<TestUnit>();
    noInput->inputs = 0;
    EXPECT_EQ(EffectChain::prepare(*noInput, 48000), QString("Geen stereo-effect (geen in- of uitgang)"));
    auto fixedRate = std::make_shared<TestUnit>();
    fixedRate->stereoOnly = true;
    // The unit refuses the format itself here, so the message names the rate instead of a reason
    // from allocate.
    EXPECT_EQ(EffectChain::prepare(*fixedRate, 44100), QString("Werkt niet in stereo op 44100 Hz"));
    auto tiny = std::make_shared<TestUnit>();
    tiny->largestAllocation = 1024;
    EXPECT_FALSE(EffectChain::prepare(*tiny, 48000));
    // The refusal of 8192 frames is not final: prepare goes on with smaller sizes until the unit
    // accepts one, here 1024.
    EXPECT_EQ(tiny->maximumFramesToRender(), 1024u);
    auto none = std::make_shared<TestUnit>();
    none->largestAllocation = 512;
    // No size that prepare tries is as small as 512, so it gives up and passes on the text from
    // the unit's allocate.
    EXPECT_EQ(EffectChain::prepare(*none, 48000), QString("Niet klaar te zetten: te weinig geheugen"));
    EXPECT_FALSE(none->renderResourcesAllocated());
}

// A unit that asks its input for more than the slice it was given: it gets the
// slice and silence after it, never the scratch memory's neighbours.
TEST(EffectChain, APullLargerThanTheSliceIsClamped) {
    struct Greedy : TestUnit {
        int32_t render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t,
                       AudioBufferList& output, const PullInput& pullInput) noexcept override {
            AudioBufferList input;
            input.count = 2;
            // Buffers that already point somewhere are filled by the chain where they point. The 0
            // given as size does not limit that copy; the chain replaces it with the size it
            // wrote.
            input.buffers[0] = {mine[0].data(), 0};
            input.buffers[1] = {mine[1].data(), 0};
            // Filled with 7 so that silence written by the chain can be told from memory it never
            // touched.
            std::fill(mine[0].begin(), mine[0].end(), 7.0f);
            std::fill(mine[1].begin(), mine[1].end(), 7.0f);
            pullInput(nullptr, time, 9000, 0, input); // 9000 > 8192 scratch frames
            byteSizes[0] = input.buffers[0].byteSize;
            AudioBufferList pointed;
            pointed.count = 2;
            pullInput(nullptr, time, 9000, 0, pointed);
            byteSizes[1] = pointed.buffers[0].byteSize;
            for (uint32_t c = 0; c < 2; ++c) std::copy_n(mine[c].data(), frames, output.buffers[c].data);
            return 0;
        }
        std::vector<float> mine[2] = {std::vector<float>(9000), std::vector<float>(9000)};
        uint32_t byteSizes[2] = {0, 0};
    };
    auto unit = std::make_shared<Greedy>();
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    EffectChain chain({unit});
    std::vector<float> left(100, 0.5f), right(100, 3.0f);
    chain.process(left.data(), right.data(), 100, AudioTimeStamp{});
    EXPECT_EQ(std::vector<float>(unit->mine[0].begin(), unit->mine[0].begin() + 100),
              std::vector<float>(100, 0.5f));
    // The slice has 100 frames, so of the 9000 asked for the other 8900 must be zeros.
    EXPECT_EQ(std::vector<float>(unit->mine[0].begin() + 100, unit->mine[0].end()),
              std::vector<float>(8900, 0.0f));
    EXPECT_EQ(std::vector<float>(unit->mine[1].begin() + 100, unit->mine[1].end()),
              std::vector<float>(8900, 0.0f));
    EXPECT_EQ(unit->byteSizes[0], 9000u * 4);
    EXPECT_EQ(unit->byteSizes[1], 100u * 4); // pointed at the chain's copy: only what it holds
    EXPECT_EQ(left, std::vector<float>(100, 0.5f));
}

// Units state how far their output lags their input; the chain adds them up and
// reads them afresh, as a plug-in may change its latency while it runs.
TEST(EffectChain, LatencyIsTheSumOfItsUnits) {
    struct Delay : TestUnit {
        uint32_t latencyFrames() const override { return delay.load(std::memory_order_relaxed); }
        int32_t render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t, AudioBufferList& output,
                       const PullInput& pullInput) noexcept override {
            AudioBufferList input;
            input.count = 2;
            if (pullInput(nullptr, time, frames, 0, input) != 0) return -1;
            // Read once per slice, so both channels are delayed equally even if the value changes
            // meanwhile.
            const uint32_t d = delay.load(std::memory_order_relaxed);
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < frames; ++i) {
                    line[c].push_back(input.buffers[c].data[i]);
                    // After sample n is added the line holds n + 1 samples, so this index gives
                    // sample n − d. The first d outputs have no such sample yet and are silent.
                    // The line keeps all its samples between slices, so a delay may reach back
                    // over a slice boundary.
                    output.buffers[c].data[i] = line[c].size() > d ? line[c][line[c].size() - 1 - d] : 0.0f;
                }
            return 0;
        }
        std::atomic<uint32_t> delay{0};
        std::vector<float> line[2];
    };
    auto first = std::make_shared<Delay>();
    first->delay = 64;
    auto plain = prepared(1, 0);
    auto second = std::make_shared<Delay>();
    second->delay = 100;
    ASSERT_FALSE(EffectChain::prepare(*first, 48000));
    ASSERT_FALSE(EffectChain::prepare(*second, 48000));
    EXPECT_EQ(EffectChain({}).latencyFrames(), 0u);
    EffectChain chain({first, plain, second});
    EXPECT_EQ(chain.latencyFrames(), 164u);
    EXPECT_DOUBLE_EQ(chain.latencySeconds(48000), 164.0 / 48000);
    // A rate of 0 gives 0 seconds instead of a division by zero.
    EXPECT_EQ(chain.latencySeconds(0), 0);

    // What the chain reports is what it does: an impulse comes out that much later.
    std::vector<float> left(1000, 0.0f), right(1000, 0.0f);
    left[10] = right[10] = 1;
    chain.process(left.data(), right.data(), 1000);
    const auto peak = size_t(std::max_element(left.begin(), left.end()) - left.begin());
    // The impulse passes both delays: 10 + 64 + 100 = 174, well within the 1000 frames rendered.
    EXPECT_EQ(peak, 10u + chain.latencyFrames());
    EXPECT_EQ(right[peak], 1.0f);

    second->delay = 300;
    // The new value counts at once, without preparing the unit or building the chain again: 64 +
    // 300 = 364.
    EXPECT_EQ(chain.latencyFrames(), 364u);
}

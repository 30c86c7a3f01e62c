// The stream's plug-in chain as the encoder's pump drives it: blocks in place, the
// rebuild on the main thread when the stream's rate changes, and the units' resources.
#include "Plugins/StreamEffects.h"

#include "support/GainUnit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using vorn::test::GainUnit;

namespace {

// A gain that notes the sample time of each render and refuses the rates it is told to.
class NotingUnit : public GainUnit {
public:
    // Different gains let the rendered value show which units ran: 0.5 and 0.25 together would
    // give 0.125.
    explicit NotingUnit(float gain, std::string label = "noting") : GainUnit(gain, std::move(label)) {}
    int32_t render(uint32_t* flags, const AudioTimeStamp& time, uint32_t frames, int32_t bus,
                   AudioBufferList& output, const PullInput& pull) noexcept override {
        // Noted before the gain renders, so the list has one entry for each render call, in call
        // order.
        firstSampleTimes.push_back(time.sampleTime);
        return GainUnit::render(flags, time, frames, bus, output, pull);
    }
    // Looked up at each supportsFormat call, so a test can change the list between two rebuilds of
    // the same unit.
    std::vector<double> refusedRates;
    std::vector<double> firstSampleTimes;

protected:
    // The rate has to match a refused one exactly. With 44100 in the list the unit still accepts
    // 48000, and a format that isn't stereo is refused at any rate.
    bool supportsFormat(const AudioFormat& format) const override {
        return format.channels == 2 &&
               std::find(refusedRates.begin(), refusedRates.end(), format.sampleRate) == refusedRates.end();
    }
};

// All samples start at 1, so a sample after processing equals the total gain of the units that
// ran, and a 1 means the block was left as it came.
struct Block {
    std::vector<float> left = std::vector<float>(480, 1.0f);
    std::vector<float> right = std::vector<float>(480, 1.0f);
    float first() const { return left[0]; }
};

// Sends a fresh block on each call, so gains from earlier calls never pile up. Only the first left
// sample is looked at.
float through(StreamEffects& effects, double rate) {
    Block block;
    effects.process(block.left.data(), block.right.data(), int64_t(block.left.size()), rate);
    return block.first();
}

// Counts changes of rate, not tasks: a rebuild at the rate already in use goes unseen, and so do
// two that finish within one processEvents call.
int pendingRebuilds(StreamEffects& effects) {
    // The main thread runs what the stream path posted; each task that rebuilt moved the rate.
    int rebuilt = 0;
    double before = effects.rate();
    // More rounds than the tests expect rebuilds, so that one too many would show in the count as
    // well.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        if (effects.rate() != before) {
            ++rebuilt;
            before = effects.rate();
        }
    }
    return rebuilt;
}

} // namespace

TEST(StreamEffects, RunsTheChainOnBlocksWithinAHertzAndPassesOthersOnAsTheyCame) {
    StreamEffects effects;
    auto gain = std::make_shared<NotingUnit>(0.5f);
    ASSERT_TRUE(effects.rebuild({gain}, 48000).empty());

    EXPECT_FLOAT_EQ(through(effects, 48000), 0.5f);
    EXPECT_FLOAT_EQ(through(effects, 48001), 0.5f); // a hertz off still counts as the same rate
    // 1.5 Hz away is past the tolerance. The block comes back untouched, and the request for the
    // new rate waits until events are processed.
    EXPECT_FLOAT_EQ(through(effects, 48001.5), 1.0f);
    EXPECT_EQ(pendingRebuilds(effects), 1);
    // The new chain takes the rate of the block that asked for it, unrounded, so the next block at
    // 48001.5 is processed.
    EXPECT_EQ(effects.rate(), 48001.5);
    EXPECT_FLOAT_EQ(through(effects, 48001.5), 0.5f);

    // Nothing happens for an empty block, not even the request for a new rate.
    Block block;
    // 44100 would ask for a rebuild if the block had samples, so the count of 0 below shows that
    // the length is checked first.
    effects.process(block.left.data(), block.right.data(), 0, 44100);
    effects.process(block.left.data(), block.right.data(), -5, 44100);
    EXPECT_EQ(pendingRebuilds(effects), 0);
}

TEST(StreamEffects, ANewRatePostsOneRebuildAndTheNewChainCountsFromZero) {
    StreamEffects effects;
    auto gain = std::make_shared<NotingUnit>(0.5f);
    ASSERT_TRUE(effects.rebuild({gain}, 48000).empty());
    EXPECT_FLOAT_EQ(through(effects, 48000), 0.5f);
    EXPECT_FLOAT_EQ(through(effects, 48000), 0.5f);
    // The time counts samples: the first block of 480 starts at 0, the second at 480.
    EXPECT_EQ(gain->firstSampleTimes, (std::vector<double>{0, 480}));

    // Each of the five blocks has the wrong rate, but only the first may post. Otherwise a stream
    // would queue a rebuild per block until the main thread got to run.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(through(effects, 44100), 1.0f) << i;
    EXPECT_EQ(pendingRebuilds(effects), 1);
    EXPECT_EQ(effects.rate(), 44100);
    // Clearing the old times leaves just those of the new chain. They have to start at 0 again
    // instead of going on from 960.
    gain->firstSampleTimes.clear();
    EXPECT_FLOAT_EQ(through(effects, 44100), 0.5f);
    EXPECT_FLOAT_EQ(through(effects, 44100), 0.5f);
    EXPECT_EQ(gain->firstSampleTimes, (std::vector<double>{0, 480}));
    // The same unit object is used again, so its format has to have moved along with the chain.
    EXPECT_EQ(gain->outputFormat()->sampleRate, 44100);
}

TEST(StreamEffects, ThereAndBackBeforeTheMainThreadRunsGivesTwoRebuilds) {
    StreamEffects effects;
    auto gain = std::make_shared<NotingUnit>(0.5f);
    ASSERT_TRUE(effects.rebuild({gain}, 48000).empty());
    // This posts a rebuild for 44100, which stays pending through the next block because no events
    // are processed in between.
    EXPECT_FLOAT_EQ(through(effects, 44100), 1.0f);
    EXPECT_FLOAT_EQ(through(effects, 48000), 0.5f); // still the old chain's rate
    // The matching block at 48000 didn't withdraw the request, so the chain now moves to 44100
    // although the stream is back at 48000.
    EXPECT_EQ(pendingRebuilds(effects), 1);
    EXPECT_EQ(effects.rate(), 44100);
    // Now it is 48000 that doesn't match. The block passes unchanged and posts the second rebuild,
    // which brings the chain back.
    EXPECT_FLOAT_EQ(through(effects, 48000), 1.0f);
    EXPECT_EQ(pendingRebuilds(effects), 1);
    EXPECT_EQ(effects.rate(), 48000);
    EXPECT_FLOAT_EQ(through(effects, 48000), 0.5f);
}

TEST(StreamEffects, AnEmptyChainPassesEverythingAndIgnoresRates) {
    StreamEffects effects;
    // Before the first rebuild there is no chain at all, and blocks already have to pass.
    EXPECT_FLOAT_EQ(through(effects, 48000), 1.0f);
    EXPECT_TRUE(effects.rebuild({}, 48000).empty());
    EXPECT_FLOAT_EQ(through(effects, 44100), 1.0f);
    EXPECT_EQ(pendingRebuilds(effects), 0);
    // The rate given to rebuild is kept even without units. The block at 44100 doesn't change it,
    // since there is nothing to rebuild for.
    EXPECT_EQ(effects.rate(), 48000);
}

TEST(StreamEffects, UnitsThatCannotBeReadiedStayOutAndAreNamed) {
    StreamEffects effects;
    auto first = std::make_shared<NotingUnit>(0.5f, "first");
    auto second = std::make_shared<NotingUnit>(0.25f, "second");
    first->refusedRates = {48000};
    second->refusedRates = {48000};
    // Failures come back in the order of the units, each paired with the text for the user.
    const auto failures = effects.rebuild({first, second}, 48000);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].first, first);
    EXPECT_EQ(failures[1].first, second);
    EXPECT_EQ(failures[0].second, "Werkt niet in stereo op 48000 Hz");
    // units() keeps what was asked for, including the units that failed, while hasChain() tells
    // whether anything can run.
    EXPECT_EQ(effects.units().size(), 2u);
    EXPECT_FALSE(effects.hasChain());
    EXPECT_FLOAT_EQ(through(effects, 48000), 1.0f);

    // One of two fails: the other runs alone.
    second->refusedRates.clear();
    EXPECT_EQ(effects.rebuild({first, second}, 48000).size(), 1u);
    // 0.25 is the second unit alone. With both running it would be 0.125, and with the chain
    // dropped 1.
    EXPECT_FLOAT_EQ(through(effects, 48000), 0.25f);
}

TEST(StreamEffects, WhatARebuildAtANewRateCouldNotReadyReachesTheFailureHandler) {
    StreamEffects effects;
    auto picky = std::make_shared<NotingUnit>(0.5f, "picky");
    auto steady = std::make_shared<NotingUnit>(0.25f, "steady");
    picky->refusedRates = {44100};
    std::vector<StreamEffects::Failure> reported;
    // A rebuild posted by the stream has no caller to return its failures to, so they arrive here.
    // The handler runs inside processEvents, while `reported` is still alive.
    effects.setRebuildFailureHandler(
        [&](const std::vector<StreamEffects::Failure>& failures) { reported = failures; });
    // At 48000 both units are accepted, so a failure reported later can only come from the change
    // of rate.
    ASSERT_TRUE(effects.rebuild({picky, steady}, 48000).empty());
    EXPECT_FLOAT_EQ(through(effects, 44100), 1.0f);
    EXPECT_EQ(pendingRebuilds(effects), 1);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, picky);
    EXPECT_EQ(reported[0].second, "Werkt niet in stereo op 44100 Hz");
    EXPECT_FLOAT_EQ(through(effects, 44100), 0.25f); // the other unit runs at the new rate
    EXPECT_EQ(effects.units().size(), 2u);
}

TEST(StreamEffects, AUnitTakenOutLosesItsResourcesAndOneThatStaysKeepsThem) {
    StreamEffects effects;
    auto leaving = std::make_shared<NotingUnit>(0.5f, "leaving");
    auto staying = std::make_shared<NotingUnit>(0.5f, "staying");
    ASSERT_TRUE(effects.rebuild({leaving, staying}, 48000).empty());
    ASSERT_TRUE(leaving->renderResourcesAllocated());
    // `staying` is in both the old and the new chain, so letting go of the old one must not free
    // the resources it still uses.
    ASSERT_TRUE(effects.rebuild({staying}, 48000).empty());
    EXPECT_FALSE(leaving->renderResourcesAllocated());
    EXPECT_TRUE(staying->renderResourcesAllocated());
    // What the manager does at shutdown: nothing left with resources.
    EXPECT_TRUE(effects.rebuild({}, 48000).empty());
    EXPECT_FALSE(staying->renderResourcesAllocated());
    EXPECT_FLOAT_EQ(through(effects, 48000), 1.0f);
}

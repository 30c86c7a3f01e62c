/*
 * Checks the search for the first voice in a track: scoring of labelled windows, the choice of
 * where sustained singing opens, the time range found in audio, and the exact onset within such a
 * range. The audio is a synthetic voice added to seeded noise at a known time, so expected results
 * follow directly from that time. The scoring and window rules are tested on hand-written scores
 * without audio, and the estimator and onset finder also get tones, noise and unusable ranges that
 * must give nothing.
 */
#include "Audio/Analysis/OnsetFinder.h"
#include "Audio/Analysis/VocalClassifier.h"

#include "AnalysisTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace vorn;
using namespace vorn::test;

namespace {

// The generators below turn seconds into frames with this rate, so the TestAudio holding their
// output must carry the same one.
constexpr double rate = 48000;

// A voice-like tone: harmonics of a pitch with vibrato, from `at` to the end.
void addVoice(std::vector<float>& out, double at, double amplitude) {
    // The phase is summed step by step because the pitch moves. Computing it as pitch times time
    // would make the vibrato swing wider the later the sample lies.
    double phase = 0;
    for (size_t i = size_t(at * rate); i < out.size(); ++i) {
        const double t = double(i) / rate;
        // Five swings a second of 2 % either way, so the pitch runs between 215.6 and 224.4 Hz.
        const double f0 = 220 * (1 + 0.02 * std::sin(2 * std::numbers::pi * 5 * t));
        phase += 2 * std::numbers::pi * f0 / rate;
        double sample = 0;
        for (int h = 1; h <= 12; ++h) sample += std::sin(h * phase) / h;
        // Added to what is already there, so the noise goes on under the voice. A start past the
        // end of the buffer adds nothing.
        out[i] += float(amplitude * sample);
    }
}

// The fixed seed gives the same noise on every run, so the tight limits below do not depend on
// chance.
std::vector<float> noiseFloor(double seconds, float level, unsigned seed = 11) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-level, level);
    std::vector<float> out(size_t(seconds * rate));
    for (float& s : out) s = noise(random);
    return out;
}

// Windows start 0.1 s apart, so the score at index 3 belongs to 0.3 s.
std::vector<VocalClassifier::Collector::Entry> windows(const std::vector<double>& scores) {
    std::vector<VocalClassifier::Collector::Entry> out;
    for (size_t i = 0; i < scores.size(); ++i) out.push_back({double(i) / 10, scores[i]});
    return out;
}

} // namespace

TEST(VocalClassifier, labelsThatCountAsSinging) {
    EXPECT_EQ(VocalClassifier::vocalLabels(),
              QStringList({"singing", "choir_singing", "rapping", "humming", "yodeling", "male_singing",
                           "female_singing", "child_singing", "synthetic_singing"}));
}

TEST(VocalClassifier, collectorScoresTheBestVocalLabelAndSpeechAtSixTenths) {
    struct Case {
        std::vector<VocalActivityEstimator::Label> labels;
        double score;
    };
    // The best single value wins and nothing is added up. Speech counts at 0.6 of its confidence:
    // 0.9 gives 0.54 and beats humming at 0.3, while 1.0 gives 0.6 and loses to singing at 0.8.
    const std::vector<Case> cases = {
        {{{"singing", 0.7}}, 0.7},
        {{{"speech", 5.0 / 6}}, 0.5},
        {{{"speech", 0.9}, {"humming", 0.3}}, 0.54},
        {{{"humming", 0.3}, {"singing", 0.8}, {"speech", 1.0}}, 0.8},
        {{{"rapping", 0.9}}, 0.0}, // a vocal label this classifier does not know
        {{{"dog", 1.0}}, 0.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) {
        VocalClassifier::Collector collector;
        collector.labels = {QStringLiteral("singing"), QStringLiteral("humming")};
        collector.produce(2.5, c.labels);
        ASSERT_EQ(collector.windows.size(), 1u);
        EXPECT_DOUBLE_EQ(collector.windows[0].time, 2.5);
        EXPECT_NEAR(collector.windows[0].score, c.score, 1e-12);
    }
}

TEST(VocalClassifier, sustainedSingingOpensWhereTheWeakerLeadInStarts) {
    struct Case {
        const char* name;
        std::vector<double> scores;
        std::optional<double> opens;
    };
    // The start reported is that of the weaker windows leading into the singing. In the lead-in
    // case 0.25 at index 3 still belongs to it and 0.1 at index 2 does not, which gives 0.3 s. In
    // the burst case the strong window at index 0 lacks support from those after it, so the answer
    // is index 10, or 1.0 s.
    const std::vector<Case> cases = {
        {"fewer than nine windows", {0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, std::nullopt},
        {"nine strong windows", {0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, 0.0},
        {"lead-in above the threshold", {0, 0, 0.1, 0.25, 0.6, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9}, 0.3},
        {"a single strong window among weak ones", {0, 0, 0.6, 0, 0, 0, 0, 0, 0.1, 0, 0, 0}, std::nullopt},
        {"a short burst, then singing",
         {0.9, 0.1, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8, 0.8},
         1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> opens = VocalClassifier::sustainedStart(windows(c.scores));
        ASSERT_EQ(opens.has_value(), c.opens.has_value());
        if (opens) {
            EXPECT_NEAR(*opens, *c.opens, 1e-9);
        }
    }
    // The walk back stops 3 s before the window that qualified.
    std::vector<double> scores(60, 0.3);
    // The strong windows begin at index 60, or 6.0 s, and 3 s back from there is 3.0. The windows
    // at 0.3 are strong enough to walk through, so without the limit the answer would be 0.
    scores.insert(scores.end(), 20, 0.9);
    EXPECT_NEAR(VocalClassifier::sustainedStart(windows(scores)).value_or(-1), 3.0, 1e-9);
}

TEST(VocalClassifier, findsAVoiceOverNoiseAndRefusesShortStretches) {
    std::vector<float> mono = noiseFloor(30, 0.02f);
    addVoice(mono, 10, 0.2);
    MemorySource source = TestAudio{rate, {mono}}.source();
    // The range found is in file time, not counted from the start of the search at 2 s.
    const std::optional<OnsetFinder::TimeRange> found = VocalClassifier::firstVocal(source, 2, 30);
    ASSERT_TRUE(found);
    EXPECT_LE(found->lower, 10.0);
    EXPECT_GE(found->upper, 10.0);
    EXPECT_LT(found->upper - found->lower, 2.5);

    // The voice sounds through this whole stretch, so only its length can be the reason to refuse
    // it. The same source serves all these calls, so each search has to find its own position.
    EXPECT_FALSE(VocalClassifier::firstVocal(source, 24.5, 29.5)) << "5 s is too short";
    EXPECT_FALSE(VocalClassifier::firstVocal(source, 20, 10)) << "end before cue-in";
    EXPECT_FALSE(VocalClassifier::firstVocal(source, 0, 9.5)) << "before the voice";
}

TEST(VocalClassifier, aVoiceRightAtTheStartClampsTheWindowToIt) {
    std::vector<float> mono = noiseFloor(20, 0.02f);
    addVoice(mono, 3.1, 0.2);
    MemorySource source = TestAudio{rate, {mono}}.source();
    // The voice enters 0.1 s after the search begins, so a range around it would reach back before
    // 3 s; its lower end must be exactly the search start.
    const std::optional<OnsetFinder::TimeRange> found = VocalClassifier::firstVocal(source, 3, 20);
    ASSERT_TRUE(found);
    EXPECT_DOUBLE_EQ(found->lower, 3.0);
}

TEST(VocalClassifier, looksAtTheFirst75SecondsOnly) {
    std::vector<float> mono = noiseFloor(90, 0.02f);
    addVoice(mono, 80, 0.2);
    MemorySource source = TestAudio{rate, {mono}}.source();
    // The 75 s count from the start of the search: from 0 they end before the voice at 80 s, from
    // 10 they reach 85 s and take in 5 s of it.
    EXPECT_FALSE(VocalClassifier::firstVocal(source, 0, 90));
    EXPECT_TRUE(VocalClassifier::firstVocal(source, 10, 90));
}

TEST(VocalActivityEstimator, steadyTonesAndNoiseAreNoVoice) {
    std::vector<float> mono = noiseFloor(10, 0.05f);
    // The four tones are multiples of 110 Hz, so they are harmonic like a voice but lack its
    // vibrato.
    for (size_t i = 0; i < mono.size(); ++i)
        for (double f : {220.0, 330.0, 440.0, 880.0})
            mono[i] += float(0.1 * std::sin(2 * std::numbers::pi * f * double(i) / rate));
    VocalActivityEstimator estimator(rate, 1.0, 0.9);
    ASSERT_TRUE(estimator.valid());
    // Rates a frame cannot serve, as a bad header may give, and a window without a hop.
    EXPECT_FALSE(VocalActivityEstimator(8000, 1.0, 0.9).valid());
    EXPECT_FALSE(VocalActivityEstimator(1e9, 1.0, 0.9).valid());
    EXPECT_FALSE(VocalActivityEstimator(rate, 1.0, 1.0).valid());
    estimator.analyse(mono.data(), mono.size());
    const std::vector<VocalActivityEstimator::Window> result = estimator.finish();
    // The overlap of 0.9 makes the hop 0.1 s, and (10 − 1) / 0.1 + 1 = 91. A window's time is its
    // start, so the last one lies at 9.0 s.
    ASSERT_EQ(result.size(), 91u) << "1 s windows every 0.1 s over 10 s";
    EXPECT_DOUBLE_EQ(result.back().time, 9.0);
    for (const VocalActivityEstimator::Window& window : result)
        EXPECT_LT(window.labels.at(0).confidence, 0.12);
}

TEST(OnsetFinder, placesTheEntryOfAVoiceOverNoise) {
    // The second entry lies off any grid of tenths, so a result merely rounded to the window hop
    // would miss it by about the whole tolerance.
    for (double at : {5.0, 7.43}) {
        std::vector<float> mono = noiseFloor(12, 0.01f);
        addVoice(mono, at, 0.2);
        MemorySource source = TestAudio{rate, {mono}}.source();
        const std::optional<double> onset = OnsetFinder::vocalOnset(source, {at - 1, at + 0.5});
        ASSERT_TRUE(onset) << at;
        EXPECT_NEAR(*onset, at, 0.03);
    }
}

TEST(OnsetFinder, nothingWithoutALastingRiseOrRoomToSearch) {
    // Steady noise: flux peaks, but no energy rise above 1 dB.
    MemorySource steady = TestAudio{rate, {noiseFloor(12, 0.1f)}}.source();
    EXPECT_FALSE(OnsetFinder::vocalOnset(steady, {5, 7}));
    // A clipped search range: fewer than five hops left at the end of what was read.
    std::vector<float> mono = noiseFloor(12, 0.01f);
    addVoice(mono, 5, 0.2);
    MemorySource source = TestAudio{rate, {mono}}.source();
    // The file ends at 12 s, which leaves 10 ms or 480 frames of this range.
    EXPECT_FALSE(OnsetFinder::vocalOnset(source, {11.99, 13}));
    EXPECT_FALSE(OnsetFinder::vocalOnset(source, {6, 5})) << "upper before lower";
    // 80000 frames are 10 s at this rate, so the range lies inside the file and is not refused for
    // being out of bounds.
    MemorySource lowRate = TestAudio{8000, {std::vector<float>(80000)}}.source();
    EXPECT_FALSE(OnsetFinder::vocalOnset(lowRate, {3, 5}));
}

TEST(OnsetFinder, aVoiceNearTheFileStartIsFoundWithoutANoiseSpan) {
    std::vector<float> mono = noiseFloor(6, 0.01f);
    addVoice(mono, 0.6, 0.2);
    MemorySource source = TestAudio{rate, {mono}}.source();
    const std::optional<double> onset = OnsetFinder::vocalOnset(source, {0.3, 1.5});
    ASSERT_TRUE(onset);
    EXPECT_NEAR(*onset, 0.6, 0.03);
}

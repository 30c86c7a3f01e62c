#include "Audio/Analysis/TempoDetector.h"

#include "AnalysisTestSupport.h"

#include <QTemporaryDir>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>

using namespace vorn;
using namespace vorn::test;

namespace {

// Click tracks of different tempos one after another, at a low rate to keep long files small.
TestAudio tempoChanges(std::initializer_list<std::pair<double, double>> stretches, double rate) {
    TestAudio audio{rate, {{}}};
    for (const auto& [bpm, seconds] : stretches) {
        const TestAudio part = clicks(bpm, seconds, rate);
        audio.channels[0].insert(audio.channels[0].end(), part.channels[0].begin(), part.channels[0].end());
    }
    return audio;
}

// The audio as a 16-bit file holds it: with a dither of one step's size (triangular),
// so that its digital silence is noise of one or two steps.
TestAudio in16Bits(TestAudio audio) {
    std::mt19937 random(16);
    std::uniform_real_distribution<float> step(0, 1);
    for (std::vector<float>& channel : audio.channels)
        for (float& sample : channel)
            sample = std::round(sample * 32768 + step(random) - step(random)) / 32768;
    return audio;
}

TestAudio scaled(TestAudio audio, float gain) {
    for (std::vector<float>& channel : audio.channels)
        for (float& sample : channel) sample *= gain;
    return audio;
}

std::optional<double> tempo(const TestAudio& audio, double from, std::optional<double> to) {
    MemorySource source = audio.source();
    return TempoDetector::measure(source, from, to);
}

} // namespace

TEST(TempoDetector, clickTracksMeasureTheirTempo) {
    for (double bpm : {90.0, 120.0, 128.0, 100.0}) {
        const std::optional<double> measured = tempo(clicks(bpm, 60), 0, std::nullopt);
        ASSERT_TRUE(measured) << bpm;
        EXPECT_NEAR(*measured, bpm, 0.5);
        EXPECT_DOUBLE_EQ(std::round(*measured * 10) / 10, *measured) << "a multiple of 0.1";
    }
}

TEST(TempoDetector, readsAStereoFileThroughItsUrl) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TestAudio stereo = clicks(120, 30);
    stereo.channels.push_back(stereo.channels[0]);
    const QString path = folder.filePath(QStringLiteral("clicks.wav"));
    ASSERT_TRUE(writeWav(path, stereo, false));
    WavOpener opener;
    const std::optional<double> measured = TempoDetector::measure(QUrl::fromLocalFile(path), 0, std::nullopt);
    ASSERT_TRUE(measured);
    EXPECT_NEAR(*measured, 120, 0.5);
    EXPECT_FALSE(
        TempoDetector::measure(QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.wav"))), 0, 30));
}

TEST(TempoDetector, quietClicksInTheirDitherMeasureTheirTempo) {
    for (const float gain : {1.0f, 0.01f, 0.003f}) // peaks at about −2, −42 and −52 dBFS
        EXPECT_NEAR(tempo(in16Bits(scaled(clicks(120, 60), gain)), 0, std::nullopt).value_or(0), 120, 0.5)
            << gain;
}

TEST(TempoDetector, skipsTheOpeningAndReadsAtMostTwoMinutes) {
    // 60 s: analysed from 9 s (15 %) on, so a different opening does not count.
    EXPECT_NEAR(tempo(tempoChanges({{90, 8.5}, {128, 51.5}}, 16000), 0, std::nullopt).value_or(0), 128, 0.5);
    // Ten minutes: from 30 s to 150 s only.
    const TestAudio long_ = tempoChanges({{90, 30}, {128, 120}, {90, 450}}, 16000);
    EXPECT_NEAR(tempo(long_, 0, std::nullopt).value_or(0), 128, 0.5);
    // A stretch given by its start and end.
    EXPECT_NEAR(tempo(long_, 160, 260).value_or(0), 90, 0.5);
}

TEST(TempoDetector, nothingForShortStretchesSilenceOrNoBeat) {
    EXPECT_FALSE(tempo(clicks(120, 8), 0, std::nullopt)) << "8 s is too short";
    EXPECT_FALSE(tempo(clicks(120, 60), 20, 28));
    EXPECT_FALSE(tempo(clicks(120, 60), 30, 20)) << "end before start";
    EXPECT_FALSE(tempo(silence(30, 2), 0, std::nullopt));
    EXPECT_FALSE(tempo(in16Bits(silence(60, 2)), 0, std::nullopt)) << "the dither of a silent 16-bit file";
    EXPECT_FALSE(tempo(in16Bits(silence(60, 1, 44100)), 0, std::nullopt));
    EXPECT_FALSE(tempo(clicks(120, 30, 8000), 0, std::nullopt)) << "8 kHz and below are refused";
}

TEST(TempoDetector, prefersTempiNear120) {
    // 174 BPM lies further from 120 than its half does: the answer is 87.
    EXPECT_NEAR(tempo(clicks(174, 60), 0, std::nullopt).value_or(0), 87, 0.5);
}

TEST(TempoDetector, staysWithinItsRange) {
    // Far faster than 200 BPM: the answer is a slower multiple, never above 200.
    for (double bpm : {240.0, 300.0, 45.0}) {
        const std::optional<double> measured = tempo(clicks(bpm, 40), 0, std::nullopt);
        if (!measured) continue;
        EXPECT_LE(*measured, 200) << bpm;
        EXPECT_GE(*measured, 54.7) << bpm;
    }
    EXPECT_NEAR(tempo(clicks(240, 40), 0, std::nullopt).value_or(0), 120, 0.5);
}

TEST(TempoDetector, filterDesignsNormaliseByA0) {
    const BiquadCoefficients n = TempoDetector::normalized({2, 4, 6}, {2, 1, 0.5});
    const BiquadCoefficients expected = {1, 2, 3, 0.5, 0.25};
    EXPECT_EQ(n, expected);
    // The band-pass peaks at 0 dB at its centre; the low- and high-pass pass DC and Nyquist.
    const auto gainAt = [](const BiquadCoefficients& c, double frequency, double fs) {
        const double w = 2 * M_PI * frequency / fs;
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
        return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
    };
    EXPECT_NEAR(gainAt(TempoDetector::bandPass(1200, 0.6, 48000), 1200, 48000), 1.0, 1e-9);
    EXPECT_NEAR(gainAt(TempoDetector::lowPass(150, 0.7071, 48000), 0, 48000), 1.0, 1e-9);
    EXPECT_NEAR(gainAt(TempoDetector::lowPass(150, 0.7071, 48000), 150, 48000), 0.7071, 1e-4)
        << "Q at the corner";
    EXPECT_NEAR(gainAt(TempoDetector::highPass(4000, 0.7071, 48000), 24000, 48000), 1.0, 1e-9);
}

#include "Audio/Analysis/AnalysisPass.h"
#include "Audio/Analysis/HeldStretch.h"
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/TempoDetector.h"

#include "AnalysisTestSupport.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// A song-like stereo track: chords, a kick at 120 BPM, a vibrato voice from 20 s, the
// right channel quieter than the left.
TestAudio song(double seconds, double rate) {
    TestAudio audio;
    audio.rate = rate;
    audio.channels.assign(2, std::vector<float>(size_t(seconds * rate)));
    double phase = 0;
    for (size_t i = 0; i < audio.channels[0].size(); ++i) {
        const double t = double(i) / rate;
        const double beat = std::fmod(t, 0.5);
        double s = 0.05 * (std::sin(twoPi * 220 * t) + std::sin(twoPi * 330 * t));
        s += 0.4 * std::exp(-beat / 0.06) * std::sin(twoPi * 60 * beat);
        if (t >= 20) {
            phase += twoPi * 220 * (1 + 0.015 * std::sin(twoPi * 5.5 * t)) / rate;
            for (int h = 1; h <= 10; ++h) s += 0.1 * std::sin(h * phase) / h;
        }
        audio.channels[0][i] = float(s);
        audio.channels[1][i] = float(0.7 * s);
    }
    return audio;
}

} // namespace

// One read for all measures gives exactly what each measure finds reading the file
// itself, also when the stretches start past the file's start and the file runs on
// well past the intro's stretch.
TEST(AnalysisPass, givesTheFiguresOfTheMeasuresReadingAlone) {
    WavOpener opener;
    QTemporaryDir dir;
    const QString path = dir.filePath("lied.wav");
    ASSERT_TRUE(writeWav(path, song(150, 44100)));
    const QUrl url = QUrl::fromLocalFile(path);

    for (const double cueIn : {0.0, 6.5}) {
        SCOPED_TRACE(cueIn);
        AnalysisPass::Request request;
        request.loudness = std::pair{cueIn, 140.0};
        request.tempo = true;
        request.introCueIn = cueIn;
        const auto pass = AnalysisPass::run(url, request);
        ASSERT_TRUE(pass);
        const auto loudness = Loudness::measure(url, cueIn, 140);
        ASSERT_TRUE(loudness && pass->loudness);
        EXPECT_EQ(*pass->loudness, *loudness);
        const auto tempo = TempoDetector::measure(url, 0, std::nullopt);
        ASSERT_TRUE(tempo);
        EXPECT_NEAR(*tempo, 120, 0.5);
        EXPECT_EQ(pass->tempo, tempo);
        ASSERT_TRUE(pass->introSource);
        const auto intro = IntroDetector::suggest(url, cueIn, 150, tempo);
        ASSERT_TRUE(intro);
        EXPECT_EQ(IntroDetector::suggest(*pass->introSource, cueIn, 150, tempo), intro);
    }

    // Only what was asked for.
    AnalysisPass::Request loudnessOnly;
    loudnessOnly.loudness = std::pair{0.0, 0.3}; // too short to measure
    const auto pass = AnalysisPass::run(url, loudnessOnly);
    ASSERT_TRUE(pass);
    EXPECT_FALSE(pass->loudness);
    EXPECT_FALSE(pass->tempo);
    EXPECT_FALSE(pass->introSource);
    EXPECT_FALSE(AnalysisPass::run(QUrl::fromLocalFile(dir.filePath("weg.wav")), loudnessOnly));
}

// The held stretch reads as the whole file: from memory inside it, from the file before
// and after it, across both edges in one read.
TEST(AnalysisPass, aHeldStretchReadsAsTheWholeFile) {
    WavOpener opener;
    QTemporaryDir dir;
    const QString path = dir.filePath("kort.wav");
    const TestAudio audio = sine(440, 0.5, 2, 2, 8000);
    ASSERT_TRUE(writeWav(path, audio));
    const std::vector<float> all = audio.interleaved();
    const qint64 first = 5000, count = 3000;
    HeldStretch stretch(QUrl::fromLocalFile(path), audio.rate, 2, audio.frames(), first,
                        std::vector<float>(all.begin() + 2 * first, all.begin() + 2 * (first + count)));

    struct Case {
        qint64 from, frames;
    };
    WavOpener::reset();
    for (const Case c : {Case{5200, 100}, Case{4000, 5000}, Case{0, 16000}, Case{15990, 100}, Case{9000, 50}}) {
        SCOPED_TRACE(c.from);
        ASSERT_TRUE(stretch.seek(c.from));
        std::vector<float> got(size_t(2 * c.frames));
        const qint64 read = stretch.read(got.data(), c.frames);
        const qint64 expected = std::min(c.frames, audio.frames() - c.from);
        ASSERT_EQ(read, expected);
        got.resize(size_t(2 * read));
        EXPECT_EQ(got, std::vector<float>(all.begin() + 2 * c.from, all.begin() + 2 * (c.from + read)));
        if (c.from == 5200) {
            EXPECT_EQ(WavOpener::opened(), 0); // inside: from memory alone
        }
    }
    EXPECT_FALSE(stretch.seek(audio.frames() + 1));
}

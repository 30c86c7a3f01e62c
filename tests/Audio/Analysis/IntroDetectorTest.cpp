/*
 * Tests the intro suggestion on synthetic songs whose vocal entry is known to the sample. A band
 * without a singer is mixed with sung vowels or espeak-ng speech at a chosen time, and the
 * suggestion must land within 0.3 s of it. Plain tones with a late rise in the voice band exercise
 * the fallback that works without a vocal. Beat snapping, the filter corners and the way in
 * through a file URL are checked on their own. Times are seconds from the start of the file, not
 * from cue-in.
 */
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/VocalClassifier.h"

#include "AnalysisTestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

using namespace vorn;
using namespace vorn::test;

namespace {

// The signals here share this rate; song() adds band and voice frame by frame, so a voice at
// another rate would change in pitch and speed.
constexpr double rate = 48000;
constexpr double twoPi = 2 * std::numbers::pi;

// A band without a singer: a bass line and a chord of steady tones that change every
// bar, a kick on every beat, a snare on two and four and closed hi-hats on the eighths.
std::vector<float> backing(double seconds, double bpm, unsigned seed = 3) {
    std::vector<float> out(size_t(seconds * rate));
    // The seed fixes the noise, so calls with equal arguments give the same band.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1, 1);
    const double beat = 60 / bpm;
    const double roots[] = {110, 146.83, 130.81, 98};
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // At 120 BPM a bar lasts 2 s, so the four roots come round every 8 s.
        const int bar = int(t / (4 * beat)) % 4;
        const double root = roots[bar];
        // The bass is half the root and the chord 2, 2.52 and 3 times it: a root of 110 Hz gives
        // 55, 220, 277 and 330 Hz. The tones hold their pitch within a bar, where the sung voice
        // has vibrato.
        double sample = 0.12 * std::sin(twoPi * root / 2 * t);
        for (double ratio : {2.0, 2.52, 3.0}) sample += 0.03 * std::sin(twoPi * root * ratio * t);
        out[i] = float(sample);
    }
    for (int b = 0; b * beat < seconds; ++b) {
        const size_t at = size_t(b * beat * rate);
        for (size_t i = 0; i < size_t(0.25 * rate) && at + i < out.size(); ++i) {
            const double t = double(i) / rate;
            const double attack = std::min(1.0, t / 0.003);
            // The kick starts near 130 Hz and settles at 50 Hz as the inner exponential dies out;
            // the 3 ms attack softens its start.
            out[at + i] += float(0.5 * attack * std::exp(-t / 0.06) *
                                 std::sin(twoPi * (50 + 80 * std::exp(-t / 0.02)) * t));
            // Beats count from 0, so the odd ones are two and four of the bar.
            if (b % 2 == 1) out[at + i] += float(0.08 * std::exp(-t / 0.05) * noise(random));
        }
        for (int half = 0; half < 2; ++half) {
            // One hat on the beat and one half a beat later: at 120 BPM at 0, 0.25, 0.5 s and so
            // on.
            const size_t hat = size_t((b + 0.5 * half) * beat * rate);
            float last = 0;
            for (size_t i = 0; i < size_t(0.04 * rate) && hat + i < out.size(); ++i) {
                const double t = double(i) / rate;
                // Differenced noise: the hiss of a hi-hat lies above the voice band.
                const float n = noise(random);
                out[hat + i] += float(0.03 * std::exp(-t / 0.01)) * (n - last);
                last = n;
            }
        }
    }
    return out;
}

// Sung vowels: a voice with vibrato moving between notes, its harmonics shaped by the
// formants of "a", "o" and "e", in phrases with a breath between them.
std::vector<float> sungVowels(double seconds) {
    std::vector<float> out(size_t(seconds * rate));
    const double notes[] = {220, 246.94, 261.63, 196};
    const double formants[3][3] = {{800, 1150, 2900}, {450, 800, 2830}, {400, 2000, 2550}};
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // Each note lasts 0.75 s, so the four-note tune repeats every 3 s, in step with the
        // phrases.
        const int note = int(t / 0.75) % 4;
        const double f0 = notes[note] * (1 + 0.015 * std::sin(twoPi * 5.5 * t));
        // The phase is summed step by step because f0 keeps changing; computing it as f0 times t
        // would make it jump at each note and distort the vibrato.
        phase += twoPi * f0 / rate;
        // Four notes share three vowels, so the fourth note takes the first vowel again.
        const double* formant = formants[note % 3];
        double sample = 0;
        // Harmonics stop below 5 kHz: a steady 220 Hz has 22 of them, the last at 4840 Hz.
        for (int h = 1; h * f0 < 5000; ++h) {
            double weight = 0;
            for (int k = 0; k < 3; ++k) {
                // Each formant is a bell 120 Hz wide. For 220 Hz the fourth harmonic, 880 Hz, lies
                // 80 Hz above the formant at 800, so d is 0.67 and it gets a weight of about 0.8.
                // Higher formants count for a half and a third.
                const double d = (h * f0 - formant[k]) / 120;
                weight += std::exp(-0.5 * d * d) / (k + 1);
            }
            // The 0.02 keeps harmonics between the formants faintly present, so the series has no
            // gaps.
            sample += (weight + 0.02) / h * std::sin(h * phase);
        }
        const double inPhrase = std::fmod(t, 3.0);
        // Each 3 s phrase fades in over 30 ms and is silent from 2.7 s on, which is the breath.
        const double envelope = inPhrase > 2.7 ? 0 : std::min(1.0, inPhrase / 0.03);
        out[i] = float(0.4 * envelope * sample);
    }
    return out;
}

TestAudio song(const std::vector<float>& band, const std::vector<float>& voice, double voiceAt) {
    TestAudio audio{rate, {band, band}};
    const size_t at = size_t(voiceAt * rate);
    // The band sets the length: voice that would run past its end is dropped. Both channels get
    // the same voice, so it sits in the middle.
    for (size_t i = 0; i < voice.size() && at + i < band.size(); ++i) {
        audio.channels[0][at + i] += voice[i];
        audio.channels[1][at + i] += voice[i];
    }
    return audio;
}

// Speech from espeak-ng at 48 kHz, its leading silence cut so the voice starts at 0.
std::optional<std::vector<float>> speech(const QString& folder) {
    const QString raw = folder + QStringLiteral("/raw.wav"), wav = folder + QStringLiteral("/speech.wav");
    // One breath: a presenter talking up to the vocal does not pause for full stops.
    const QString text =
        QStringLiteral("Goedemorgen en welkom bij de ochtendshow met de mooiste muziek van vandaag "
                       "en van gisteren en we beginnen meteen met een nummer dat iedereen kent");
    if (!runProgram(QStringLiteral("espeak-ng"),
                    {QStringLiteral("-v"), QStringLiteral("nl"), QStringLiteral("-s"), QStringLiteral("150"),
                     QStringLiteral("-w"), raw, text}))
        return std::nullopt;
    // Resampled to 48 kHz because readWav keeps a file's own rate and song() does not convert. The
    // -y option overwrites an existing file without asking.
    if (!runProgram(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-i"), raw, QStringLiteral("-ar"), QStringLiteral("48000"),
                     QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), wav}))
        return std::nullopt;
    std::optional<TestAudio> audio = readWav(wav);
    if (!audio || audio->channels.empty()) return std::nullopt;
    std::vector<float>& samples = audio->channels[0];
    // The cut makes voiceAt the moment speech is heard, not the start of the silence before it.
    // The threshold applies before the gain of 1.6; if no sample reaches it, the voice is empty.
    size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 0.01f) ++first;
    std::vector<float> voice(samples.begin() + qsizetype(first), samples.end());
    for (float& s : voice) s *= 1.6f;
    return voice;
}

} // namespace

TEST(IntroDetector, sungVowelsAfterAnInstrumentalIntro) {
    struct Case {
        double voiceAt;
        double bpm;
        double cueIn;
    };
    // The entries fall on and between beats: 9.0 s is beat 18 at 120 BPM, 12.25 s is beat 24.5 and
    // the 128 BPM case beat 37.5. In the last case the expected answer stays 15.6 and not 12.4,
    // though cue-in is 3.2.
    for (const Case& c :
         {Case{12.25, 120, 0}, Case{9.0, 120, 0}, Case{37.5 * 60 / 128, 128, 0}, Case{15.6, 100, 3.2}}) {
        SCOPED_TRACE(c.voiceAt);
        const TestAudio audio = song(backing(45, c.bpm), sungVowels(45 - c.voiceAt), c.voiceAt);
        MemorySource source = audio.source();
        // The window only has to enclose the entry; suggest then narrows it to a time. It gets the
        // same source, already read from, so it must not count on starting at frame 0.
        const std::optional<OnsetFinder::TimeRange> window = VocalClassifier::firstVocal(source, c.cueIn, 45);
        ASSERT_TRUE(window);
        EXPECT_LE(window->lower, c.voiceAt);
        EXPECT_GE(window->upper, c.voiceAt);
        const std::optional<double> intro = IntroDetector::suggest(source, c.cueIn, 45, std::nullopt);
        ASSERT_TRUE(intro);
        EXPECT_NEAR(*intro, c.voiceAt, 0.3);
    }
}

TEST(IntroDetector, espeakSpeechAfterAnInstrumentalIntro) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Made once and reused at each position. A missing tool fails the test rather than skipping
    // it.
    const std::optional<std::vector<float>> voice = speech(folder.path());
    ASSERT_TRUE(voice) << "espeak-ng or ffmpeg failed";
    for (double voiceAt : {14.0, 9.0, 11.0, 20.75}) {
        const TestAudio audio = song(backing(40, 120), *voice, voiceAt);
        MemorySource source = audio.source();
        const std::optional<double> intro = IntroDetector::suggest(source, 0, 40, 120.0);
        ASSERT_TRUE(intro);
        EXPECT_NEAR(*intro, voiceAt, 0.3);
    }
}

namespace {

// Low and middle tones only, then a voice-band tone (1.5–3 kHz) from `rise` on.
TestAudio bandRise(double seconds, double rise, double start = 0) {
    // A rise beyond the length never sounds, and a rise of 0 has the voice band present from the
    // first frame; the tests use both as cases without an intro.
    TestAudio audio{rate, {std::vector<float>(size_t(seconds * rate))}};
    std::vector<float>& out = audio.channels[0];
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        double sample = 0;
        if (t >= start) sample = 0.3 * std::sin(twoPi * 110 * t) + 0.1 * std::sin(twoPi * 330 * t);
        if (t >= rise) sample += 0.15 * (std::sin(twoPi * 1800 * t) + std::sin(twoPi * 2500 * t));
        out[i] = float(sample);
    }
    return audio;
}

std::optional<double> band(const TestAudio& audio, double cueIn, double end, std::optional<double> bpm = {}) {
    // Each call gets a fresh source, so no reading position carries over between calls.
    MemorySource source = audio.source();
    return IntroDetector::bandSuggest(source, cueIn, end, bpm);
}

} // namespace

TEST(IntroDetector, vocalWayBeatSnapWithToleranceAndRoundingDown) {
    struct Case {
        double onset;
        double cueIn;
        std::optional<double> bpm;
        double intro;
    };
    // At 120 BPM beats are 0.5 s apart: 10.04 and 9.96 lie 0.04 from 10.0 and snap to it, while
    // 10.1 is too far off and stays. Without a tempo the onset is rounded down to a tenth, 12.37
    // to 12.3. A tempo of 40 BPM has a beat at 10.5 too, yet 10.46 must give 10.4 as if there were
    // none. From a cue-in of 0.3 the nearest beats are 10.3 and 10.8, so 10.53 is just rounded
    // down.
    for (const Case& c :
         {Case{10.04, 0, 120.0, 10.0}, Case{10.1, 0, 120.0, 10.1}, Case{9.96, 0, 120.0, 10.0},
          Case{12.37, 0, std::nullopt, 12.3}, Case{10.46, 0, 120.0, 10.5}, Case{10.46, 0, 40.0, 10.4},
          Case{10.46, 0, std::nullopt, 10.4}, Case{10.53, 0.3, 120.0, 10.5}}) {
        SCOPED_TRACE(testing::Message() << c.onset << " " << c.cueIn << " " << c.bpm.value_or(0));
        EXPECT_DOUBLE_EQ(IntroDetector::snapVocalOnset(c.onset, c.cueIn, c.bpm), c.intro);
    }
}

TEST(IntroDetector, bandFallbackFindsTheLastingRiseOfTheVoiceBand) {
    const TestAudio audio = bandRise(40, 20);
    const std::optional<double> found = band(audio, 0, 40);
    ASSERT_TRUE(found);
    EXPECT_NEAR(*found, 20, 0.6);
    // The fallback answers in whole tenths of a second.
    EXPECT_DOUBLE_EQ(std::round(*found * 10) / 10, *found);
    // Without a voice the vocal way finds nothing and the suggestion is the fallback's.
    MemorySource source = audio.source();
    EXPECT_EQ(IntroDetector::suggest(source, 0, 40, std::nullopt), found);

    // Snapped to the beat from cue-in, without tolerance.
    const std::optional<double> snapped = band(audio, 0, 40, 120.0);
    ASSERT_TRUE(snapped);
    // Multiples of 0.5 are exact in binary, so the remainder can be compared with zero.
    EXPECT_DOUBLE_EQ(std::fmod(*snapped, 0.5), 0.0);
    // Half a beat is the furthest the nearest beat can lie from the unsnapped time.
    EXPECT_NEAR(*snapped, *found, 0.25);
}

TEST(IntroDetector, bandFallbackLooksAtSeventySecondsFromCueIn) {
    EXPECT_FALSE(band(bandRise(100, 80), 2, 100)) << "2 s to 72 s only";
    EXPECT_TRUE(band(bandRise(100, 50), 2, 100));
    // A negative cue-in counts as 0.
    const TestAudio audio = bandRise(40, 20);
    // Two empty results would be equal as well, but the test above finds the rise in this same
    // signal.
    EXPECT_EQ(band(audio, -5, 40), band(audio, 0, 40));
    EXPECT_FALSE(band(audio, 0, 8)) << "8 s is too short";
    EXPECT_FALSE(band(audio, 20, 10)) << "end before cue-in";
    EXPECT_FALSE(band(bandRise(40, 0), 0, 40)) << "the voice band is there from the start";
    EXPECT_FALSE(band(bandRise(40, 100), 0, 40)) << "no rise";
    // Sound starts late: the baseline is taken from where it starts.
    EXPECT_NEAR(band(bandRise(40, 20, 6), 0, 40).value_or(0), 20, 0.6);
}

TEST(IntroDetector, aVoiceFromTheStartGivesNoIntro) {
    const TestAudio audio = song(backing(30, 120), sungVowels(30), 0.2);
    MemorySource source = audio.source();
    // The fallback must not step in here with a later time: the result has to stay empty.
    EXPECT_FALSE(IntroDetector::suggest(source, 0, 30, 120.0));
}

TEST(IntroDetector, fallbackFiltersAreTheButterworthPairAtTheirCorners) {
    // Evaluates the transfer function on the unit circle. The coefficients are b0, b1, b2, a1, a2,
    // scaled so that a0 is 1, with a1 and a2 added in the denominator.
    const auto gainAt = [](const BiquadCoefficients& c, double frequency) {
        const double w = twoPi * frequency / rate;
        const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2 * w);
        return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
    };
    // A Butterworth filter passes 1/√2, about 0.70711, at its corner. The gain must be 1 at the
    // far end of the pass band: 24 kHz, half the rate, for the high pass and 0 Hz for the low
    // pass.
    EXPECT_NEAR(gainAt(IntroDetector::highPass(1000, rate), 1000), 0.70711, 1e-4);
    EXPECT_NEAR(gainAt(IntroDetector::highPass(1000, rate), 24000), 1.0, 1e-9);
    EXPECT_NEAR(gainAt(IntroDetector::lowPass(3500, rate), 3500), 0.70711, 1e-4);
    EXPECT_NEAR(gainAt(IntroDetector::lowPass(3500, rate), 0), 1.0, 1e-9);
}

TEST(IntroDetector, readsTheFileThroughItsUrl) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("song.wav"));
    ASSERT_TRUE(writeWav(path, song(backing(30, 120), sungVowels(18), 12.0)));
    // Must outlive both suggest calls, as they open their URL through it. The second names a file
    // that does not exist, so the opener gives no source and there is no suggestion.
    WavOpener opener;
    const std::optional<double> intro = IntroDetector::suggest(QUrl::fromLocalFile(path), 0, 30, 120.0);
    ASSERT_TRUE(intro);
    EXPECT_NEAR(*intro, 12.0, 0.3);
    EXPECT_FALSE(
        IntroDetector::suggest(QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.wav"))), 0, 30, {}));
}

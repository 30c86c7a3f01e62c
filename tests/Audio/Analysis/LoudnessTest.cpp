/*
 * Measures synthetic sines with Loudness and compares the loudness, peak and gain with values
 * worked out by hand or taken from ffmpeg. The plain measurements read from memory, while the URL
 * and async ones go through an opener installed for the test, which also shows how often a file
 * was opened. Gains depend on two stored settings that outlive a test, so a test that checks a
 * gain or a default first removes or overwrites both keys. The async tests build on earlier steps:
 * a result is cached, then reused, then made stale by a new file.
 */
#include "Audio/Analysis/Loudness.h"

#include "AnalysisTestSupport.h"
#include "Core/Settings.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Rate and channel count come from the first part, so the second must have the same rate and at
// least as many channels.
TestAudio concatenated(const TestAudio& first, const TestAudio& second) {
    TestAudio audio = first;
    for (size_t c = 0; c < audio.channels.size(); ++c)
        audio.channels[c].insert(audio.channels[c].end(), second.channels[c].begin(),
                                 second.channels[c].end());
    return audio;
}

// A new source is made for every call, so one measurement cannot leave a read position behind for
// the next.
std::optional<Loudness::Result> measured(const TestAudio& audio, double from, double to) {
    MemorySource source = audio.source();
    return Loudness::measure(source, from, to);
}

// ffmpeg's own BS.1770 figure for a file: the "I:" line of the ebur128 filter's summary.
std::optional<double> ffmpegIntegrated(const QString& path) {
    const std::optional<QString> output = runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostats"), QStringLiteral("-i"), path, QStringLiteral("-af"),
         QStringLiteral("ebur128"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!output) return std::nullopt;
    const QRegularExpression line(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    QRegularExpressionMatch match;
    // The filter also logs a running "I:" value while it works, so the last match is the one that
    // covers the whole file.
    for (QRegularExpressionMatchIterator it = line.globalMatch(*output); it.hasNext();) match = it.next();
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
}

} // namespace

TEST(Loudness, kWeightingAt48kHzIsTheStandardsFilter) {
    // The coefficients BS.1770 lists for 48 kHz.
    const std::array<double, 10> expected = {
        1.53512485958697,  -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585, 1, -2, 1,
        -1.99004745483398, 0.99007225036621};
    // Two biquads in a row, the high shelf and then the high-pass, each as b0, b1, b2, a1, a2 with
    // a0 already scaled to 1 and left out.
    const std::array<double, 10> actual = Loudness::kWeighting(48000);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
}

TEST(Loudness, sinesMeasureAsTheStandardGivesWithEveryChannelAtWeightOne) {
    struct Case {
        const char* name;
        double amplitude;
        int channels;
        double lufs;
        double peakDB;
    };
    // Channels add with weight 1.0: two channels +3 dB over one, six +7.8 dB. A default
    // channel map would count a fourth and fifth channel 1.5 dB higher and drop a sixth.
    for (const Case& c :
         {Case{"mono full scale", 1.0, 1, -3.01, 0.0}, Case{"stereo full scale", 1.0, 2, 0.0, 0.0},
          Case{"stereo half", 0.5, 2, -6.02, -6.02}, Case{"six channels", 0.5, 6, -1.25, -6.02}}) {
        SCOPED_TRACE(c.name);
        const std::optional<Loudness::Result> result =
            measured(sine(1000, c.amplitude, 10, c.channels), 0, 10);
        ASSERT_TRUE(result);
        EXPECT_NEAR(result->lufs, c.lufs, 0.03);
        // The peak is the largest sample of one channel, not a sum: six channels at 0.5 still give
        // −6.02 dB.
        EXPECT_NEAR(result->peakDB, c.peakDB, 0.01);
    }
}

TEST(Loudness, halfScaleStereoSineAgreesWithFfmpegAndGivesItsGain) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sine.wav"));
    ASSERT_TRUE(writeWav(path, sine(1000, 0.5, 20, 2)));
    // Must exist before the call below, which gets only a URL and needs an opener to turn it into
    // audio.
    WavOpener opener;
    const std::optional<Loudness::Result> result = Loudness::measure(QUrl::fromLocalFile(path), 0, 20);
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->lufs, -6.0, 0.1);
    const std::optional<double> reference = ffmpegIntegrated(path);
    ASSERT_TRUE(reference) << "ffmpeg gave no integrated loudness";
    EXPECT_NEAR(result->lufs, *reference, 0.1);

    // Without these keys the defaults apply, a target of −10 with clipping prevention on, whatever
    // earlier tests stored.
    Settings::remove(QString::fromLatin1(Loudness::targetKey));
    Settings::remove(QString::fromLatin1(Loudness::preventClippingKey));
    // Target −10: 3.98 dB down; the peak then lies far below −1 dBFS.
    EXPECT_DOUBLE_EQ(Loudness::normalizationGain(*result), -4.0);
}

TEST(Loudness, stretchesTooShortSilentOrBadGiveNoResult) {
    const TestAudio audio = sine(1000, 0.5, 5, 2);
    EXPECT_FALSE(measured(audio, 1.0, 1.4)) << "0.4 s is one block, not more";
    // The extra 50 ms is less than another 100 ms hop, so the rule is a length above 0.4 s and not
    // a second full block.
    EXPECT_TRUE(measured(audio, 1.0, 1.45));
    EXPECT_FALSE(measured(audio, 3.0, 1.0)) << "end before start";
    EXPECT_FALSE(measured(audio, 4.8, 10.0)) << "the file ends 0.2 s after the start";
    EXPECT_FALSE(measured(silence(5, 2), 0, 5)) << "silence fails the absolute gate";
    // NaN compares false with every number, so a plain check for an end before the start would let
    // it through.
    EXPECT_FALSE(measured(audio, std::nan(""), 5));
    EXPECT_FALSE(measured(audio, 0, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(measured(TestAudio{48000, {}}, 0, 5)) << "no channels";
    EXPECT_FALSE(Loudness::measure(QUrl::fromLocalFile(QStringLiteral("/nonexistent/file.wav")), 0, 5));

    // A read error after 0.35 s leaves fewer than four whole 100 ms hops.
    MemorySource failing = audio.source();
    // About 16800 frames, or three and a half hops of 4800; a 0.4 s block needs four.
    failing.failAt = qint64(0.35 * 48000);
    EXPECT_FALSE(Loudness::measure(failing, 0, 5));
}

TEST(Loudness, measuresOnlyTheStretchAndWhatWasReadBeforeAReadError) {
    const TestAudio audio = concatenated(sine(1000, 0.5, 3, 2), sine(1000, 1.0, 3, 2));
    // Reading from the file's start instead would mix both halves: a mean power of (0.25 + 1) / 2
    // is about −2 dB, well outside the tolerance.
    const std::optional<Loudness::Result> loud = measured(audio, 3.0, 6.0);
    ASSERT_TRUE(loud);
    EXPECT_NEAR(loud->lufs, 0.0, 0.1);
    const std::optional<Loudness::Result> soft = measured(audio, 0.0, 3.0);
    ASSERT_TRUE(soft);
    EXPECT_NEAR(soft->lufs, -6.02, 0.1);
    EXPECT_NEAR(soft->peakDB, -6.02, 0.01) << "the louder part after the stretch is not read";

    MemorySource failing = audio.source();
    // The error falls exactly where the loud half begins, so the partial result must equal that of
    // the soft stretch, in loudness and in peak.
    failing.failAt = 3 * 48000;
    const std::optional<Loudness::Result> partial = Loudness::measure(failing, 0, 6);
    ASSERT_TRUE(partial);
    EXPECT_NEAR(partial->lufs, -6.02, 0.1);
    EXPECT_NEAR(partial->peakDB, -6.02, 0.01);
}

TEST(Loudness, cancelledMeasurementGivesNothing) {
    MemorySource source = sine(1000, 0.5, 10, 2).source();
    int asked = 0;
    // The first two answers are false and the third is true. A count of exactly three shows that
    // the measurement stops at the first true and does not ask again.
    EXPECT_FALSE(Loudness::measure(source, 0, 10, [&] { return ++asked > 2; }));
    EXPECT_EQ(asked, 3);
}

TEST(Loudness, normalizationGainFollowsTargetClippingAndLimits) {
    struct Case {
        double lufs;
        double peakDB;
        bool prevent;
        double gain;
    };
    Settings::setNumber(QString::fromLatin1(Loudness::targetKey), -10);
    // The gain is target minus loudness, held within −24 and 12 and rounded to tenths with halves
    // away from zero: −10 + 12.25 = 2.25 becomes 2.3. With prevention on, the peak may rise only
    // to −1 dBFS, so −4 allows 3 dB where the target asks for 8. That limit does not lift a gain
    // that is already lower, and a loudness of NaN ends at the lower limit.
    for (const Case& c : {Case{-18, -4, false, 8.0}, Case{-18, -4, true, 3.0}, Case{-50, -30, false, 12.0},
                          Case{-50, -30, true, 12.0}, Case{20, -1, false, -24.0}, Case{20, -1, true, -24.0},
                          Case{-12.34, -20, false, 2.3}, Case{-12.25, -20, false, 2.3},
                          Case{-7.75, -20, false, -2.3}, Case{std::nan(""), -20, false, -24.0}}) {
        SCOPED_TRACE(testing::Message() << c.lufs << " " << c.peakDB << " " << c.prevent);
        Settings::setFlag(QString::fromLatin1(Loudness::preventClippingKey), c.prevent);
        EXPECT_DOUBLE_EQ(Loudness::normalizationGain({c.lufs, c.peakDB}), c.gain);
    }
}

TEST(Loudness, settingsOfTheWrongTypeCountAsAbsent) {
    // Text under either key must not be converted: the getters fall back to −10 and true.
    Settings::setText(QString::fromLatin1(Loudness::targetKey), QStringLiteral("luid"));
    Settings::setText(QString::fromLatin1(Loudness::preventClippingKey), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Loudness::target(), -10);
    EXPECT_TRUE(Loudness::preventClipping());
    // Both values differ from the defaults, so reading them back shows that the stored ones are
    // used.
    Settings::setNumber(QString::fromLatin1(Loudness::targetKey), -14);
    Settings::setFlag(QString::fromLatin1(Loudness::preventClippingKey), false);
    EXPECT_DOUBLE_EQ(Loudness::target(), -14);
    EXPECT_FALSE(Loudness::preventClipping());
    // Saved settings are found by these exact names, so renaming a key would lose what users have
    // stored.
    EXPECT_STREQ(Loudness::targetKey, "lufsTarget");
    EXPECT_STREQ(Loudness::preventClippingKey, "lufsPreventClipping");
}

TEST(Loudness, cacheKeyIsPathAndWholeMilliseconds) {
    EXPECT_EQ(Loudness::cacheKey(QStringLiteral("/a/b.wav"), 1.5, 200),
              QStringLiteral("/a/b.wav|1500|200000"));
    // Milliseconds are cut off, not rounded: 1.9999 s gives 1999.
    EXPECT_EQ(Loudness::cacheKey(QStringLiteral("/a/b.wav"), 0, 1.9999), QStringLiteral("/a/b.wav|0|1999"));
    EXPECT_EQ(Loudness::cacheKey(QStringLiteral("/a|b.wav"), 0.0004, 12.0),
              QStringLiteral("/a|b.wav|0|12000"));
}

TEST(Loudness, asyncMeasurementIsCachedUntilTheFileIsReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("track.wav"));
    const QUrl url = QUrl::fromLocalFile(path);
    WavOpener opener;
    // The count is shared by all openers, so it must start from zero for the exact numbers below.
    WavOpener::reset();

    // Failures are not remembered: once the file exists it is measured.
    EXPECT_FALSE(Loudness::measureAsync(url, 0, 3).result());
    ASSERT_TRUE(writeWav(path, sine(1000, 0.5, 3, 2)));
    const std::optional<Loudness::Result> first = Loudness::measureAsync(url, 0, 3).result();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->lufs, -6.02, 0.1);
    // Two measurements have run but only one open is counted: the missing file added none.
    EXPECT_EQ(WavOpener::opened(), 1);

    // The same stretch in whole milliseconds: from the cache, the file not opened again.
    EXPECT_EQ(Loudness::measureAsync(url, 0.0004, 3.0009).result(), first);
    EXPECT_EQ(WavOpener::opened(), 1);
    // Another stretch is another measurement.
    ASSERT_TRUE(Loudness::measureAsync(url, 0, 2).result());
    EXPECT_EQ(WavOpener::opened(), 2);

    // A new file under the same name (other size) is measured again.
    QThread::msleep(20);
    // Four seconds instead of three change the size, and the pause before lets the modification
    // time move on. Full scale measures 0 LUFS, so a stale cached −6.02 could not pass.
    ASSERT_TRUE(writeWav(path, sine(1000, 1.0, 4, 2)));
    const std::optional<Loudness::Result> replaced = Loudness::measureAsync(url, 0, 3).result();
    ASSERT_TRUE(replaced);
    EXPECT_NEAR(replaced->lufs, 0.0, 0.1);
    EXPECT_EQ(WavOpener::opened(), 3);
}

TEST(Loudness, aCancelledAsyncMeasurementIsNotKept) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("track.wav"));
    ASSERT_TRUE(writeWav(path, sine(1000, 0.5, 3, 2)));
    QSemaphore gate;
    std::atomic<int> opens{0};
    // The semaphore starts empty, so an open waits here until the test releases it, and the
    // measurement cannot finish before it is cancelled.
    AudioFrameSource::setOpener([&](const QUrl& url) -> std::unique_ptr<AudioFrameSource> {
        ++opens;
        gate.acquire();
        std::optional<TestAudio> audio = readWav(url.toLocalFile());
        return audio ? std::make_unique<MemorySource>(audio->source()) : nullptr;
    });
    const QUrl url = QUrl::fromLocalFile(path);
    QFuture<std::optional<Loudness::Result>> cancelled = Loudness::measureAsync(url, 0, 3);
    cancelled.cancel();
    gate.release();
    cancelled.waitForFinished();

    // Released in advance, because result() blocks this thread while the second open waits for its
    // permit.
    gate.release();
    EXPECT_TRUE(Loudness::measureAsync(url, 0, 3).result());
    EXPECT_EQ(opens, 2) << "the cancelled measurement left nothing in the cache";
    // The opener refers to the local semaphore and counter, so it has to go before they do.
    AudioFrameSource::setOpener({});
}

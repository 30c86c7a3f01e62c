/*
 * Checks how audio is reduced to a row of peaks, how peaks are looked up by time, and how finished
 * waveforms are cached per file. The building tests place single samples or steady sines so that
 * the content of a bucket can be computed exactly. The cache tests share one cache for the whole
 * process, so they use paths of their own and compare ids and open counts to tell a cached
 * waveform from a rebuilt one.
 */
#include "Audio/Analysis/WaveformCache.h"
#include "Audio/Analysis/WaveformData.h"

#include "AnalysisTestSupport.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

TEST(WaveformData, bucketCountFollowsTheLengthWithinItsLimits) {
    // One bucket per 10 ms, cut to a whole number and kept within 2000 and 60000: 20.015 s gives
    // 2001.5 and so 2001, while 600.5 s would give 60050 and stops at 60000.
    const std::pair<double, int> cases[] = {{0.01, 2000}, {12, 2000},   {20, 2000},    {20.015, 2001},
                                            {100, 10000}, {600, 60000}, {7200, 60000}, {600.5, 60000}};
    for (const auto& [duration, buckets] : cases)
        EXPECT_EQ(WaveformData::bucketCount(duration), buckets) << duration;
}

TEST(WaveformData, eachBucketHoldsTheLargestSampleOfAnyChannel) {
    // 12 s at 1000 Hz and seven frames more: 2000 buckets of about 6 frames, the last
    // one taking the rest.
    TestAudio audio = silence(12.007, 2, 1000);
    audio.channels[0][0] = 0.25f;
    audio.channels[1][600] = -0.7f; // bucket 100 covers 600.35 … 606.35: frames 601 to 606
    audio.channels[1][601] = -0.6f;
    // Same bucket as the −0.6 before it, which wins by magnitude although it sits in the other
    // channel. If this frame slipped into bucket 101, that one would show 0.5 instead of 0.125.
    audio.channels[0][606] = 0.5f;
    audio.channels[0][607] = 0.125f; // bucket 101
    audio.channels[1][12006] = 1.5f; // float files may go above full scale
    MemorySource source = audio.source();
    const std::optional<WaveformData> data = WaveformData::build(source);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->peaks.size(), 2000);
    EXPECT_DOUBLE_EQ(data->duration, 12.007);
    EXPECT_FLOAT_EQ(data->peaks[0], 0.25f);
    EXPECT_FLOAT_EQ(data->peaks[99], 0.7f);
    EXPECT_FLOAT_EQ(data->peaks[100], 0.6f);
    EXPECT_FLOAT_EQ(data->peaks[101], 0.125f);
    EXPECT_FLOAT_EQ(data->peaks[1999], 1.5f);
    float others = 0;
    // Only the buckets written to above may hold anything, so a sample counted in a neighbouring
    // bucket as well would show here.
    for (int k = 1; k < 1999; ++k)
        if (k < 99 || k > 101) others = std::max(others, data->peaks[k]);
    EXPECT_EQ(others, 0.0f);
}

TEST(WaveformData, aReadErrorHalfWayKeepsWhatWasRead) {
    // A 10 ms bucket holds half a period of 50 Hz, so every bucket that was fully read contains a
    // crest of 0.5.
    MemorySource source = sine(50, 0.5, 30, 1).source();
    source.failAt = 15 * 48000;
    const std::optional<WaveformData> data = WaveformData::build(source);
    ASSERT_TRUE(data);
    // The bucket count follows the length of the source, 30 s, and not the 15 s that were read;
    // the buckets after the error stay at zero.
    ASSERT_EQ(data->peaks.size(), 3000);
    EXPECT_NEAR(data->peaks[0], 0.5f, 0.01);
    EXPECT_NEAR(data->peaks[1499], 0.5f, 0.01);
    EXPECT_EQ(data->peaks[1500], 0.0f);
    EXPECT_EQ(data->peaks[2999], 0.0f);
}

TEST(WaveformData, nothingWithoutFramesRateOrWhenCancelled) {
    MemorySource empty = silence(0, 2).source();
    EXPECT_FALSE(WaveformData::build(empty));
    // 100 frames but a rate of 0, from which no duration can be computed.
    MemorySource noRate(std::vector<float>(100), 1, 0);
    EXPECT_FALSE(WaveformData::build(noRate));
    MemorySource source = sine(50, 0.5, 10, 1).source();
    EXPECT_FALSE(WaveformData::build(source, [] { return true; }));
}

TEST(WaveformData, peakOfARangeAndItsEdges) {
    WaveformData data;
    data.duration = 20; // 100 buckets per second
    data.peaks = QList<float>(2000, 0.0f);
    data.peaks[500] = 0.5f;  // 5.00 … 5.01 s
    data.peaks[1000] = 0.8f; // 10.00 … 10.01 s
    data.peaks[1999] = 0.3f;
    EXPECT_FLOAT_EQ(data.peak(5, 5), 0.5f) << "the one bucket containing 5 s";
    EXPECT_FLOAT_EQ(data.peak(4, 11), 0.8f);
    EXPECT_FLOAT_EQ(data.peak(25, 30), 0.3f) << "past the end: the last bucket";
    EXPECT_FLOAT_EQ(data.peak(5, 2), 0.5f) << "ending before it starts: the start bucket alone";
    // A negative start counts as the first bucket, which is silent here.
    EXPECT_FLOAT_EQ(data.peak(-3, 0.001), 0.0f);
    EXPECT_FLOAT_EQ(WaveformData().peak(0, 10), 0.0f);

    // The copy keeps the id, and comparison looks at nothing else.
    WaveformData other = data;
    other.peaks[0] = 1;
    EXPECT_EQ(other, data) << "equal by identity, whatever the peaks";
    other.id = QUuid::createUuid();
    EXPECT_NE(other, data);
}

TEST(WaveformCache, buildsOnceAndAgainOnlyForAReplacedFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("track.wav"));
    const QUrl url = QUrl::fromLocalFile(path);
    WavOpener opener;
    WavOpener::reset();

    // An unreadable file gives nothing and is not remembered.
    EXPECT_FALSE(WaveformCache::shared().waveform(url).result());
    ASSERT_TRUE(writeWav(path, sine(100, 0.5, 3, 2)));
    const std::optional<WaveformData> first = WaveformCache::shared().waveform(url).result();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->peak(0, 3), 0.5f, 0.01);
    const std::optional<WaveformData> again = WaveformCache::shared().waveform(url).result();
    ASSERT_TRUE(again);
    // A rebuilt waveform would have another id, so equal ids mean that the cached one came back.
    EXPECT_EQ(again->id, first->id);
    EXPECT_EQ(WavOpener::opened(), 1);

    // Lets the modification time move on; the new length changes the size as well.
    QThread::msleep(20);
    ASSERT_TRUE(writeWav(path, sine(100, 0.9, 4, 2)));
    const std::optional<WaveformData> replaced = WaveformCache::shared().waveform(url).result();
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->id, first->id);
    EXPECT_NEAR(replaced->peak(0, 4), 0.9f, 0.01);
    EXPECT_DOUBLE_EQ(replaced->duration, 4);
}

namespace {

// Opens every URL as the same sine, each open waiting until the test lets it go on.
class GatedOpener {
public:
    // The opener holds a pointer to this object, so the object must outlive every build started
    // through it. An open is counted before it waits, so a blocked one is already included.
    GatedOpener() {
        AudioFrameSource::setOpener([this](const QUrl&) -> std::unique_ptr<AudioFrameSource> {
            ++opens;
            gate.acquire();
            return std::make_unique<MemorySource>(sine(100, 0.5, 30, 1).source());
        });
    }
    ~GatedOpener() { AudioFrameSource::setOpener({}); }
    QSemaphore gate;
    // Atomic because the opener may run on a worker thread while the test reads the count.
    std::atomic<int> opens{0};
};

} // namespace

TEST(WaveformCache, aCancelledBuildIsNotKept) {
    GatedOpener opener;
    // The file need not exist, because the gated opener ignores the URL.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/cancelled.wav"));
    QFuture<std::optional<WaveformData>> cancelled = WaveformCache::shared().waveform(url);
    cancelled.cancel();
    // Released only after the cancel, so the build cannot have finished before it.
    opener.gate.release();
    cancelled.waitForFinished();
    EXPECT_EQ(opener.opens, 1);

    // The permit must be there before result() blocks this thread, or the second build would wait
    // for ever.
    opener.gate.release();
    const std::optional<WaveformData> built = WaveformCache::shared().waveform(url).result();
    ASSERT_TRUE(built);
    EXPECT_EQ(opener.opens, 2) << "the cancelled build left nothing in the cache";
    // No permit is left, so a third open would hang here; returning at all shows that the cache
    // answered.
    EXPECT_EQ(WaveformCache::shared().waveform(url).result()->id, built->id);
    EXPECT_EQ(opener.opens, 2);
}

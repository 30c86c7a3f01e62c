// File segments streaming from disk through a player, rendered offline.
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/CompletionThread.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"

#include "EngineTestFiles.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr int rate = 44100;

struct Channels {
    std::vector<float> left, right;
};

// One player straight into the engine output at the file's rate.
struct FileGraph {
    AudioEngine engine;
    std::shared_ptr<PlayerNode> player = std::make_shared<PlayerNode>();
    explicit FileGraph(double sampleRate = rate) {
        player->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        EXPECT_FALSE(engine.enableManualRenderingMode({sampleRate, 2}, maximumRenderFrames));
        EXPECT_FALSE(engine.connect(*player, engine.outputNode(), 0, AudioFormat{sampleRate, 2}));
        EXPECT_FALSE(engine.start());
    }
    void render(uint32_t frames, Channels& into) {
        std::vector<float> l(frames, 99.0f), r(frames, 99.0f);
        AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), frames);
        ASSERT_EQ(engine.renderOffline(frames, list), RenderStatus::success);
        into.left.insert(into.left.end(), l.begin(), l.end());
        into.right.insert(into.right.end(), r.begin(), r.end());
    }
    // At a pace the reader keeps ahead of, as it does on a device (it decodes far
    // faster than real time; an eighth of a period's time is plenty).
    void renderPaced(uint32_t frames, Channels& into) {
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(frames * 1e6 / rate / 8)));
        render(frames, into);
    }
};

std::shared_ptr<AudioFileDecoder> openFile(const QString& path) {
    auto opened = AudioFileDecoder::open(path.toStdString());
    EXPECT_TRUE(opened.decoder) << opened.error;
    return std::shared_ptr<AudioFileDecoder>(std::move(opened.decoder));
}

Channels decodeRange(const QString& path, int64_t first, uint32_t count) {
    auto decoder = openFile(path);
    Channels result{std::vector<float>(count), std::vector<float>(count)};
    float* out[2] = {result.left.data(), result.right.data()};
    decoder->seek(first);
    EXPECT_EQ(decoder->read(out, count), count);
    return result;
}

// Frames the start held back: silence before the first sounding frame.
size_t leadingSilence(const std::vector<float>& samples) {
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0.0f) ++i;
    return i;
}

class Streaming : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        ASSERT_TRUE(makeSignalFile(folder->filePath("a.mp3"), rate, 20 * rate, {"-c:a", "libmp3lame"}));
        ASSERT_TRUE(makeSignalFile(folder->filePath("b.flac"), rate, 5 * rate, {"-c:a", "flac"}));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static QString mp3() { return folder->filePath("a.mp3"); }
    static QString flac() { return folder->filePath("b.flac"); }
    static QTemporaryDir* folder;
};
QTemporaryDir* Streaming::folder = nullptr;

} // namespace

// Two segments back to back come out frame for frame as the decoder reads them,
// and each completes in the render that emits its last frame.
TEST_F(Streaming, SegmentsPlayFrameExactAndCompleteWithTheirLastFrame) {
    FileGraph graph;
    std::atomic<int> completed{0};
    graph.player->scheduleSegment(openFile(mp3()), 66150, 10000, [&] { completed.fetch_add(1); });
    graph.player->scheduleSegment(openFile(flac()), 1000, 3000, [&] { completed.fetch_add(1); });
    graph.player->play();

    Channels out;
    int completedAt[2] = {-1, -1};
    for (int block = 0; block < 200 && completed.load() < 2; ++block) {
        graph.renderPaced(256, out);
        CompletionThread::drain();
        for (int k = 0; k < 2; ++k)
            if (completedAt[k] < 0 && completed.load() > k) completedAt[k] = int(out.left.size());
    }
    const size_t held = leadingSilence(out.left);
    EXPECT_EQ(graph.player->underruns().frames, 0u);
    const Channels a = decodeRange(mp3(), 66150, 10000);
    const Channels b = decodeRange(flac(), 1000, 3000);
    ASSERT_GE(out.left.size(), held + 13000);
    for (uint32_t i = 0; i < 10000; ++i) {
        ASSERT_EQ(out.left[held + i], a.left[i]) << i;
        ASSERT_EQ(out.right[held + i], a.right[i]) << i;
    }
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(out.left[held + 10000 + i], b.left[i]) << i;
    // Completion in the render that holds the segment's last frame: the end of
    // that render is less than one block past it.
    EXPECT_GE(completedAt[0], int(held + 10000));
    EXPECT_LT(completedAt[0], int(held + 10000 + 256));
    EXPECT_GE(completedAt[1], int(held + 13000));
    EXPECT_LT(completedAt[1], int(held + 13000 + 256));
}

// A stop while a file plays and a new segment scheduled after it: not one frame of
// the old segment comes out after the stop, the new one starts on its first frame.
TEST_F(Streaming, AStopLeavesNoStaleAudio) {
    FileGraph graph;
    auto file = openFile(mp3());
    graph.player->scheduleSegment(file, 0, 200000);
    graph.player->play();
    Channels before;
    for (int i = 0; i < 20; ++i) graph.renderPaced(512, before);
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the ring is full of the old segment

    for (int round = 0; round < 5; ++round) {
        const int64_t first = 300000 + round * 77777;
        graph.player->stop();
        graph.player->scheduleSegment(file, first, 4000);
        graph.player->play();
        Channels after;
        for (int i = 0; i < 40; ++i) graph.renderPaced(512, after);
        const size_t held = leadingSilence(after.left);
        const Channels expected = decodeRange(mp3(), first, 4000);
        ASSERT_LE(held + 4000, after.left.size());
        for (uint32_t i = 0; i < 4000; ++i) ASSERT_EQ(after.left[held + i], expected.left[i]) << round << ":" << i;
        for (size_t i = held + 4000; i < after.left.size(); ++i) ASSERT_EQ(after.left[i], 0.0f);
    }
}

// Rendering far faster than the reader decodes makes the ring run dry: the missing
// frames are silence and counted, and every frame that does sound is the file
// frame due at that moment, never a late one.
TEST_F(Streaming, ARunDryGivesSilenceAndCatchesUpOnTheExactFrame) {
    FileGraph graph;
    const int64_t first = 12345;
    const uint32_t count = 10 * rate;
    graph.player->scheduleSegment(openFile(mp3()), first, count);
    // The ring fills before the start, so the start does not wait and the first
    // rendered frame is the segment's first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    graph.player->play();
    Channels out;
    for (int i = 0; i < 10; ++i) graph.renderPaced(4096, out);
    {
        // The disk stalls for longer than the ring lasts.
        FileReaderPool::setStalled(true);
        struct Resume {
            ~Resume() { FileReaderPool::setStalled(false); }
        } resume;
        for (int i = 0; i < 40; ++i) graph.render(4096, out);
    }
    for (int i = 0; i < 100; ++i) graph.renderPaced(4096, out);
    const auto underruns = graph.player->underruns();
    // At least what the ring could not hold (less a fill that was under way when the
    // stall began).
    ASSERT_GT(underruns.frames, 40u * 4096 - 2 * 48000 - 16 * StreamingFileSource::blockFrames);
    EXPECT_GT(underruns.renders, 0u);

    const Channels expected = decodeRange(mp3(), first, count);
    uint64_t silent = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const float l = out.left[i];
        if (l == 0.0f && out.right[i] == 0.0f && expected.left[i] != 0.0f) {
            ++silent;
            continue;
        }
        ASSERT_EQ(l, expected.left[i]) << "frame " << i;
    }
    EXPECT_EQ(silent, underruns.frames);
}

// Memory per player stays a few seconds of audio, however long the file.
TEST_F(Streaming, RingMemoryIsBoundedWhateverTheFileLength) {
    FileGraph graph;
    graph.player->scheduleSegment(openFile(mp3()), 0, 20 * rate);
    const size_t bytes = graph.player->streamingMemory();
    EXPECT_GT(bytes, 0u);
    EXPECT_LT(bytes, size_t(4 * 48000 * 2 * sizeof(float))); // under 4 s of stereo
}

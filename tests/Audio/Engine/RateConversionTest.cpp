// A file at its own rate through the mixer onto a bus at another rate, rendered
// offline and compared with ffmpeg's own resample of the same audio.
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/CompletionThread.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"

#include "EngineTestFiles.h"

#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr double busRate = 48000;
constexpr double fileRate = 44100;

// player (file format) → fader mixer (bus format) → engine output.
struct BusGraph {
    AudioEngine engine;
    std::shared_ptr<MixerNode> fader = std::make_shared<MixerNode>();
    std::shared_ptr<PlayerNode> player = std::make_shared<PlayerNode>();
    explicit BusGraph(AudioFormat source = {fileRate, 2}) {
        for (AudioNode* node : {static_cast<AudioNode*>(fader.get()), static_cast<AudioNode*>(player.get())})
            node->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(fader);
        engine.attach(player);
        EXPECT_FALSE(engine.enableManualRenderingMode({busRate, 2}, maximumRenderFrames));
        EXPECT_FALSE(engine.connect(*player, *fader, 0, source));
        EXPECT_FALSE(engine.connect(*fader, engine.outputNode(), 0, AudioFormat{busRate, 2}));
        EXPECT_FALSE(engine.start());
    }
    void render(uint32_t frames, std::vector<float>& left, std::vector<float>& right) {
        left.assign(frames, 99.0f);
        right.assign(frames, 99.0f);
        AudioBufferList list = AudioBufferList::stereo(left.data(), right.data(), frames);
        ASSERT_EQ(engine.renderOffline(frames, list), RenderStatus::success);
    }
};

std::shared_ptr<AudioFileDecoder> openFile(const QString& path) {
    auto opened = AudioFileDecoder::open(path.toStdString());
    EXPECT_TRUE(opened.decoder) << opened.error;
    return std::shared_ptr<AudioFileDecoder>(std::move(opened.decoder));
}

const QStringList soxrTo48k{"-af", "aresample=48000:resampler=soxr"};

int64_t residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

} // namespace

// The segment's first rendered frame is source frame 66 150 resampled, the audio
// is ffmpeg's resample of the segment, and the completion comes in the render in
// which the bus gives out the segment's last frame.
TEST(RateConversion, ASegmentAtTheFileRateSoundsResampledFromItsFirstFrame) {
    QTemporaryDir folder;
    const QString file = folder.filePath("a.flac");
    ASSERT_TRUE(makeSignalFile(file, int(fileRate), 200000, {"-c:a", "flac"}));
    const auto reference = ffmpegDecode(
        file, 2, {"-af", "atrim=start_sample=66150:end_sample=76150,asetpts=N/SR/TB,aresample=48000:resampler=soxr"});
    ASSERT_GT(reference[0].size(), 10800u);

    BusGraph graph;
    std::atomic<bool> completed{false};
    graph.player->scheduleSegment(openFile(file), 66150, 10000, [&] { completed = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // decoded ahead: the start does not wait
    graph.player->play();
    std::vector<float> left, right, all;
    int64_t completedAt = -1;
    for (int block = 0; block < 60; ++block) {
        graph.render(256, left, right);
        all.insert(all.end(), left.begin(), left.end());
        CompletionThread::drain();
        if (completedAt < 0 && completed) completedAt = int64_t(all.size());
    }
    float worst = 0;
    for (size_t i = 0; i < 10800; ++i) worst = std::max(worst, std::fabs(all[i] - reference[0][i]));
    EXPECT_LT(worst, 2e-3f);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(all[i], reference[0][i], 2e-3f) << i;
    EXPECT_GT(std::fabs(all[1]), 1e-3f); // it sounds from the start, not after the filter's delay

    // 10 000 frames at 44.1 kHz are 10 884 frames at 48 kHz.
    const int64_t lastFrame = int64_t(std::ceil(10000 * busRate / fileRate)) - 1;
    EXPECT_GT(completedAt, lastFrame - 2);
    EXPECT_LE(completedAt, lastFrame + 256 + 2);
    // What the converter reads ahead (soxr works in batches, so it varies).
    const uint32_t latency = graph.player->playerTimeAtLastRender()->latencyFrames;
    EXPECT_GT(latency, 0u);
    EXPECT_LT(latency, 2048u);
}

// Mono and stereo buffers at another rate than the chain was connected for are
// converted, never played at the wrong pitch: a 1 kHz tone stays 1 kHz.
TEST(RateConversion, ABufferAtAnotherRateIsConverted) {
    BusGraph graph({busRate, 2});
    auto tone = std::make_shared<PCMBuffer>(AudioFormat{22050, 1}, 22050);
    tone->setFrameLength(22050);
    for (uint32_t i = 0; i < 22050; ++i) tone->channelData(0)[i] = float(std::sin(2 * M_PI * 1000 * i / 22050.0));
    graph.player->scheduleBuffer(tone);
    graph.player->play();
    std::vector<float> left, right, all;
    for (int block = 0; block < 50; ++block) {
        graph.render(1024, left, right);
        all.insert(all.end(), left.begin(), left.end());
    }
    // One second of it at 48 kHz, then silence.
    size_t lastSound = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (std::fabs(all[i]) > 1e-3f) lastSound = i;
    EXPECT_NEAR(double(lastSound), 48000, 60);
    // Zero crossings upward over the middle half second: 500 of a 1 kHz tone.
    int crossings = 0;
    for (size_t i = 12001; i < 36000; ++i) crossings += all[i - 1] < 0 && all[i] >= 0;
    EXPECT_NEAR(crossings, 500, 1);
}

// A ten-minute file at 44.1 kHz streams onto a 48 kHz bus: the process grows by
// far less than the decoded file would take (230 MB), and the whole output is
// ffmpeg's resample of the file.
TEST(RateConversion, ALongFileStreamsInBoundedMemoryAndMatchesFfmpeg) {
    QTemporaryDir folder;
    const QString file = folder.filePath("long.mp3");
    const int64_t frames = int64_t(10 * 60 * fileRate);
    ASSERT_TRUE(makeSignalFile(file, int(fileRate), frames, {"-c:a", "libmp3lame", "-b:a", "128k"}));

    const int64_t before = residentKilobytes();
    BusGraph graph;
    auto decoder = openFile(file);
    ASSERT_EQ(decoder->length(), frames);
    graph.player->scheduleSegment(decoder, 0, uint32_t(frames));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    graph.player->play();

    const std::string command = "ffmpeg -hide_banner -loglevel error -i '" + file.toStdString() +
                                "' -af asetpts=N/SR/TB,aresample=48000:resampler=soxr -f f32le -";
    FILE* reference = ::popen(command.c_str(), "r");
    ASSERT_TRUE(reference);
    constexpr uint32_t block = 4096;
    std::vector<float> left, right, expected(block * 2);
    const auto outputFrames = int64_t(frames * busRate / fileRate);
    float worst = 0;
    int64_t peak = before;
    for (int64_t done = 0; done + block <= outputFrames; done += block) {
        // At a pace the reader keeps ahead of (a device's pace is far slower); a
        // run-dry would show as a difference.
        for (int wait = 0; wait < 500 && graph.player->streamedAheadFrames() < 2 * block; ++wait)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        graph.render(block, left, right);
        ASSERT_EQ(std::fread(expected.data(), sizeof(float) * 2, block, reference), block);
        for (uint32_t i = 0; i < block; ++i) {
            if (worst < 2e-3f && std::fabs(left[i] - expected[2 * i]) >= 2e-3f)
                ADD_FAILURE() << "first difference at output frame " << done + i << ": " << left[i] << " against "
                              << expected[2 * i] << " ahead " << graph.player->streamedAheadFrames() << " underruns "
                              << graph.player->underruns().frames << " failed " << graph.fader->failedInputRenders();
            worst = std::max(worst, std::fabs(left[i] - expected[2 * i]));
            worst = std::max(worst, std::fabs(right[i] - expected[2 * i + 1]));
        }
        if ((done / block) % 256 == 0) peak = std::max(peak, residentKilobytes());
    }
    ::pclose(reference);
    EXPECT_EQ(graph.player->underruns().frames, 0u);
    EXPECT_LT(worst, 2e-3f);
#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer keeps freed memory in quarantine
    EXPECT_LT(peak - before, 20 * 1024) << "kB grown while playing";
#endif
}

// Every source rate at every block size, on both bus rates: the mixer pulls the
// source in pieces it can render (a 192 kHz source under an 8192-frame block
// needs four times its maximum), and the output is ffmpeg's soxr resample.
TEST(RateConversion, EverySourceRateAtEveryBlockSizeMatchesFfmpeg) {
    QTemporaryDir folder;
    for (const int sourceRate : {8000, 22050, 44100, 88200, 96000, 176400, 192000}) {
        const QString file = folder.filePath(QString("s%1.wav").arg(sourceRate));
        const int64_t sourceFrames = sourceRate / 2 * 3; // 1.5 s
        ASSERT_TRUE(makeSignalFile(file, sourceRate, sourceFrames, {"-c:a", "pcm_f32le"}));
        const auto samples = ffmpegDecode(file, 2);
        ASSERT_EQ(int64_t(samples[0].size()), sourceFrames);
        auto source = std::make_shared<PCMBuffer>(AudioFormat{double(sourceRate), 2}, uint32_t(sourceFrames));
        source->setFrameLength(uint32_t(sourceFrames));
        for (uint32_t c = 0; c < 2; ++c) std::copy(samples[c].begin(), samples[c].end(), source->channelData(c));
        for (const int rate : {44100, 48000}) {
            const auto reference =
                ffmpegDecode(file, 2, {"-af", QString("aresample=%1:resampler=soxr").arg(rate)});
            if (rate == sourceRate) continue; // nothing to convert
            for (const uint32_t block : {64u, 256u, 1024u, 4096u, 8192u}) {
                SCOPED_TRACE(QString("%1 Hz on %2 Hz in blocks of %3").arg(sourceRate).arg(rate).arg(block).toStdString());
                AudioEngine engine;
                auto fader = std::make_shared<MixerNode>();
                auto player = std::make_shared<PlayerNode>();
                fader->setMaximumFramesToRender(maximumRenderFrames);
                player->setMaximumFramesToRender(maximumRenderFrames);
                engine.attach(fader);
                engine.attach(player);
                ASSERT_FALSE(engine.enableManualRenderingMode({double(rate), 2}, maximumRenderFrames));
                ASSERT_FALSE(engine.connect(*player, *fader, 0, AudioFormat{double(sourceRate), 2}));
                ASSERT_FALSE(engine.connect(*fader, engine.outputNode(), 0, AudioFormat{double(rate), 2}));
                ASSERT_FALSE(engine.start());
                player->scheduleBuffer(source);
                player->play();
                // All but the last few milliseconds, where the filters' tails differ.
                const size_t compared = size_t(double(sourceFrames) * rate / sourceRate) - 256;
                std::vector<float> left(block), right(block);
                float worst = 0;
                for (size_t done = 0; done < compared; done += block) {
                    AudioBufferList list = AudioBufferList::stereo(left.data(), right.data(), block);
                    ASSERT_EQ(engine.renderOffline(block, list), RenderStatus::success);
                    for (size_t i = 0; i < block && done + i < compared; ++i) {
                        if (done + i < 16) continue; // the converters' cold starts differ (at 8 kHz by up to 0.004)
                        worst = std::max(worst, std::fabs(left[i] - reference[0][done + i]));
                        worst = std::max(worst, std::fabs(right[i] - reference[1][done + i]));
                    }
                }
                EXPECT_LT(worst, 2e-3f);
                EXPECT_EQ(engine.failedInputRenders(), 0u);
                EXPECT_EQ(fader->failedInputRenders(), 0u);
            }
        }
    }
}

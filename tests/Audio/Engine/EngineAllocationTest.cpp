// The render path of the engine allocates nothing, through file streaming, rate
// conversion, ramps, run-dries and command bursts. This program replaces the
// global operator new and delete, so it is a test program of its own.
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"

#include "EngineTestFiles.h"
#include "support/AllocationCounter.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

using namespace vorn;

TEST(EngineRender, AllocatesNothingOnTheRenderThread) {
    QTemporaryDir folder;
    const QString file = folder.filePath("a.mp3");
    ASSERT_TRUE(vorn::test::makeSignalFile(file, 44100, 30 * 44100, {"-c:a", "libmp3lame"}));
    auto opened = AudioFileDecoder::open(file.toStdString());
    ASSERT_TRUE(opened.decoder) << opened.error;
    std::shared_ptr<AudioFileDecoder> decoder(std::move(opened.decoder));

    AudioEngine engine;
    auto bus = std::make_shared<MixerNode>();
    auto fader = std::make_shared<MixerNode>();
    auto gain = std::make_shared<EQNode>(0);
    auto stretch = std::make_shared<TimePitchNode>();
    auto player = std::make_shared<PlayerNode>();
    auto other = std::make_shared<PlayerNode>();
    for (AudioNode* node : {static_cast<AudioNode*>(bus.get()), static_cast<AudioNode*>(fader.get()),
                            static_cast<AudioNode*>(gain.get()), static_cast<AudioNode*>(player.get()),
                            static_cast<AudioNode*>(stretch.get()),
                            static_cast<AudioNode*>(other.get())}) {
        node->setMaximumFramesToRender(maximumRenderFrames);
    }
    for (auto node : {std::shared_ptr<AudioNode>(bus), std::shared_ptr<AudioNode>(fader),
                      std::shared_ptr<AudioNode>(gain), std::shared_ptr<AudioNode>(player),
                      std::shared_ptr<AudioNode>(stretch),
                      std::shared_ptr<AudioNode>(other)})
        engine.attach(node);
    const AudioFormat busFormat{48000, 2};
    ASSERT_FALSE(engine.enableManualRenderingMode(busFormat, maximumRenderFrames));
    ASSERT_FALSE(engine.connect(*player, *fader, 0, decoder->format()));
    ASSERT_FALSE(engine.connect(*fader, *gain, 0, busFormat));
    ASSERT_FALSE(engine.connect(*gain, *stretch, 0, busFormat));
    ASSERT_FALSE(engine.connect(*stretch, *bus, 0, busFormat));
    ASSERT_FALSE(engine.connect(*other, *bus, 1, busFormat));
    ASSERT_FALSE(engine.connect(*bus, engine.outputNode(), 0, busFormat));
    ASSERT_FALSE(engine.start());
    auto tone = std::make_shared<PCMBuffer>(busFormat, 4800);
    tone->setFrameLength(4800);
    for (int i = 0; i < 200; ++i) other->scheduleBuffer(tone, [] {});
    other->play();
    player->scheduleSegment(decoder, 1000, 20 * 44100, [] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player->play();

    std::atomic<bool> quit{false};
    std::atomic<int> renders{0};
    std::thread renderer([&] {
        std::vector<float> l(maximumRenderFrames), r(maximumRenderFrames);
        onAudioThread = true;
        for (uint32_t n = 0; !quit; ++n) {
            const uint32_t frames = (n % 7 == 0) ? 8192 : 64 + (n * 97) % 1000;
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), frames);
            engine.renderOffline(frames, list);
            renders.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        onAudioThread = false;
    });
    // Command bursts, level changes, a run-dry, stops and new segments.
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 200; ++i) player->play();
        player->setVolume(round % 2 ? 0.2f : 1.0f);
        fader->setOutputVolume(round % 3 ? 0.5f : 1.0f);
        gain->setGlobalGain(float(round % 5));
        stretch->setRate(round % 4 == 0 ? 1.0f : 0.9f + 0.05f * float(round % 5));
        stretch->setBypass(round % 10 == 9);
        if (round % 8 == 7) stretch->reset();
        if (round == 10) FileReaderPool::setStalled(true);
        if (round == 22) FileReaderPool::setStalled(false);
        if (round % 8 == 7) {
            player->stop();
            player->scheduleSegment(decoder, 44100 * round / 3, 10 * 44100, [] {});
            player->play();
        }
        other->pause();
        other->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int seen = renders.load();
    while (renders.load() < seen + 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    quit = true;
    renderer.join();
    EXPECT_GT(player->underruns().frames, 0u); // the run-dry path was taken
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}

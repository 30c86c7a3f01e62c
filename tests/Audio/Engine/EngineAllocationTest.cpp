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
#include "support/RealtimeThread.h"

#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

using namespace vorn;

namespace {
// A source that makes one allocation of the given kind in every render, as a
// library called on the audio thread might: what every real-time test here must
// catch. The functions are reached through volatile pointers so the compiler
// cannot drop an allocation that is freed at once.
enum class Allocator { newDelete, malloc, calloc, realloc, posixMemalign, alignedAlloc };
void* (*volatile mallocFunction)(size_t) = &std::malloc;
void* (*volatile callocFunction)(size_t, size_t) = &std::calloc;
void* (*volatile reallocFunction)(void*, size_t) = &std::realloc;
int (*volatile posixMemalignFunction)(void**, size_t, size_t) = &posix_memalign;
void* (*volatile alignedAllocFunction)(size_t, size_t) = &std::aligned_alloc;
void (*volatile freeFunction)(void*) = &std::free;

class AllocatingSource : public AudioNode {
public:
    explicit AllocatingSource(Allocator kind) : kind(kind) {}
    uint32_t inputBusLimit() const override { return 0; }

protected:
    RenderStatus render(const AudioTimeStamp&, uint32_t frames, AudioBufferList& out) noexcept override {
        void* block = nullptr;
        switch (kind) {
        case Allocator::newDelete: delete[] new (std::nothrow) char[64]; break;
        case Allocator::malloc: block = mallocFunction(64); break;
        case Allocator::calloc: block = callocFunction(8, 8); break;
        case Allocator::realloc: block = reallocFunction(nullptr, 64); break;
        case Allocator::posixMemalign: posixMemalignFunction(&block, 64, 64); break;
        case Allocator::alignedAlloc: block = alignedAllocFunction(64, 64); break;
        }
        freeFunction(block);
        zeroFrames(out, frames);
        return RenderStatus::success;
    }

private:
    Allocator kind;
};
} // namespace

// The counter itself: an allocation of any kind injected into a render is caught.
TEST(EngineRender, AnAllocationOfAnyKindInARenderIsCaught) {
    for (const Allocator kind : {Allocator::newDelete, Allocator::malloc, Allocator::calloc, Allocator::realloc,
                                 Allocator::posixMemalign, Allocator::alignedAlloc}) {
        SCOPED_TRACE(int(kind));
        AudioEngine engine;
        auto source = std::make_shared<AllocatingSource>(kind);
        engine.attach(source);
        ASSERT_FALSE(engine.enableManualRenderingMode({48000, 2}, 4096));
        ASSERT_FALSE(engine.connect(*source, engine.outputNode(), 0, AudioFormat{48000, 2}));
        ASSERT_FALSE(engine.start());
        const int allocationsBefore = audioAllocations.load(), freesBefore = audioFrees.load();
        std::thread([&] {
            std::vector<float> l(256), r(256);
            onAudioThread = true;
            for (int i = 0; i < 3; ++i) {
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
                engine.renderOffline(256, list);
            }
            onAudioThread = false;
        }).join();
        // Every render's allocation is seen (a sanitizer's runtime may add one of its own).
        EXPECT_GE(audioAllocations.load() - allocationsBefore, 3);
        EXPECT_GE(audioFrees.load() - freesBefore, 3);
    }
    audioAllocations = 0; // the other tests of this program start from none
    audioFrees = 0;
}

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

namespace {

// A deck's chain on the bus as DeckPlayer builds it: player → fader → gain → time-pitch → bus mixer.
struct DeckChain {
    std::shared_ptr<PlayerNode> player = std::make_shared<PlayerNode>();
    std::shared_ptr<MixerNode> fader = std::make_shared<MixerNode>();
    std::shared_ptr<EQNode> gain = std::make_shared<EQNode>(0);
    std::shared_ptr<TimePitchNode> stretch = std::make_shared<TimePitchNode>();

    DeckChain(AudioEngine& engine, float rate) {
        for (AudioNode* node : {static_cast<AudioNode*>(player.get()), static_cast<AudioNode*>(fader.get()),
                                static_cast<AudioNode*>(gain.get()), static_cast<AudioNode*>(stretch.get())})
            node->setMaximumFramesToRender(maximumRenderFrames);
        gain->setBypass(true);
        stretch->setRate(rate);
        stretch->setBypass(rate == 1.0f);
        for (auto node : {std::shared_ptr<AudioNode>(player), std::shared_ptr<AudioNode>(fader),
                          std::shared_ptr<AudioNode>(gain), std::shared_ptr<AudioNode>(stretch)})
            engine.attach(node);
    }
    // As DeckPlayer::connectChain rewires on a load: every link anew, in one change.
    void connect(AudioEngine& engine, MixerNode& bus, const AudioFormat& source) {
        const AudioFormat busFormat = engine.manualRenderingFormat();
        const AudioEngine::EditBatch oneChange(engine);
        engine.disconnectNodeOutput(*player);
        engine.disconnectNodeOutput(*fader);
        engine.disconnectNodeOutput(*gain);
        engine.disconnectNodeOutput(*stretch);
        engine.connect(*player, *fader, 0, source);
        engine.connect(*fader, *gain, 0, busFormat);
        engine.connect(*gain, *stretch, 0, busFormat);
        engine.connect(*stretch, bus, busFormat);
    }
};

std::shared_ptr<PCMBuffer> tone(uint32_t framesPerCycle, float amplitude) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{48000, 2}, 48000);
    buffer->setFrameLength(48000);
    for (uint32_t i = 0; i < 48000; ++i)
        buffer->channelData(0)[i] = buffer->channelData(1)[i] =
            amplitude * float(std::sin(2 * M_PI * double(i % framesPerCycle) / framesPerCycle));
    return buffer;
}

} // namespace

// The reload storm: a third deck is rewired the way DeckPlayer does it, over and
// over, while two decks play on the same bus, with the editing thread on the
// render thread's CPU and a busy thread beside it. The render (a FIFO thread, a
// period every 256 frames at 48 kHz) never waits for the editor, so not one
// period is silent or wrong, and it allocates nothing.
TEST(EngineRender, AReloadStormOnTheRenderThreadsCPUNeverCostsAPeriod) {
    constexpr auto storm = std::chrono::seconds(60);
    constexpr uint32_t period = 256;
    const AudioFormat busFormat{48000, 2};
    AudioEngine engine;
    auto bus = std::make_shared<MixerNode>();
    bus->setMaximumFramesToRender(maximumRenderFrames);
    engine.attach(bus);
    ASSERT_FALSE(engine.enableManualRenderingMode(busFormat, maximumRenderFrames));
    ASSERT_FALSE(engine.connect(*bus, engine.outputNode(), 0, busFormat));
    DeckChain a(engine, 1.0f), b(engine, 1.0f), reloaded(engine, 1.05f);
    a.connect(engine, *bus, busFormat);
    b.connect(engine, *bus, busFormat);
    reloaded.connect(engine, *bus, busFormat);
    ASSERT_FALSE(engine.start());
    const auto first = tone(128, 0.25f), second = tone(64, 0.2f);
    const int buffers = int(storm.count()) + 30;
    for (int i = 0; i < buffers; ++i) {
        a.player->scheduleBuffer(first);
        b.player->scheduleBuffer(second);
    }
    a.player->play();
    b.player->play();

    const int cpu = vorn::test::lastAllowedCPU();
    std::atomic<bool> quit{false};
    std::atomic<int> failedRenders{0}, wrongPeriods{0}, silentPeriods{0}, renders{0};
    std::atomic<bool> realtime{false};
    std::thread renderer([&] {
        vorn::test::pinCurrentThread(cpu);
        realtime = vorn::test::makeCurrentThreadRealtime();
        std::vector<float> l(period), r(period);
        onAudioThread = true;
        uint64_t frame = 0;
        uint64_t deadline = vorn::test::monotonicNanoseconds();
        while (!quit) {
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), period);
            if (engine.renderOffline(period, list) != RenderStatus::success) {
                failedRenders.fetch_add(1);
            } else {
                bool whole = true, silent = true;
                for (uint32_t i = 0; i < period; ++i) {
                    const size_t at = size_t((frame + i) % 48000);
                    const float expected = first->channelData(0)[at] + second->channelData(0)[at];
                    whole = whole && std::fabs(l[i] - expected) < 1e-6f && std::fabs(r[i] - expected) < 1e-6f;
                    silent = silent && l[i] == 0.0f;
                }
                wrongPeriods.fetch_add(whole ? 0 : 1);
                silentPeriods.fetch_add(silent ? 1 : 0);
            }
            frame += period;
            renders.fetch_add(1);
            deadline += uint64_t(period) * 1'000'000'000u / 48000;
            vorn::test::sleepUntil(deadline);
        }
        onAudioThread = false;
    });
    std::thread busy([&] {
        vorn::test::pinCurrentThread(cpu);
        while (!quit) {
        }
    });
    // The editor: this thread, on the same CPU.
    vorn::test::pinCurrentThread(cpu);
    auto silence44 = std::make_shared<PCMBuffer>(AudioFormat{44100, 2}, 8820);
    silence44->setFrameLength(8820);
    auto silence48 = std::make_shared<PCMBuffer>(busFormat, 9600);
    silence48->setFrameLength(9600);
    int reloads = 0;
    for (const auto end = std::chrono::steady_clock::now() + storm; std::chrono::steady_clock::now() < end; ++reloads) {
        const bool at44 = reloads % 2 == 0;
        reloaded.player->stop();
        reloaded.stretch->reset();
        reloaded.connect(engine, *bus, at44 ? AudioFormat{44100, 2} : busFormat);
        reloaded.player->scheduleBuffer(at44 ? silence44 : silence48);
        reloaded.player->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    quit = true;
    renderer.join();
    busy.join();
    cpu_set_t all;
    CPU_ZERO(&all);
    for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &all);
    pthread_setaffinity_np(pthread_self(), sizeof(all), &all);

    if (!realtime) std::cerr << "the render thread ran without a real-time priority\n";
    EXPECT_GT(reloads, 1000);
    EXPECT_GT(renders.load(), int(storm.count()) * 48000 / int(period) * 9 / 10);
    EXPECT_EQ(failedRenders.load(), 0);
    EXPECT_EQ(silentPeriods.load(), 0);
    EXPECT_EQ(wrongPeriods.load(), 0);
    EXPECT_EQ(engine.failedInputRenders(), 0u);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}

// A time-pitched seek primed on the file reader is taken over by the render without
// an allocation or a free there, and so is one primed again for a rate changed
// meanwhile; the primers it must not use cost it nothing either: one overtaken by
// a second seek, one of a start a hard stop ended. Renders wait while a primer is being prepared, so each
// case is the one it means; the segments are short, so what a seek leaves in the
// player's ring leaves room for the next while no render frees it.
TEST(EngineRender, APrimedSeekAndTheStalePrimersAllocateNothing) {
    QTemporaryDir folder;
    const QString file = folder.filePath("a.mp3");
    ASSERT_TRUE(vorn::test::makeSignalFile(file, 44100, 30 * 44100, {"-c:a", "libmp3lame"}));
    auto opened = AudioFileDecoder::open(file.toStdString());
    ASSERT_TRUE(opened.decoder) << opened.error;
    std::shared_ptr<AudioFileDecoder> decoder(std::move(opened.decoder));

    AudioEngine engine;
    auto bus = std::make_shared<MixerNode>();
    bus->setMaximumFramesToRender(maximumRenderFrames);
    engine.attach(bus);
    DeckChain deck(engine, 1.5f);
    const AudioFormat busFormat{48000, 2};
    ASSERT_FALSE(engine.enableManualRenderingMode(busFormat, maximumRenderFrames));
    deck.connect(engine, *bus, decoder->format());
    ASSERT_FALSE(engine.connect(*bus, engine.outputNode(), 0, busFormat));
    ASSERT_FALSE(engine.start());

    std::atomic<bool> rendering{false}, quit{false};
    std::atomic<int> renders{0};
    std::thread renderer([&] {
        std::vector<float> l(256), r(256);
        onAudioThread = true;
        while (!quit) {
            if (!rendering) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
            engine.renderOffline(256, list);
            renders.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        onAudioThread = false;
    });
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    const auto isPrimed = [](const std::shared_ptr<StretchPrimer>& primer) {
        return primer->phase() == StretchPrimer::Phase::primed;
    };
    const auto seek = [&](int64_t frame) {
        deck.player->stop();
        auto primer = deck.stretch->restartPrimed({44100, 1.0f, 0});
        deck.player->scheduleSegment(decoder, frame, 44100 / 2, [] {}, primer);
        deck.player->play();
        return primer;
    };
    const auto renderAWhile = [&] {
        rendering = true;
        const int seen = renders.load();
        while (renders.load() < seen + 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rendering = false;
    };

    renderAWhile(); // the stretcher made and running
    const auto first = seek(44100);
    ASSERT_TRUE(waitFor([&] { return isPrimed(first); }));
    renderAWhile();
    EXPECT_EQ(first->phase(), StretchPrimer::Phase::taken);

    const auto overtaken = seek(5 * 44100);
    ASSERT_TRUE(waitFor([&] { return isPrimed(overtaken); }));
    const auto second = seek(7 * 44100);
    ASSERT_TRUE(waitFor([&] { return isPrimed(second); }));
    renderAWhile();
    EXPECT_EQ(overtaken->phase(), StretchPrimer::Phase::abandoned);
    EXPECT_EQ(second->phase(), StretchPrimer::Phase::taken);

    const auto rateChanged = seek(9 * 44100);
    ASSERT_TRUE(waitFor([&] { return isPrimed(rateChanged); }));
    deck.stretch->setRate(0.9f);
    ASSERT_TRUE(waitFor([&] { return isPrimed(rateChanged); }));
    renderAWhile();
    EXPECT_EQ(rateChanged->phase(), StretchPrimer::Phase::taken);

    const auto stopped = seek(11 * 44100);
    ASSERT_TRUE(waitFor([&] { return isPrimed(stopped); }));
    deck.player->stop();
    deck.stretch->reset();
    deck.player->scheduleSegment(decoder, 13 * 44100, 44100 / 2, [] {});
    deck.player->play();
    renderAWhile();
    EXPECT_EQ(stopped->phase(), StretchPrimer::Phase::abandoned);

    quit = true;
    renderer.join();
    EXPECT_EQ(deck.stretch->primedStarts(), 3u);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}

// Checks the real-time rule on the real render path: nothing on a bus's JACK
// thread allocates or frees memory while the bus plays. This program replaces the
// global operator new and delete, so it is a test program of its own.
#include "Audio/Buses/OutputBus.h"

#include "Audio/Buses/AudioTap.h"
#include "Audio/Devices/HardwareInputUnit.h"
#include "Audio/Buses/RealtimeRing.h"

#include "Audio/Engine/PlayerNode.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <gtest/gtest.h>

using vorn::test::audioAllocations;
using vorn::test::audioFrees;
using vorn::test::onAudioThread;

using namespace vorn;
using vorn::test::waitUntil;

namespace {

// A silent source whose first render marks the thread it runs on as the audio thread.
class ThreadMarker : public AudioNode {
public:
    uint32_t inputBusLimit() const override { return 0; }
    std::atomic<int> renders{0};

protected:
    RenderStatus render(const AudioTimeStamp&, uint32_t frames, AudioBufferList& out) noexcept override {
        onAudioThread = true;
        renders.fetch_add(1, std::memory_order_relaxed);
        zeroFrames(out, frames);
        return RenderStatus::success;
    }
};

class Gain : public EffectUnit {
public:
    std::string name() const override { return "gain"; }
    int32_t render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t, AudioBufferList& output,
                   const PullInput& pull) noexcept override {
        AudioBufferList input;
        input.count = 2;
        pull(nullptr, time, frames, 0, input);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i) output.buffers[c].data[i] = 0.5f * input.buffers[c].data[i];
        return 0;
    }
};

std::shared_ptr<PCMBuffer> noise(uint32_t frames) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{48000, 2}, frames);
    buffer->setFrameLength(frames);
    uint32_t seed = 1;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            buffer->channelData(c)[i] = float(int32_t(seed >> 8) % 65536) / 65536.0f;
        }
    return buffer;
}

} // namespace

TEST(RenderPath, AllocatesNothingOnTheAudioThread) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    OutputBus bus(BusID::playerA);
    auto marker = std::make_shared<ThreadMarker>();
    std::vector<std::shared_ptr<PlayerNode>> players;
    for (int i = 0; i < 4; ++i) players.push_back(std::make_shared<PlayerNode>());
    bus.engine().attach(marker);
    for (auto& player : players) {
        OutputBus::allowLargeBuffers({player.get()});
        bus.engine().attach(player);
    }
    bus.setEffects({std::make_shared<Gain>()});
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.halContext()) << bus.lastError().value_or("").toStdString();
    ASSERT_FALSE(bus.engine().connect(*marker, *bus.mixer(), AudioFormat{48000, 2}));
    for (auto& player : players)
        ASSERT_FALSE(bus.engine().connect(*player, *bus.mixer(), AudioFormat{48000, 2}));
    auto buffer = noise(1000);
    std::atomic<int> completions{0};
    for (auto& player : players) {
        for (int i = 0; i < 20; ++i)
            player->scheduleSegment(buffer, i * 7, 600, [&] { completions.fetch_add(1); });
        player->play();
    }
    ASSERT_TRUE(waitUntil([&] { return marker->renders.load() > 10; }));

    // While it plays: more scheduling, a chain swap, a stop and restart, meter and load reads.
    for (int round = 0; round < 40; ++round) {
        for (auto& player : players) player->scheduleBuffer(buffer, [&] { completions.fetch_add(1); });
        if (round % 10 == 5) bus.setEffects({std::make_shared<Gain>(), std::make_shared<Gain>()});
        if (round == 20) {
            players[1]->stop();
            players[1]->play();
        }
        bus.meterLevels(0);
        bus.takePerformance();
        QThread::msleep(10);
    }
    ASSERT_TRUE(waitUntil([&] { return completions.load() >= 4 * 20 + 4 * 40; }, 5000));
    const int renders = marker->renders.load();
    ASSERT_TRUE(waitUntil([&] { return marker->renders.load() > renders + 5; }));
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
    EXPECT_EQ(bus.takePerformance()->errors, 0);

    // The counter itself works: an allocation on a marked thread is seen.
    std::thread([] {
        onAudioThread = true;
        void* probe = ::operator new(16); // a direct call, which the compiler may not elide
        ::operator delete(probe);
        onAudioThread = false;
    }).join();
    EXPECT_EQ(audioAllocations.load(), 1);
    EXPECT_EQ(audioFrees.load(), 1);
}

// The capture side as the programme input fans it out: every period into a tap and
// a ring, which ordinary threads drain and reset meanwhile. Nothing on the input's
// JACK thread allocates or frees.
TEST(CapturePath, AllocatesNothingOnTheInputThread) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    struct FanOut {
        AudioTap tap;
        RealtimeRing ring{96000};
        std::atomic<int> blocks{0};
        static void take(void* context, const float* left, const float* right, uint32_t frames) noexcept {
            onAudioThread = true;
            auto* self = static_cast<FanOut*>(context);
            self->tap.write(left, right, frames);
            self->ring.write(left, right, frames);
            self->blocks.fetch_add(1, std::memory_order_relaxed);
        }
    } fanOut;
    fanOut.tap.setActive(true);
    fanOut.ring.setActive(true);
    const auto devices = AudioDeviceManager::inputDevices();
    const auto device = HardwareInputUnit::chooseDevice(devices, QStringLiteral("system"));
    ASSERT_TRUE(device);
    HardwareInputUnit unit;
    ASSERT_EQ(unit.start(device->id, device->inputChannels, 0, FanOut::take, &fanOut), std::nullopt);
    const int allocationsBefore = audioAllocations.load(), freesBefore = audioFrees.load();
    std::vector<float> l(48000), r(48000);
    for (int round = 0; round < 60; ++round) {
        fanOut.tap.read(l.data(), r.data(), 48000);
        fanOut.ring.read(l.data(), r.data(), 4800);
        if (round % 15 == 7) {
            fanOut.tap.setActive(true);
            fanOut.ring.setActive(true);
        }
        QThread::msleep(10);
    }
    EXPECT_GT(fanOut.blocks.load(), 20);
    unit.stop();
    EXPECT_EQ(audioAllocations.load(), allocationsBefore);
    EXPECT_EQ(audioFrees.load(), freesBefore);
}

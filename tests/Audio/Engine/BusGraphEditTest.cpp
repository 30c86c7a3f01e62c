// Rewiring a deck chain on a bus that plays on a JACK dummy server: the other
// player on the bus loses no period, as recorded from the bus's JACK ports.
#include "Audio/Buses/OutputBus.h"

#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::waitUntil;

TEST(BusGraphEdits, AttachingAndDetachingADeckChainCostsTheOtherPlayerNothing) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    OutputBus bus(BusID::playerA);
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    const AudioFormat format{bus.renderRate(), 2};
    ASSERT_EQ(format.sampleRate, 48000);

    // 375 Hz at 48 kHz: exactly 128 frames a cycle, so every period repeats the last.
    constexpr uint32_t cycle = 128;
    auto tone = std::make_shared<PCMBuffer>(format, 48000);
    tone->setFrameLength(48000);
    for (uint32_t i = 0; i < 48000; ++i)
        tone->channelData(0)[i] = tone->channelData(1)[i] = float(0.5 * std::sin(2 * M_PI * i / cycle));
    auto other = std::make_shared<PlayerNode>();
    OutputBus::allowLargeBuffers({other.get()});
    bus.engine().attach(other);
    ASSERT_FALSE(bus.engine().connect(*other, *bus.mixer(), format)); // no render gate: the engine is safe
    for (int i = 0; i < 30; ++i) other->scheduleBuffer(tone);
    ASSERT_TRUE(bus.ensureRunning());
    other->play();

    vorn::test::JackTestClient recorder(QStringLiteral("vorn-edit-recorder"));
    recorder.recorder(48000 * 8);
    const QStringList ports = bus.hal()->portNames();
    ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-edit-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(ports.value(1), "vorn-edit-recorder:in_right"));
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() > 4800; }));

    for (int round = 0; round < 100; ++round) {
        auto player = std::make_shared<PlayerNode>();
        auto fader = std::make_shared<MixerNode>();
        auto gain = std::make_shared<EQNode>(0);
        auto stretch = std::make_shared<TimePitchNode>();
        OutputBus::allowLargeBuffers({player.get(), fader.get(), gain.get(), stretch.get()});
        for (auto node : {std::shared_ptr<AudioNode>(player), std::shared_ptr<AudioNode>(fader),
                          std::shared_ptr<AudioNode>(gain), std::shared_ptr<AudioNode>(stretch)})
            bus.engine().attach(node);
        stretch->setRate(1.1f);
        ASSERT_FALSE(bus.engine().connect(*player, *fader, 0, AudioFormat{44100, 2}));
        ASSERT_FALSE(bus.engine().connect(*fader, *gain, 0, format));
        ASSERT_FALSE(bus.engine().connect(*gain, *stretch, 0, format));
        ASSERT_FALSE(bus.engine().connect(*stretch, *bus.mixer(), format));
        player->play();
        QThread::msleep(5);
        bus.engine().detach(*stretch);
        bus.engine().detach(*gain);
        bus.engine().detach(*fader);
        bus.engine().detach(*player);
    }
    // A fast machine does the edits in under a second; the check needs a second of the sine behind them.
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() > 48000 + 9600; }));
    const size_t until = recorder.recorded.load();
    recorder.close();

    size_t start = 0;
    while (start < until && recorder.left[start] == 0.0f) ++start;
    ASSERT_LT(start + 48000, until);
    size_t broken = 0;
    for (size_t i = start + cycle; i < until; ++i)
        broken += std::fabs(recorder.left[i] - recorder.left[i - cycle]) > 1e-6f ? 1 : 0;
    EXPECT_EQ(broken, 0u) << "frames where the sine did not continue, of " << until - start;
    EXPECT_EQ(bus.takePerformance()->errors, 0);
}

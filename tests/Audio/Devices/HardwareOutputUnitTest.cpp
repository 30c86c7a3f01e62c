#include "Audio/Devices/HardwareOutputUnit.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;
using test::JackTestClient;

namespace {

// Renders a ramp that counts frames, right = −left, so a recording shows whether
// every frame arrived, in order, on the right channel.
struct Ramp {
    std::atomic<uint32_t> frame{0};
    std::atomic<uint64_t> calls{0};
    std::atomic<uint32_t> largest{0};

    static float value(uint32_t frame) { return float(frame & 0xFFFFF) / float(1 << 20); }
    static void render(void* context, float* left, float* right, uint32_t frames) noexcept {
        auto* ramp = static_cast<Ramp*>(context);
        uint32_t frame = ramp->frame.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < frames; ++i, ++frame) {
            left[i] = value(frame);
            right[i] = -value(frame);
        }
        ramp->frame.store(frame, std::memory_order_relaxed);
        ramp->calls.fetch_add(1);
        if (frames > ramp->largest.load()) ramp->largest.store(frames);
    }
};

class OutputUnit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::JackServer::shared().running());
        system = AudioDeviceManager::defaultOutputDeviceID().value_or(0);
        ASSERT_NE(system, 0u);
        checker = std::make_unique<JackTestClient>("vorn-test-checker");
        checker->activate();
    }

    static uint32_t idOf(const QString& uid) {
        for (const auto& device : AudioDeviceManager::outputDevices())
            if (device.uid == uid) return device.id;
        return 0;
    }

    uint32_t system = 0;
    std::unique_ptr<JackTestClient> checker;
};

// `jack_lsp -c` lists each port followed by its connections, indented.
QStringList listedConnections(const QString& port) {
    QProcess lsp;
    lsp.start("jack_lsp", {"-s", test::JackServer::shared().name(), "-c"});
    if (!lsp.waitForFinished(10000)) return {"jack_lsp did not finish"};
    QStringList connections;
    bool inPort = false;
    for (const QString& line : QString::fromUtf8(lsp.readAllStandardOutput()).split('\n')) {
        if (line.isEmpty()) continue;
        if (!line.startsWith(' ') && !line.startsWith('\t')) {
            inPort = line == port;
            continue;
        }
        if (inPort) connections.append(line.trimmed());
    }
    return connections;
}

} // namespace

TEST_F(OutputUnit, PlaysOnTheChosenChannelPairAndTheSamplesArrive) {
    Ramp ramp;
    HardwareOutputUnit unit;
    unit.setName("test");
    ASSERT_EQ(unit.start(system, 8, 2, Ramp::render, &ramp), std::nullopt);
    EXPECT_EQ(unit.channelMapError(), std::nullopt);
    EXPECT_TRUE(unit.running());
    EXPECT_EQ(unit.portNames(), QStringList({"Vorn Playout:test out_left", "Vorn Playout:test out_right"}));
    EXPECT_EQ(unit.sampleRate(), 48000.0);
    EXPECT_EQ(unit.bufferSize(), 256u);

    checker->expectConnections("Vorn Playout:test out_left", QStringList{"system:playback_3"});
    checker->expectConnections("Vorn Playout:test out_right", QStringList{"system:playback_4"});
    EXPECT_EQ(listedConnections("Vorn Playout:test out_left"), QStringList{"system:playback_3"});
    EXPECT_EQ(listedConnections("Vorn Playout:test out_right"), QStringList{"system:playback_4"});
    EXPECT_EQ(listedConnections("system:playback_4"), QStringList{"Vorn Playout:test out_right"});

    // The dummy driver does not loop playback back to capture: a recorder listens
    // to the same ports the device channels get.
    JackTestClient recorder("vorn-test-recorder");
    recorder.recorder(12000);
    ASSERT_TRUE(recorder.connect("Vorn Playout:test out_left", "vorn-test-recorder:in_left"));
    ASSERT_TRUE(recorder.connect("Vorn Playout:test out_right", "vorn-test-recorder:in_right"));
    ASSERT_TRUE(test::waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 5000));
    recorder.close();

    // Skip what arrived before the connections were made; from there every frame must
    // follow the one before. A machine under load may drop a period now and then
    // (an xrun skips it for the whole graph), so a restart of the count is allowed
    // twice, but right is −left throughout and one unbroken run covers 4096 frames.
    size_t start = 0;
    // The two connections are made one after the other, so one side may start a period later.
    while (start < recorder.left.size() && (recorder.left[start] == 0.0f || recorder.right[start] == 0.0f))
        ++start;
    ASSERT_LT(start, 4096u);
    size_t breaks = 0, run = 1, longestRun = 1, wrongRight = 0;
    for (size_t i = start; i < recorder.left.size(); ++i) {
        wrongRight += recorder.right[i] != -recorder.left[i] ? 1 : 0;
        if (i == start) continue;
        const uint32_t previous = uint32_t(std::lround(recorder.left[i - 1] * float(1 << 20)));
        if (recorder.left[i] == Ramp::value(previous + 1)) {
            longestRun = std::max(longestRun, ++run);
        } else {
            ++breaks;
            run = 1;
        }
    }
    EXPECT_EQ(wrongRight, 0u);
    EXPECT_LE(breaks, 2u);
    EXPECT_GE(longestRun, 4096u);
    EXPECT_EQ(ramp.largest.load(), 256u);

    unit.stop();
    EXPECT_FALSE(unit.running());
    EXPECT_EQ(unit.portNames(), QStringList());
    EXPECT_EQ(unit.sampleRate(), 0.0);
    const uint64_t callsAtStop = ramp.calls.load();
    QThread::msleep(100); // about 19 periods
    EXPECT_EQ(ramp.calls.load(), callsAtStop);
    EXPECT_FALSE(checker->hasPort("Vorn Playout:test out_left"));
    checker->expectConnections("system:playback_3", {});
}

TEST_F(OutputUnit, TheFirstChannelIsHeldInsideTheDevice) {
    JackTestClient two("vorn-test-two");
    JackTestClient::card(two, 2, 0);
    JackTestClient mono("vorn-test-mono");
    JackTestClient::card(mono, 1, 0);

    struct Case {
        QString device;
        int channels;
        int firstChannel;
        QStringList left, right;
    };
    const QList<Case> cases = {
        {"system", 8, 7, {"system:playback_7"}, {"system:playback_8"}},
        {"system", 8, 0, {"system:playback_1"}, {"system:playback_2"}},
        {"system", 8, -3, {"system:playback_1"}, {"system:playback_2"}},
        {"vorn-test-two", 2, 6, {"vorn-test-two:playback_1"}, {"vorn-test-two:playback_2"}},
        {"vorn-test-mono", 1, 3, {"vorn-test-mono:playback_1"}, {}},
    };
    Ramp ramp;
    HardwareOutputUnit unit; // restarted for every case: the previous client must be gone each time
    unit.setName("clamp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toStdString() + " first channel " + std::to_string(c.firstChannel));
        const uint32_t id = idOf(c.device);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(unit.start(id, c.channels, c.firstChannel, Ramp::render, &ramp), std::nullopt);
        EXPECT_EQ(unit.channelMapError(), std::nullopt);
        EXPECT_EQ(unit.portNames().value(0), "Vorn Playout:clamp out_left");
        checker->expectConnections("Vorn Playout:clamp out_left", c.left);
        checker->expectConnections("Vorn Playout:clamp out_right", c.right);
    }
}

TEST_F(OutputUnit, FailuresAreAnsweredInDutch) {
    Ramp ramp;
    HardwareOutputUnit unit;
    EXPECT_EQ(unit.start(system + 1000, 2, 0, Ramp::render, &ramp), "Kan interface niet kiezen (fout 19)");
    EXPECT_FALSE(unit.running());

    // Told of more channels than the device has: the unit plays, the routing is reported.
    JackTestClient two("vorn-test-two");
    JackTestClient::card(two, 2, 0);
    const uint32_t twoID = idOf("vorn-test-two");
    ASSERT_EQ(unit.start(twoID, 4, 2, Ramp::render, &ramp), std::nullopt);
    EXPECT_TRUE(unit.running());
    EXPECT_EQ(unit.channelMapError(), "Kanaalroutering mislukt (fout 19)");
    EXPECT_TRUE(test::waitUntil([&] { return ramp.calls.load() > 0; }));

    // The device goes away under a running unit: it keeps running unconnected, and a
    // restart on it is refused.
    two.close();
    EXPECT_TRUE(unit.running());
    EXPECT_EQ(unit.start(twoID, 2, 0, Ramp::render, &ramp), "Kan interface niet kiezen (fout 19)");
    EXPECT_FALSE(unit.running());
}

TEST_F(OutputUnit, TwoUnitsShareOneDevice) {
    Ramp a, b;
    HardwareOutputUnit first, second;
    first.setName("A");
    second.setName("A");
    ASSERT_EQ(first.start(system, 8, 0, Ramp::render, &a), std::nullopt);
    ASSERT_EQ(second.start(system, 8, 0, Ramp::render, &b), std::nullopt);
    EXPECT_EQ(first.portNames().value(0), "Vorn Playout:A out_left");
    EXPECT_EQ(second.portNames().value(0), "Vorn Playout:A-2 out_left");
    EXPECT_EQ(checker->connections("system:playback_1"),
              QStringList({"Vorn Playout:A out_left", "Vorn Playout:A-2 out_left"}));
    EXPECT_TRUE(test::waitUntil([&] { return a.calls.load() > 10 && b.calls.load() > 10; }));
}

// A unit that hands its ports to the next (a bus falling back to another device):
// the next start connects them to its device, so they keep their names and what
// another program connected to them, and the old device keeps no link.
TEST_F(OutputUnit, PortsHandedToTheNextUnitKeepTheirNamesAndOtherConnections) {
    JackTestClient card("vorn-test-card");
    JackTestClient::card(card, 2, 0);
    JackTestClient listener("vorn-test-listener");
    listener.recorder(4800);
    const auto expectConnections = [&](const QString& port, QStringList expected) {
        expected.sort();
        const auto sorted = [&] {
            QStringList connections = checker->connections(port);
            connections.sort();
            return connections;
        };
        test::waitUntil([&] { return sorted() == expected; });
        EXPECT_EQ(sorted(), expected) << port.toStdString();
    };

    Ramp first, second;
    HardwareOutputUnit before, after;
    before.setName("cart1");
    after.setName("cart1");
    ASSERT_EQ(before.start(idOf("vorn-test-card"), 2, 0, Ramp::render, &first), std::nullopt);
    const QStringList ports = before.portNames();
    ASSERT_EQ(ports, QStringList({"Vorn Playout:cart1 out_left", "Vorn Playout:cart1 out_right"}));
    ASSERT_TRUE(checker->connect(ports.value(0), "vorn-test-listener:in_left"));
    ASSERT_TRUE(test::waitUntil([&] { return first.calls.load() > 10; }));

    before.handOverTo(after);
    EXPECT_FALSE(before.running());
    const uint32_t handedAt = first.frame.load();
    ASSERT_EQ(after.start(system, 8, 0, Ramp::render, &second), std::nullopt);
    EXPECT_EQ(after.portNames(), ports);
    expectConnections(ports.value(0), {"system:playback_1", "vorn-test-listener:in_left"});
    expectConnections(ports.value(1), {"system:playback_2"});
    expectConnections("vorn-test-card:playback_1", {});
    EXPECT_TRUE(test::waitUntil([&] { return second.calls.load() > 10; }));
    EXPECT_EQ(first.frame.load(), handedAt) << "the unit that handed its ports over renders no more";

    // Stopped, the ports go as any unit's do.
    after.stop();
    EXPECT_FALSE(checker->hasPort(ports.value(0)));
}

TEST_F(OutputUnit, ALateRenderCountsAsAnOverload) {
    struct Late {
        std::atomic<int> calls{0};
        static void render(void* context, float* left, float* right, uint32_t frames) noexcept {
            auto* late = static_cast<Late*>(context);
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
            // Once, well past the 5.3 ms period (a test's stand-in for an overloaded render).
            if (late->calls.fetch_add(1) == 20) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    } late;
    HardwareOutputUnit unit;
    ASSERT_EQ(unit.start(system, 8, 0, Late::render, &late), std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return unit.xrunCount() > 0; }));
    EXPECT_TRUE(unit.running());
}

// libjack walks a client's port list on its notification thread whenever the server
// recomputes latencies (after connections change anywhere on it), without a lock: a unit's
// ports that came and went under that walk crashed the program.
TEST_F(OutputUnit, StartsAndStopsWhileOtherClientsConnect) {
    JackTestClient churn("vorn-test-churn");
    churn.activate();
    std::atomic<bool> done{false};
    std::thread connecting([&] {
        while (!done.load()) jack_recompute_total_latencies(churn.jack);
    });
    Ramp ramp;
    HardwareOutputUnit first, second;
    first.setName("first");
    second.setName("second");
    int failedStarts = 0;
    for (int round = 0; round < 300; ++round) {
        HardwareOutputUnit& unit = round % 2 ? second : first;
        failedStarts += unit.start(system, 8, 0, Ramp::render, &ramp) ? 1 : 0;
        (round % 2 ? first : second).stop();
    }
    done = true;
    connecting.join();
    EXPECT_EQ(failedStarts, 0);
    EXPECT_EQ(second.portNames(), QStringList({"Vorn Playout:second out_left", "Vorn Playout:second out_right"}));
    checker->expectConnections("Vorn Playout:second out_left", QStringList{"system:playback_1"});
    EXPECT_FALSE(checker->hasPort("Vorn Playout:first out_left"));
    // The ports a stopped unit gave back are the next unit's: their number stays put.
    const char** ours = jack_get_ports(checker->jack, "^Vorn Playout:", nullptr, 0);
    int count = 0;
    for (const char** port = ours; port && *port; ++port) ++count;
    jack_free(ours);
    EXPECT_LE(count, 4);
}

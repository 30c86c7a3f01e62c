// The program is one JACK client: every running unit is a pair of ports on it, its one
// process callback runs the capture units before the outputs, and when the server is
// lost and another of the same name starts, the units are back on their ports.
#include "Audio/Devices/RunningUnits.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/HardwareInputUnit.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Audio/JackTestClient.h"
#include "Core/AppLog.h"
#include "support/JackServer.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using test::JackTestClient;
using test::waitUntil;

namespace {

// `jack_lsp -c` of a server: each port with the ports it is connected to.
QMap<QString, QStringList> listedPorts(const QString& server) {
    QProcess lsp;
    lsp.start("jack_lsp", {"-s", server, "-c"});
    if (!lsp.waitForFinished(10000)) return {{"jack_lsp did not finish", {}}};
    QMap<QString, QStringList> ports;
    QString port;
    for (const QString& line : QString::fromUtf8(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(' ') || line.startsWith('\t')) {
            ports[port].append(line.trimmed());
        } else {
            port = line;
            ports[port];
        }
    }
    return ports;
}

// The clients that own the listed ports, except the test's own and the server's card.
QStringList programClients(const QMap<QString, QStringList>& ports) {
    QStringList clients;
    for (const QString& port : ports.keys()) {
        const QString client = port.section(':', 0, 0);
        if (client != "system" && !client.startsWith("vorn-test") && !clients.contains(client)) clients.append(client);
    }
    return clients;
}

uint32_t deviceID(const QString& uid) {
    for (const auto& device : AudioDeviceManager::outputDevices())
        if (device.uid == uid) return device.id;
    for (const auto& device : AudioDeviceManager::inputDevices())
        if (device.uid == uid) return device.id;
    return 0;
}

// Counts the frames it renders, each frame its own value (right = −left).
struct Ramp {
    std::atomic<uint32_t> frame{0};
    static float value(uint32_t frame) { return float(frame & 0xFFFFF) / float(1 << 20); }
    static void render(void* context, float* left, float* right, uint32_t frames) noexcept {
        auto* ramp = static_cast<Ramp*>(context);
        uint32_t frame = ramp->frame.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < frames; ++i, ++frame) {
            left[i] = value(frame);
            right[i] = -value(frame);
        }
        ramp->frame.store(frame, std::memory_order_relaxed);
    }
};

void silent(void*, const float*, const float*, uint32_t) noexcept {}

int logged(const QString& text) {
    int count = 0;
    for (const AppLog::Line& line : AppLog::shared().lines()) count += line.text == text ? 1 : 0;
    return count;
}

// The moments of the lines with that text, in the order logged.
QList<QDateTime> loggedAt(const QString& text) {
    QList<QDateTime> moments;
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.text == text) moments.append(line.date);
    return moments;
}

const QString lostLine = "JACK-server weg; Vorn verbindt opnieuw zodra hij er weer is";
const QString backLine = "JACK-server is er weer; in- en uitgangen opnieuw verbonden";

} // namespace

TEST(OneClient, EveryRunningUnitIsAPairOfPortsOnTheProgramsClient) {
    const QString server = test::JackServer::shared().name();
    const uint32_t system = deviceID("system");
    ASSERT_NE(system, 0u);
    Ramp a, b;
    HardwareOutputUnit first, second;
    first.setName("playerA");
    second.setName("cart1");
    HardwareInputUnit input;
    input.setName("programma");
    ASSERT_EQ(first.start(system, 8, 0, Ramp::render, &a), std::nullopt);
    ASSERT_EQ(second.start(system, 8, 4, Ramp::render, &b), std::nullopt);
    ASSERT_EQ(input.start(system, 8, 2, silent, nullptr), std::nullopt);

    QMap<QString, QStringList> ports = listedPorts(server);
    EXPECT_EQ(programClients(ports), QStringList{"Vorn Playout"}) << ports.keys().join(", ").toStdString();
    const QMap<QString, QStringList> expected = {
        {"Vorn Playout:playerA out_left", {"system:playback_1"}},
        {"Vorn Playout:playerA out_right", {"system:playback_2"}},
        {"Vorn Playout:cart1 out_left", {"system:playback_5"}},
        {"Vorn Playout:cart1 out_right", {"system:playback_6"}},
        {"Vorn Playout:programma in_left", {"system:capture_3"}},
        {"Vorn Playout:programma in_right", {"system:capture_4"}},
    };
    for (auto port = expected.begin(); port != expected.end(); ++port)
        EXPECT_EQ(ports.value(port.key(), {"(no such port)"}), port.value()) << port.key().toStdString();
    EXPECT_EQ(std::count_if(ports.keyBegin(), ports.keyEnd(),
                            [](const QString& port) { return port.startsWith("Vorn Playout:"); }),
              6);
    EXPECT_TRUE(waitUntil([&] { return a.frame.load() > 4096 && b.frame.load() > 4096; }));

    // A stopped unit takes its pair away; the others play on.
    second.stop();
    ports = listedPorts(server);
    EXPECT_FALSE(ports.contains("Vorn Playout:cart1 out_left"));
    EXPECT_FALSE(ports.contains("Vorn Playout:cart1 out_right"));
    EXPECT_TRUE(ports.contains("Vorn Playout:playerA out_left"));
    EXPECT_TRUE(ports.contains("Vorn Playout:programma in_right"));
    const uint32_t stoppedAt = b.frame.load();
    const uint32_t playing = a.frame.load();
    EXPECT_TRUE(waitUntil([&] { return a.frame.load() > playing + 4096; }));
    EXPECT_EQ(b.frame.load(), stoppedAt);
}

// The programme input feeds the processed output in the same period: an output
// started before the capture still renders after it, so what the capture hands over
// goes out without a period's delay.
TEST(OneClient, CaptureUnitsRunBeforeTheOutputsInEachPeriod) {
    ASSERT_TRUE(test::JackServer::shared().running());
    JackTestClient source("vorn-test-source");
    JackTestClient::signalCard(source, 2);
    struct Pass {
        float samples[HardwareUnit::maximumFrames] = {};
        std::atomic<uint32_t> frames{0};
        static void take(void* context, const float* left, const float*, uint32_t frames) noexcept {
            auto* pass = static_cast<Pass*>(context);
            std::copy_n(left, frames, pass->samples);
            pass->frames.store(frames);
        }
        static void give(void* context, float* left, float* right, uint32_t frames) noexcept {
            auto* pass = static_cast<Pass*>(context);
            const uint32_t have = std::min(frames, pass->frames.exchange(0));
            std::copy_n(pass->samples, have, left);
            std::fill(left + have, left + frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
        }
    } pass;
    HardwareOutputUnit output;
    output.setName("bewerkt");
    HardwareInputUnit input;
    input.setName("programma");
    ASSERT_EQ(output.start(deviceID("system"), 8, 0, Pass::give, &pass), std::nullopt);
    ASSERT_EQ(input.start(deviceID("vorn-test-source"), 2, 0, Pass::take, &pass), std::nullopt);

    // The recorder hears the source and our output side by side.
    JackTestClient recorder("vorn-test-recorder");
    recorder.recorder(12000);
    ASSERT_TRUE(recorder.connect("vorn-test-source:capture_1", "vorn-test-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(output.portNames().value(0), "vorn-test-recorder:in_right"));
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 5000));
    recorder.close();
    size_t start = 0;
    while (start < recorder.right.size() && (recorder.left[start] == 0 || recorder.right[start] == 0)) ++start;
    ASSERT_LT(start, 4096u);
    size_t differing = 0;
    for (size_t i = start; i < recorder.left.size(); ++i) differing += recorder.left[i] != recorder.right[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "first frame " << start;
}

// A server of the test's own under one fixed name, with player A's unit playing a ramp on it.
class ServerReturn : public ::testing::Test {
protected:
    void SetUp() override {
        server.select();
        server.start();
        ASSERT_TRUE(waitUntil([] { return deviceID("system") != 0; }, 10000));
        output.setName("playerA");
        ASSERT_EQ(output.start(deviceID("system"), 2, 0, Ramp::render, &ramp), std::nullopt);
    }

    test::JackServer server{QStringLiteral("vorn-test-return"), 48000, 2, 2};
    Ramp ramp;
    HardwareOutputUnit output;
};

// A server of the test's own, killed under running units and started again under
// the same name: the units are back on the same ports with the same connections,
// render on from where they were (nothing in between), and the log says each once.
TEST_F(ServerReturn, UnitsComeBackOnTheirPortsAndTheLogSaysItOnce) {
    HardwareInputUnit input;
    input.setName("programma");
    ASSERT_EQ(input.start(deviceID("system"), 2, 0, silent, nullptr), std::nullopt);
    const QStringList ports = output.portNames();
    const QMap<QString, QStringList> before = listedPorts(server.name());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(waitUntil([&] { return ramp.frame.load() > 4096 * uint32_t(round); }));
        server.kill();
        ASSERT_TRUE(waitUntil([&] { return !output.running() && !input.running(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged(lostLine) == round; }, 5000));
        const uint32_t atLoss = ramp.frame.load();
        EXPECT_EQ(output.portNames(), QStringList());
        QTest::qWait(300); // the watch tries the server meanwhile
        EXPECT_EQ(ramp.frame.load(), atLoss);

        server.start();
        ASSERT_TRUE(waitUntil([&] { return output.running() && input.running(); }, 5000));
        EXPECT_EQ(output.portNames(), ports);
        EXPECT_EQ(listedPorts(server.name()), before);
        EXPECT_EQ(output.sampleRate(), 48000.0);
        // The ramp goes on from the frame it had reached: it sounds again on the new
        // server, and nothing was rendered while there was none.
        JackTestClient recorder("vorn-test-recorder");
        recorder.recorder(4800);
        ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-test-recorder:in_left"));
        ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 5000));
        recorder.close();
        const auto heard = std::find_if(recorder.left.begin(), recorder.left.end(), [](float v) { return v != 0; });
        ASSERT_NE(heard, recorder.left.end());
        const auto frameOf = [](float v) { return uint32_t(std::lround(double(v) * double(1 << 20))); };
        EXPECT_GE(frameOf(*heard), atLoss);
        size_t breaks = 0;
        for (auto v = heard + 1; v != recorder.left.end(); ++v) breaks += frameOf(*v) != frameOf(*(v - 1)) + 1 ? 1 : 0;
        EXPECT_LE(breaks, 1u); // a loaded machine may drop a period
        QTest::qWait(50); // the lines reach the in-memory log through the main queue
        EXPECT_EQ(logged(lostLine), round);
        EXPECT_EQ(logged(backLine), round);
    }
    output.stop();
    input.stop();
    server.stop();
}

// Whoever opens the program's client again first, the server watch or a device query
// (as the station's device watch makes every few seconds), each loss and each return
// is said once, when it happens.
TEST_F(ServerReturn, EveryLossAndReturnIsLoggedOnceWhenItHappens) {

    constexpr int rounds = 10;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        server.kill();
        const QDateTime lost = QDateTime::currentDateTime();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedAt(lostLine).size() == round; }, 5000));
        EXPECT_LE(std::abs(lost.msecsTo(loggedAt(lostLine).last())), 1000);

        server.start();
        ASSERT_TRUE(waitUntil([&] { return deviceID("system") != 0 && output.running(); }, 10000));
        const QDateTime back = QDateTime::currentDateTime();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedAt(backLine).size() == round; }, 5000));
        EXPECT_LE(std::abs(back.msecsTo(loggedAt(backLine).last())), 1000);
    }
    QTest::qWait(300); // a late or second line would reach the in-memory log meanwhile
    EXPECT_EQ(loggedAt(lostLine).size(), rounds);
    EXPECT_EQ(loggedAt(backLine).size(), rounds);
    output.stop();
    server.stop();
}

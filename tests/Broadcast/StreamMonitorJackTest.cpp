// The stream monitor on a JACK dummy server: where its ports go, what its status
// says, and what it plays — the stream path's blocks, frame for frame, about two
// periods and 100 ms behind the programme input, from the monitor pump and from the
// encoding pump while live to a real icecast2.
#include "Broadcast/StreamMonitor.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/StreamEncoder.h"
#include "Core/Keychain.h"
#include "Core/Settings.h"
#include "Plugins/StreamEffects.h"
#include "support/IcecastServer.h"
#include "support/JackServer.h"
#include "support/KeyringSession.h"

#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr uint32_t stampWrap = 1u << 20;

// The server's frame time of each sample, as a float it carries exactly.
float stamp(jack_nframes_t frame, int channel) { return float(frame % stampWrap) + float(channel) * float(1 << 21); }

// A console whose capture ports play their own frame times: channel k carries stamp(t, k).
class StampConsole {
public:
    explicit StampConsole(const QString& name) : client(name) {
        for (int i = 1; i <= 2; ++i) client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, play, this);
        client.activate();
    }
    JackTestClient client;

private:
    static int play(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<StampConsole*>(arg);
        const jack_nframes_t start = jack_last_frame_time(self->client.jack);
        for (size_t p = 0; p < self->client.ports.size(); ++p) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->client.ports[p], frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = stamp(start + i, int(p) + 1);
        }
        return 0;
    }
};

// A card whose playback ports take what the monitor plays and judge it: every
// sample must be a stamp of the console on the right channel, and its age is the
// monitor's delay.
class JudgingCard {
public:
    JudgingCard(const QString& name, int playback) : client(name) {
        for (int i = 1; i <= playback; ++i) client.addPort("playback_" + std::to_string(i), JackPortIsInput, true);
        jack_set_process_callback(client.jack, hear, this);
        jack_set_xrun_callback(client.jack, overrun, this);
        client.activate();
    }
    void reset() {
        xruns = 0;
        heard = 0;
        wrong = 0;
        minimumDelay = UINT32_MAX;
        maximumDelay = 0;
    }
    JackTestClient client;
    std::atomic<uint64_t> heard{0}; // samples of the console's signal
    std::atomic<uint64_t> wrong{0}; // samples that were neither silence nor the signal
    std::atomic<uint32_t> minimumDelay{UINT32_MAX}, maximumDelay{0};
    // A period the server gave up on hands on half-written buffers of some client,
    // which no monitor can mend.
    std::atomic<int> xruns{0};

private:
    static int overrun(void* arg) {
        static_cast<JudgingCard*>(arg)->xruns++;
        return 0;
    }
    static int hear(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JudgingCard*>(arg);
        const jack_nframes_t start = jack_last_frame_time(self->client.jack);
        const auto* left = static_cast<const float*>(jack_port_get_buffer(self->client.ports[0], frames));
        const auto* right = static_cast<const float*>(jack_port_get_buffer(self->client.ports[1], frames));
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (left[i] == 0 && right[i] == 0) continue;
            const float offset = float(1 << 21);
            const float age = float((start + i) % stampWrap) - (left[i] - offset);
            if (right[i] - left[i] != offset || left[i] < offset || left[i] >= offset + float(stampWrap)) {
                self->wrong++;
                continue;
            }
            const auto delay = uint32_t(age < 0 ? age + float(stampWrap) : age);
            self->heard++;
            self->minimumDelay = std::min(self->minimumDelay.load(), delay);
            self->maximumDelay = std::max(self->maximumDelay.load(), delay);
        }
        return 0;
    }
};

// The services as the application wires them, on the test server.
struct Broadcast {
    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    StreamEffects effects;
    int pumpUpdates = 0;
    StreamMonitor monitor{{&input, [this] {
                               ++pumpUpdates;
                               encoder.updateMonitorPump();
                           }}};
    StreamEncoder encoder{StreamEncoder::Chain{&input, &output, &tool, &effects, &monitor, {}}};

    Broadcast() {
        ProgramInput::Hooks hooks;
        hooks.streamMonitorEnabled = [this] { return monitor.enabled(); };
        hooks.restartStreamMonitor = [this] { monitor.restart(); };
        hooks.updateMonitorPump = [this] { encoder.updateMonitorPump(); };
        input.setHooks(hooks);
    }
};

const QString monitorLeft = QStringLiteral("Vorn Playout:stream-monitor out_left");
const QString monitorRight = QStringLiteral("Vorn Playout:stream-monitor out_right");

class StreamMonitorJack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        looking = std::make_unique<JackTestClient>(QStringLiteral("vorn-test-looker"));
    }
    std::unique_ptr<JackTestClient> looking; // reads the server's connections, as jack_lsp -c does
    JackTestClient& looker() { return *looking; }
};

} // namespace

TEST_F(StreamMonitorJack, PlaysOnTheChosenPairOfTheChosenDevice) {
    ToneCard console("vorn-test-console", 2, 0.1);
    JackTestClient four(QStringLiteral("vorn-test-four"));
    JackTestClient::card(four, 4, 0);
    JackTestClient mono(QStringLiteral("vorn-test-mono"));
    JackTestClient::card(mono, 1, 0);
    JackTestClient usb(QStringLiteral("USB (2)"));
    JackTestClient::card(usb, 2, 0);
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    Settings::setFlag("streammon.enabled", true);
    Broadcast broadcast;
    ASSERT_TRUE(settle([&] { return broadcast.input.capturing(); })) << broadcast.input.status().toStdString();

    struct Case {
        std::optional<QString> device;
        QString channel;
        QString left, right; // the device ports linked to ours
        QString status;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "2", "system:playback_3", "system:playback_4", "system · kanaal 3/4"},
        {"vorn-test-four", "6", "vorn-test-four:playback_3", "vorn-test-four:playback_4", "vorn-test-four · kanaal 7/8"},
        {"system", "99", "system:playback_7", "system:playback_8", "system · kanaal 100/101"},
        {"system", "abc", "system:playback_1", "system:playback_2", "system · kanaal 1/2"},
        {"system", "-1", "system:playback_1", "system:playback_2", "system · kanaal 1/2"},
        {"vorn-test-mono", "0", "vorn-test-mono:playback_1", "", "vorn-test-mono · kanaal 1/2"},
        {"USB (2)", "0", "USB (2):playback_1", "USB (2):playback_2", "USB (2) · kanaal 1/2"},
    };
    for (const Case& c : cases) {
        if (c.device) Settings::setText("streammon.device", *c.device);
        else Settings::remove("streammon.device");
        Settings::setText("streammon.channel", c.channel);
        StreamMonitor monitor({&broadcast.input, {}});
        monitor.restart();
        const std::string label = c.device.value_or("default").toStdString() + " " + c.channel.toStdString();
        EXPECT_TRUE(monitor.running()) << label << ": " << monitor.status().toStdString();
        EXPECT_EQ(monitor.status(), c.status) << label;
        looker().expectConnections(monitorLeft, QStringList{c.left});
        looker().expectConnections(monitorRight, c.right.isEmpty() ? QStringList{} : QStringList{c.right});
    }
}

TEST_F(StreamMonitorJack, OffItHasNoClientAndStillHasThePumpReconsidered) {
    Broadcast broadcast;
    broadcast.monitor.restart();
    EXPECT_EQ(broadcast.monitor.status(), "Uit");
    EXPECT_FALSE(broadcast.monitor.running());
    EXPECT_EQ(broadcast.pumpUpdates, 1);
    pause(200);
    EXPECT_FALSE(looker().hasPort(monitorLeft));

    // Switched on, it runs, and waits for the input; switched off, its client goes.
    broadcast.monitor.setEnabled(true);
    EXPECT_TRUE(broadcast.monitor.running());
    EXPECT_EQ(broadcast.monitor.status(), "system – wacht op de program-ingang");
    EXPECT_EQ(broadcast.pumpUpdates, 2);
    EXPECT_TRUE(waitUntil([&] { return looker().hasPort(monitorLeft); }));
    broadcast.monitor.setEnabled(false);
    EXPECT_EQ(broadcast.pumpUpdates, 3);
    EXPECT_TRUE(waitUntil([&] { return !looker().hasPort(monitorLeft); }));
    EXPECT_EQ(Settings::flag("streammon.enabled"), false);
}

TEST_F(StreamMonitorJack, ADeviceThatIsNotThereIsNoFault) {
    Settings::setFlag("streammon.enabled", true);
    Settings::setText("streammon.device", "vorn-test-gone");
    Broadcast broadcast;
    const int errorsBefore = int(std::count_if(AppLog::shared().lines().begin(), AppLog::shared().lines().end(),
                                               [](const auto& line) { return line.kind == AppLog::Kind::error; }));
    broadcast.monitor.restart();
    EXPECT_EQ(broadcast.monitor.status(), "Gekozen interface is er niet");
    EXPECT_FALSE(broadcast.monitor.running());
    pause(100);
    const int errorsAfter = int(std::count_if(AppLog::shared().lines().begin(), AppLog::shared().lines().end(),
                                              [](const auto& line) { return line.kind == AppLog::Kind::error; }));
    EXPECT_EQ(errorsAfter, errorsBefore);
}

TEST_F(StreamMonitorJack, EveryStartOfTheInputRestartsTheMonitor) {
    Settings::setFlag("streammon.enabled", true);
    StampConsole console("vorn-test-console");
    Settings::setText("pgm.device", "vorn-test-console");
    Broadcast broadcast;
    broadcast.monitor.restart();
    EXPECT_EQ(broadcast.monitor.status(), "system – wacht op de program-ingang");
    broadcast.input.setEnabled(true);
    EXPECT_TRUE(settle([&] { return broadcast.monitor.status() == "system · kanaal 1/2"; }))
        << broadcast.monitor.status().toStdString();
}

TEST_F(StreamMonitorJack, PlaysTheStreamPathFrameForFrameWithASteadyDelay) {
    KeyringSession::shared();
    ASSERT_TRUE(Keychain::write(IcecastServer::sourcePassword, "encoder"));
    IcecastServer icecast;
    icecast.start();
    StampConsole console("vorn-test-console");
    JudgingCard card("vorn-test-monitor-card", 2);
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    Settings::setFlag("streammon.enabled", true);
    Settings::setText("streammon.device", "vorn-test-monitor-card");
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", icecast.port());
    Broadcast broadcast;
    ASSERT_TRUE(settle([&] { return broadcast.input.capturing(); })) << broadcast.input.status().toStdString();
    ASSERT_TRUE(settle([&] { return broadcast.monitor.running(); }));

    // Two periods and 100 ms, give or take what a pump holds back between two ticks (on a
    // quiet machine it stays on one value); never past the cut 200 ms above that.
    const uint32_t period = uint32_t(JackServer::shared().period());
    const auto target = uint32_t(StreamMonitor::fillTarget(period, 48000));
    auto judge = [&](const char* pump) {
        // On a loaded machine the server may miss a period; the judgement is of the
        // first three seconds without one.
        for (int window = 0; window < 5; ++window) {
            card.reset();
            pause(3000);
            if (card.xruns == 0) break;
        }
        EXPECT_GT(card.heard.load(), 2 * 48000u) << pump;
        EXPECT_EQ(card.wrong.load(), 0u) << pump;
        EXPECT_GE(card.minimumDelay.load(), target / 2) << pump;
        EXPECT_LE(card.maximumDelay.load(), target + 9600 + 2 * period) << pump;
    };
    pause(500); // the first fill
    judge("monitor pump");

    broadcast.encoder.start();
    ASSERT_TRUE(settle([&] { return broadcast.encoder.phase().kind == StreamEncoder::Phase::Kind::live; }, 5000));
    pause(500);
    judge("encoding pump");
    broadcast.encoder.stop();
}

TEST_F(StreamMonitorJack, ADeviceThatGoesAwayLeavesItQuiet) {
    auto card = std::make_unique<JackTestClient>(QStringLiteral("vorn-test-leaving"));
    JackTestClient::card(*card, 2, 0);
    Settings::setFlag("streammon.enabled", true);
    Settings::setText("streammon.device", "vorn-test-leaving");
    Broadcast broadcast;
    broadcast.monitor.restart();
    ASSERT_TRUE(broadcast.monitor.running()) << broadcast.monitor.status().toStdString();
    card.reset(); // its client disappears under the playing monitor
    pause(300);
    broadcast.monitor.restart();
    EXPECT_EQ(broadcast.monitor.status(), "Gekozen interface is er niet");
    EXPECT_FALSE(broadcast.monitor.running());
}

// Not on the shared server: this one is stopped under the running monitor.
TEST(StreamMonitorJackLoss, AServerThatGoesAwayLeavesItQuiet) {
    JackServer server(QStringLiteral("vorn-test-monitor-loss"), 48000, 2, 0);
    server.select();
    server.start();
    Settings::setFlag("streammon.enabled", true);
    Broadcast broadcast;
    broadcast.monitor.restart();
    ASSERT_TRUE(broadcast.monitor.running()) << broadcast.monitor.status().toStdString();
    server.stop();
    pause(500);
    broadcast.monitor.restart(); // returns: nothing waits for the gone server
    EXPECT_FALSE(broadcast.monitor.running());
    EXPECT_EQ(broadcast.monitor.status(), "Gekozen interface is er niet");
}

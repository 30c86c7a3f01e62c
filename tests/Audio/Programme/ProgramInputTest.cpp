// The programme input on a JACK dummy server: helper cards with physical capture
// ports play into it, and what it hands on (meter, taps) is read back.
#include "Audio/Programme/ProgramInput.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "support/JackServer.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;
using Source = ProgramInput::MeterSource;

namespace {

// A -20 dBFS peak sine through libebur128, as the input's meter should measure it.
struct Reference {
    double momentary = 0, shortTerm = 0;
    explicit Reference(double amplitude, double seconds) {
        ebur128_state* state = ebur128_init(2, 48000, EBUR128_MODE_M | EBUR128_MODE_S);
        std::vector<float> frames(size_t(seconds * 48000) * 2);
        for (size_t i = 0; i < frames.size() / 2; ++i)
            frames[2 * i] = frames[2 * i + 1] = ToneCard::value(amplitude, i);
        ebur128_add_frames_float(state, frames.data(), frames.size() / 2);
        ebur128_loudness_momentary(state, &momentary);
        ebur128_loudness_shortterm(state, &shortTerm);
        ebur128_destroy(&state);
    }
};

struct TapReading {
    int64_t frames = 0;
    float peak = 0;
    double rms = 0;
};

TapReading drain(AudioTap& tap) {
    std::vector<float> l(AudioTap::capacity), r(AudioTap::capacity);
    TapReading reading;
    double sum = 0;
    for (int64_t got; (got = tap.read(l.data(), r.data(), int64_t(l.size()))) > 0;) {
        for (int64_t i = 0; i < got; ++i) {
            reading.peak = std::max({reading.peak, std::fabs(l[size_t(i)]), std::fabs(r[size_t(i)])});
            sum += double(l[size_t(i)]) * l[size_t(i)];
        }
        reading.frames += got;
    }
    reading.rms = reading.frames ? std::sqrt(sum / double(reading.frames)) : 0;
    return reading;
}

class ProgramInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(JackServer::shared().running()); }

    // The service trio as the application has it, with hand-ticked timers.
    void create() {
        output = std::make_unique<ProcessedOutput>(tool,
                                                   ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"});
        input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{numbers.factory(), false});
    }
    void TearDown() override {
        input.reset();
        output.reset();
    }

    ManualTimer stats, numbers;
    StereoTool tool;
    std::unique_ptr<ProcessedOutput> output;
    std::unique_ptr<ProgramInput> input;
};

} // namespace

TEST_F(ProgramInputTest, AToneAtMinus20ShowsTheMetersFiguresAndReachesBothTaps) {
    ToneCard card("vorn-test-tone", 2, 0.1); // -20 dBFS
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-tone");
    create();
    // Creation schedules the start: nothing runs before the main queue does.
    EXPECT_FALSE(input->hasUnit());
    EXPECT_EQ(input->status(), "Uit");
    ASSERT_TRUE(settle([&] { return input->hasUnit(); })) << input->status().toStdString();
    EXPECT_EQ(input->status(), "vorn-test-tone · kanaal 1/2");
    EXPECT_EQ(input->sampleRate(), 48000.0);
    input->tap().setActive(true);
    input->loggerTap().setActive(true);
    const uint64_t playedBefore = card.framesPlayed();

    pause(3600); // more than the 3 s of the short-term window
    input->meter().updateNumbers();
    const ProgramLevels levels = input->display().numbers();
    // Read at the moment of the last block, so the bars have not fallen yet however
    // late this thread runs on a busy machine.
    const double lastBlock = input->meter().sharedState().stamp;
    const auto bars = input->bars(lastBlock);
    const Reference reference(0.1, 3.6);
    EXPECT_TRUE(levels.active);
    EXPECT_NEAR(bars.left, -20.0, 0.15);
    EXPECT_NEAR(bars.right, -20.0, 0.15);
    EXPECT_NEAR(bars.holdLeft, -20.0, 0.15);
    EXPECT_NEAR(levels.momentary, reference.momentary, 0.1);
    EXPECT_NEAR(levels.shortTerm, reference.shortTerm, 0.1);
    EXPECT_NEAR(levels.integrated, reference.shortTerm, 0.1);
    EXPECT_NEAR(input->momentaryNow(), reference.momentary, 0.1);
    EXPECT_NEAR(*input->levelNow(lastBlock), -20.0, 0.15);
    EXPECT_FALSE(levels.clipped);

    // Both taps got the programme, about 3.6 s of it: what the card played while they
    // were open (on a busy machine the server may skip periods, for both alike).
    for (AudioTap* tap : {&input->tap(), &input->loggerTap()}) {
        const double played = double(card.framesPlayed() - playedBefore);
        const TapReading reading = drain(*tap);
        EXPECT_NEAR(double(reading.frames), played, 0.3 * 48000);
        EXPECT_NEAR(reading.peak, 0.1, 1e-4);
        EXPECT_NEAR(reading.rms, 0.1 / std::sqrt(2.0), 1e-3);
    }

    // Full scale lights the clip lamp.
    card.level.store(1.0);
    pause(200);
    input->meter().updateNumbers();
    EXPECT_TRUE(input->display().numbers().clipped);

    // Switched off: the numbers go inactive at once; the taps are left as they are.
    input->setEnabled(false);
    EXPECT_EQ(input->status(), "Uit");
    EXPECT_FALSE(input->hasUnit());
    EXPECT_EQ(input->display().numbers(), ProgramLevels::inactive());
    EXPECT_EQ(Settings::flag("pgm.enabled"), false);
    EXPECT_TRUE(input->tap().state().active);
    EXPECT_GT(input->tap().state().write, 0);
}

TEST_F(ProgramInputTest, TheDeviceAndChannelPairItOpens) {
    JackTestClient two("vorn-test-two");
    JackTestClient::card(two, 0, 2);
    JackTestClient mono("vorn-test-mono");
    JackTestClient::card(mono, 0, 1);
    JackTestClient checker("vorn-test-checker");
    checker.activate();
    create();
    const AudioInputDevice first = AudioDeviceManager::inputDevices().front();
    struct Case {
        std::optional<QString> device;
        int firstChannel;
        QString status, left, right;
    };
    const QList<Case> cases = {
        {"vorn-test-two", 0, "vorn-test-two · kanaal 1/2", "vorn-test-two:capture_1",
         "vorn-test-two:capture_2"},
        {"vorn-test-two", 5, "vorn-test-two · kanaal 2/2", "vorn-test-two:capture_2",
         "vorn-test-two:capture_2"},
        {"vorn-test-mono", 0, "vorn-test-mono · kanaal 1/1", "vorn-test-mono:capture_1",
         "vorn-test-mono:capture_1"},
        // A stored device that is not connected: the first device, and no error.
        {"vorn-test-weg", 0, first.name + " · kanaal 1/2", first.uid + ":capture_1",
         first.uid + ":capture_2"},
        {std::nullopt, 0, first.name + " · kanaal 1/2", first.uid + ":capture_1", first.uid + ":capture_2"},
    };
    input->setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        input->setDeviceUID(c.device);
        input->setFirstChannel(c.firstChannel);
        ASSERT_TRUE(input->hasUnit());
        EXPECT_EQ(input->status(), c.status);
        const QStringList ports = input->unitPortNames();
        checker.expectConnections(ports.value(0), QStringList{c.left});
        checker.expectConnections(ports.value(1), QStringList{c.right});
        EXPECT_EQ(Settings::text("pgm.device"), c.device);
        EXPECT_EQ(Settings::integer("pgm.channel"), c.firstChannel);
    }
    EXPECT_EQ(Settings::flag("pgm.enabled"), true);

    // Shown in the interface language in force, also a status made before the switch.
    input->setDeviceUID(QStringLiteral("vorn-test-mono"));
    AppLanguage::shared().set("en");
    EXPECT_EQ(input->status(), "vorn-test-mono · channel 1/1");
    AppLanguage::shared().set("nl");
}

// The device is pulled out while the input runs: one status text and one log
// line, silence on the taps from then on, capture again at the next restart.
TEST_F(ProgramInputTest, AVanishingDeviceGivesSilenceUntilTheNextRestart) {
    auto card = std::make_unique<ToneCard>("vorn-test-console", 2, 0.5);
    Settings::setText("pgm.device", "vorn-test-console");
    create();
    input->setEnabled(true);
    ASSERT_EQ(input->status(), "vorn-test-console · kanaal 1/2");
    input->tap().setActive(true);
    pause(300);
    EXPECT_NEAR(drain(input->tap()).peak, 0.5, 1e-3);

    card.reset();
    ASSERT_TRUE(settle([&] { return input->deviceLost(); }));
    const QString logLine = "Program-ingang: vorn-test-console is weg; stilte tot de ingang opnieuw start";
    EXPECT_EQ(input->status(), "vorn-test-console is weg – geen programmasignaal");
    EXPECT_TRUE(input->hasUnit()); // it still runs, on silence
    drain(input->tap());
    output->ring().setActive(true); // as a running processed output has it
    pause(300);
    const TapReading silent = drain(input->tap());
    EXPECT_GT(silent.frames, 4800);
    EXPECT_EQ(silent.peak, 0.0f);
    EXPECT_GT(output->ring().count(), 4800); // the processed output gets silence, no gap

    // The device comes back: still silence, and no second log line, until a restart.
    card = std::make_unique<ToneCard>("vorn-test-console", 2, 0.5);
    pause(300);
    EXPECT_EQ(drain(input->tap()).peak, 0.0f);
    EXPECT_EQ(logCount(AppLog::Kind::error, logLine), 1);
    EXPECT_EQ(input->status(), "vorn-test-console is weg – geen programmasignaal");

    input->restart();
    EXPECT_EQ(input->status(), "vorn-test-console · kanaal 1/2");
    EXPECT_FALSE(input->deviceLost());
    drain(input->tap());
    pause(300);
    EXPECT_NEAR(drain(input->tap()).peak, 0.5, 1e-3);
    EXPECT_EQ(logCount(AppLog::Kind::error, logLine), 1);
}

TEST_F(ProgramInputTest, EveryStartRestartsTheProcessedOutputAndTheStreamMonitor) {
    create();
    int monitorRestarts = 0;
    bool monitorEnabled = false;
    input->setHooks({[&] { return monitorEnabled; }, [&] { ++monitorRestarts; }, nullptr, nullptr});
    input->setEnabled(true);
    EXPECT_EQ(output->status(), ""); // the processed output is switched off: not touched
    pause(50);
    EXPECT_EQ(monitorRestarts, 0);

    Settings::setFlag("stereotool.output.enabled", true);
    monitorEnabled = true;
    input->restart();
    EXPECT_EQ(output->status(), "Stereo Tool draait niet"); // restarted, and stopped at the chain
    EXPECT_EQ(monitorRestarts, 0);                          // asynchronously, on the main queue
    pause(50);
    EXPECT_EQ(monitorRestarts, 1);

    // Stopping restarts neither.
    input->setEnabled(false);
    pause(50);
    EXPECT_EQ(monitorRestarts, 1);
    EXPECT_EQ(output->status(), "Stereo Tool draait niet");
}

namespace {
std::atomic<uint64_t> hostNanos{10'000'000'000};
uint64_t hostNow() noexcept { return hostNanos.load(); }
} // namespace

// The chosen source has the meter; the input takes over after half a second
// without a block from it and hands back as soon as it delivers again.
TEST_F(ProgramInputTest, TheChosenMeterSourceAndTheInputsHandover) {
    create();
    int pumpUpdates = 0;
    input->setHooks({nullptr, nullptr, [&] { ++pumpUpdates; }, nullptr});
    HostClock::setSource(hostNow);
    input->meter().startUnit(48000, 20);
    auto feed = [&](Source from, float level) {
        std::vector<float> block(480, level);
        input->meter().updateNumbers(); // clears the peaks since the last reading
        input->meterFeed(from, block.data(), block.data(), 480);
        return input->meter().sharedState().peakL;
    };
    auto at = [](double seconds) { hostNanos = 10'000'000'000 + uint64_t(seconds * 1e9); };

    at(0);
    EXPECT_EQ(feed(Source::input, 0.1f), 0.1f);
    EXPECT_EQ(feed(Source::output, 0.2f), 0.0f); // not chosen
    input->setMeterSource(Source::output);
    EXPECT_EQ(pumpUpdates, 1);
    EXPECT_EQ(Settings::text("pgm.meterSource"), "output");
    EXPECT_EQ(feed(Source::input, 0.1f), 0.1f); // the output has not delivered yet
    EXPECT_EQ(feed(Source::output, 0.2f), 0.2f);
    at(0.4);
    EXPECT_EQ(feed(Source::input, 0.1f), 0.0f);
    EXPECT_EQ(feed(Source::stream, 0.3f), 0.0f);
    at(0.51);
    EXPECT_EQ(feed(Source::input, 0.1f), 0.1f); // the output fell silent: the input has the meter
    EXPECT_EQ(feed(Source::output, 0.2f), 0.2f);
    at(0.6);
    EXPECT_EQ(feed(Source::input, 0.1f), 0.0f); // and back
    EXPECT_EQ(feed(Source::input, 0.1f), 0.0f);
    input->setMeterSource(Source::output); // no change: no store, no pump update
    EXPECT_EQ(pumpUpdates, 1);
    input->setMeterSource(Source::stream);
    EXPECT_EQ(feed(Source::stream, 0.3f), 0.3f);
    EXPECT_EQ(feed(Source::output, 0.2f), 0.0f);
    EXPECT_EQ(pumpUpdates, 2);
    EXPECT_EQ(feed(Source::input, 0.1f), 0.0f);
    HostClock::setSource(nullptr);
}

TEST_F(ProgramInputTest, SettingsAndMeterSourcesAsStored) {
    struct Row {
        Source source;
        QString raw;
        int code;
        QString label;
    };
    const QList<Row> rows = {
        {Source::input, "input", 0, "Program-ingang (vóór bewerking)"},
        {Source::output, "output", 1, "Zendketen (na Stereo Tool)"},
        {Source::stream, "stream", 2, "Stream (na Stereo Tool en stream-plugins)"},
    };
    ASSERT_EQ(ProgramInput::allMeterSources().size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ProgramInput::allMeterSources()[i], rows[i].source);
        EXPECT_EQ(ProgramInput::toString(rows[i].source), rows[i].raw);
        EXPECT_EQ(ProgramInput::meterSourceFromString(rows[i].raw), rows[i].source);
        EXPECT_EQ(ProgramInput::code(rows[i].source), rows[i].code);
        EXPECT_EQ(ProgramInput::label(rows[i].source), rows[i].label);
    }
    EXPECT_EQ(ProgramInput::meterSourceFromString("Output"), Source::input);
    EXPECT_EQ(ProgramInput::meterSourceFromString(""), Source::input);

    // Absent or of the wrong type: the defaults.
    Settings::setText("pgm.enabled", "ja");
    Settings::setText("pgm.channel", "2.5");
    Settings::setText("pgm.meterSource", "zender");
    Settings::setText("pgm.fall", "snel");
    create();
    EXPECT_FALSE(input->enabled());
    EXPECT_EQ(input->deviceUID(), std::nullopt);
    EXPECT_EQ(input->firstChannel(), 0);
    EXPECT_EQ(input->meterSource(), Source::input);
    EXPECT_EQ(input->fallRate(), 20.0);
    EXPECT_EQ(input->status(), "Uit");
    EXPECT_EQ(numbers.interval, 0) << "the numbers timer was not asked for";

    std::vector<double> busFalls;
    input->setHooks({nullptr, nullptr, nullptr, [&](double fall) { busFalls.push_back(fall); }});
    int changes = 0;
    QObject::connect(input.get(), &ProgramInput::changed, [&] { ++changes; });
    input->setFallRate(12.5);
    EXPECT_EQ(Settings::number("pgm.fall"), 12.5);
    EXPECT_EQ(input->fallRate(), 12.5);
    EXPECT_EQ(input->meter().sharedState().fallRate, 12.5);
    EXPECT_EQ(busFalls, std::vector<double>{12.5});
    EXPECT_EQ(changes, 1);

    input->setDeviceUID(QStringLiteral("usb"));
    EXPECT_EQ(Settings::text("pgm.device"), "usb");
    input->setDeviceUID(std::nullopt);
    EXPECT_FALSE(Settings::contains("pgm.device"));
    input->setMeterSource(Source::stream);
    EXPECT_EQ(Settings::text("pgm.meterSource"), "stream");

    // Read back by a new service.
    Settings::setFlag("pgm.enabled", false);
    Settings::setText("pgm.device", "usb");
    Settings::setInteger("pgm.channel", 3);
    input.reset();
    input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{numbers.factory(), true});
    EXPECT_EQ(input->deviceUID(), "usb");
    EXPECT_EQ(input->firstChannel(), 3);
    EXPECT_EQ(input->meterSource(), Source::stream);
    EXPECT_EQ(input->meter().sharedState().fallRate, 12.5);
    EXPECT_EQ(numbers.interval, 0) << "switched off, the input runs no numbers timer";
}

// The whole server goes away under the running input, stopped or killed, and another
// of the same name starts: the input is back by itself on the ports it had, and what
// reaches them reaches its taps (no silence in its place).
TEST(ProgramInputServer, TheLossOfTheServerIsShownOnceAndTheInputComesBackWithIt) {
    auto server = std::make_unique<JackServer>(QStringLiteral("vorn-test-pgm"), 48000, 2, 2);
    server->select();
    server->start();
    ASSERT_TRUE(settle([] { return !AudioDeviceManager::inputDevices().isEmpty(); }, 10000));
    StereoTool tool;
    ProcessedOutput output(tool);
    ProgramInput input(output, ProgramInput::Options{{}, false});
    input.setEnabled(true);
    ASSERT_EQ(input.status(), "system · kanaal 1/2");
    const QStringList ports = input.unitPortNames();
    ASSERT_EQ(ports.size(), 2);
    input.tap().setActive(true);
    const QString line = "Program-ingang: JACK-server weg; stilte tot de ingang opnieuw start";

    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "stopped");
        const int losses = killed ? 2 : 1;
        if (killed) server->kill();
        else server->stop();
        // The unit's own client hears of the end on JACK's thread, maybe after the device
        // list has lost the card: a device loss first, then the server's.
        ASSERT_TRUE(settle([&] { return input.status() == "JACK niet beschikbaar"; }, 5000))
            << input.status().toStdString();
        EXPECT_TRUE(input.deviceLost());
        EXPECT_FALSE(input.hasUnit());
        EXPECT_FALSE(input.capturing());
        pause(100);
        EXPECT_EQ(logCount(AppLog::Kind::error, line), losses);
        if (killed) {
            // A processed output asked to start meanwhile waits for the input, and
            // starts once the input is back.
            Settings::setFlag("stereotool.output.enabled", true);
            output.restart();
            EXPECT_EQ(output.status(), "Wacht op de program-ingang");
        }

        server->start();
        ASSERT_TRUE(settle([&] { return input.capturing(); }, 10000)) << input.status().toStdString();
        EXPECT_EQ(input.status(), "system · kanaal 1/2");
        EXPECT_TRUE(input.hasUnit());
        EXPECT_FALSE(input.deviceLost());
        EXPECT_EQ(input.unitPortNames(), ports);
        if (killed) {
            EXPECT_EQ(output.status(), "Stereo Tool draait niet"); // restarted, stopped at the chain
        }
        ToneCard tone("vorn-test-tone", 2, 0.5);
        ASSERT_TRUE(tone.client.connect("vorn-test-tone:capture_1", ports[0]));
        ASSERT_TRUE(tone.client.connect("vorn-test-tone:capture_2", ports[1]));
        EXPECT_TRUE(settle([&] { return std::fabs(drain(input.tap()).peak - 0.5f) < 1e-3f; }));
        EXPECT_EQ(logCount(AppLog::Kind::error, line), losses);
    }
    input.setEnabled(false);
    server->stop();
}

#include "Audio/Buses/OutputBus.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/DeviceProbe.h"
#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/MeterActivity.h"
#include "Audio/Engine/PlayerNode.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"
#include "Audio/JackTestClient.h"
#include "support/GainUnit.h"
#include "support/JackDBusServer.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;
using vorn::test::GainUnit;
using vorn::test::JackTestClient;
using vorn::test::waitUntil;

namespace {

std::atomic<uint64_t> frozenNanoseconds{0};
uint64_t frozenClock() noexcept { return frozenNanoseconds.load(); }

// A gain that counts its renders by the rate it was readied for.
class RateCountingUnit : public GainUnit {
public:
    RateCountingUnit() : GainUnit(1, "rates") {}
    int32_t render(uint32_t* flags, const AudioTimeStamp& time, uint32_t frames, int32_t bus,
                   AudioBufferList& output, const PullInput& pull) noexcept override {
        (outputFormat() && outputFormat()->sampleRate == 44100 ? at44100 : at48000).fetch_add(1);
        return GainUnit::render(flags, time, frames, bus, output, pull);
    }
    std::atomic<int> at48000{0}, at44100{0};
};

// waitUntil with the main loop running, for what the bus is told through it.
template <typename Condition> bool waitProcessing(Condition condition, int milliseconds = 5000) {
    return waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        milliseconds);
}

// jack_lsp -c as a map from each port to the ports it is connected to.
QMap<QString, QStringList> jackConnections() {
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), {QStringLiteral("-c")});
    lsp.waitForFinished(5000);
    QMap<QString, QStringList> map;
    QString port;
    for (const QString& line : QString::fromUtf8(lsp.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        if (line.startsWith(QLatin1Char(' '))) map[port].append(line.trimmed());
        else port = line.trimmed(), map[port];
    }
    return map;
}

AudioBufferList listOf(std::vector<float>& left, std::vector<float>& right) {
    return AudioBufferList::stereo(left.data(), right.data(), uint32_t(left.size()));
}

struct OutputBusTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(vorn::test::JackServer::shared().running());
        HostClock::setSource(&frozenClock);
        frozenNanoseconds = 10'000'000'000; // media time 10 s
    }
    void TearDown() override { HostClock::setSource(nullptr); }
    void measure(OutputBus& bus, float peak, double atSeconds, bool mono = false) {
        frozenNanoseconds = uint64_t(atSeconds * 1e9);
        std::vector<float> left(64, 0.0f), right(64, 0.0f);
        left[10] = -peak;
        right[20] = peak / 10;
        AudioBufferList list = listOf(left, right);
        if (mono) list.count = 1;
        busMeterNotify(&bus, renderActionPostRender, {}, 64, &list);
    }
};

} // namespace

TEST_F(OutputBusTest, AMeasuredLevelEndsTheMetersRest) {
    OutputBus bus(BusID::cart1);
    const uint32_t ticket = MeterActivity::beginRest();
    measure(bus, 0.0f, 10);
    EXPECT_TRUE(MeterActivity::resting()) << "silence leaves the meters asleep";
    measure(bus, 0.01f, 10.1);
    EXPECT_FALSE(MeterActivity::resting());
    MeterActivity::rest(ticket); // returns at once
}

TEST_F(OutputBusTest, MeterRisesAtOnceAndFallsLinearly) {
    OutputBus bus(BusID::cart1);
    EXPECT_TRUE(bus.notifyInstalled());
    EXPECT_EQ(bus.meterLevels(10).left, -90); // never measured
    EXPECT_EQ(bus.meterLevels(10).right, -90);

    measure(bus, 1.0f, 10); // full scale left, −20 dB right
    auto levels = bus.meterLevels(10);
    EXPECT_DOUBLE_EQ(levels.left, 0);
    EXPECT_NEAR(levels.right, -20, 1e-6); // 0.1 is no exact float
    levels = bus.meterLevels(11.5);
    EXPECT_DOUBLE_EQ(levels.left, -30);         // 1.5 s at 20 dB/s
    EXPECT_EQ(bus.meterLevels(100).right, -90); // never below −90

    // A reading follows the stored setting as soon as its change is announced, without
    // reading the settings file itself (the meter thread reads it at display rate).
    Settings::setNumber(QStringLiteral("pgm.fall"), 10);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(bus.meterLevels(11.5).left, -15);

    measure(bus, 0.0f, 11); // a silent block 1 s later: the envelope falls by 10 dB/s
    EXPECT_DOUBLE_EQ(bus.meterLevels(11).left, -10);
    bus.setCachedFall(5);
    measure(bus, 0.0f, 12);
    EXPECT_DOUBLE_EQ(bus.meterLevels(12).left, -15);

    // Before and after a render only the post-render call counts; a failed render is not metered.
    frozenNanoseconds = 13'000'000'000;
    std::vector<float> loud(64, 1.0f), loudR(64, 1.0f);
    AudioBufferList list = listOf(loud, loudR);
    busMeterNotify(&bus, renderActionPreRender, {}, 64, &list);
    busMeterNotify(&bus, renderActionPostRender | renderActionPostRenderError, {}, 64, &list);
    busMeterNotify(&bus, renderActionPostRender, {}, 64, nullptr);
    EXPECT_DOUBLE_EQ(bus.meterLevels(12).left, -15);

    // With a chain the render callback meters after it; the notify then measures nothing.
    ASSERT_TRUE(bus.setEffects({std::make_shared<GainUnit>(1.0f)}).empty());
    busMeterNotify(&bus, renderActionPostRender, {}, 64, &list);
    EXPECT_DOUBLE_EQ(bus.meterLevels(12).left, -15);
    bus.setEffects({});
    busMeterNotify(&bus, renderActionPostRender, {}, 64, &list);
    EXPECT_DOUBLE_EQ(bus.meterLevels(13).left, 0);
}

TEST_F(OutputBusTest, SilenceAndMonoLists) {
    OutputBus bus(BusID::cart2);
    measure(bus, 0.0f, 10);
    EXPECT_EQ(bus.meterLevels(10).left, -90); // the envelope is −100, read as −90
    OutputBus other(BusID::cart3);
    measure(other, 0.5f, 10, true); // one buffer: both channels show it
    const auto levels = other.meterLevels(10);
    EXPECT_DOUBLE_EQ(levels.left, 20 * std::log10(0.5));
    EXPECT_DOUBLE_EQ(levels.right, levels.left);

    // A render that met the notify's removal half-way passes no bus.
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    AudioBufferList list = listOf(left, right);
    EXPECT_EQ(busMeterNotify(nullptr, renderActionPostRender, {}, 64, &list), 0);
}

// The render thread meters while the main thread reads: every reading is one
// block's whole state. Block k comes at k seconds with a peak of k / total on both
// channels, so a reading's level follows from its stamp, and a reading that mixed
// two blocks shows.
TEST_F(OutputBusTest, MeterReadingsAreNeverTornBetweenBlocks) {
    OutputBus bus(BusID::cart4);
    constexpr int total = 200000;
    std::atomic<bool> done{false};
    std::thread renderThread([&] {
        std::vector<float> left(64), right(64);
        for (int k = 1; k <= total; ++k) {
            frozenNanoseconds = uint64_t(k) * 1'000'000'000;
            left[3] = right[7] = float(k) / float(total);
            AudioBufferList list = listOf(left, right);
            busMeterNotify(&bus, renderActionPostRender, {}, 64, &list);
        }
        done = true;
    });
    int readings = 0, torn = 0;
    while (!done) {
        const OutputBus::MeterState state = bus.meterState();
        if (state.stamp == 0) continue;
        ++readings;
        const double expected = 20 * std::log10(std::max(double(float(state.stamp) / float(total)), 0.00001));
        torn += state.envL != expected || state.envR != expected ? 1 : 0;
    }
    renderThread.join();
    EXPECT_GT(readings, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_DOUBLE_EQ(bus.meterState().envL, 0);
}

TEST_F(OutputBusTest, PlaysOnTheChosenChannelsOfTheDevice) {
    HostClock::setSource(nullptr); // real time: loads and the meter are measured as they happen
    OutputBus bus(BusID::playerA);
    bus.apply(BusRoute{QStringLiteral("system"), 2});
    ASSERT_FALSE(bus.lastError()) << bus.lastError()->toStdString();
    ASSERT_TRUE(bus.hal());
    EXPECT_EQ(bus.activeDeviceName(), "system");
    EXPECT_FALSE(bus.fellBack());
    EXPECT_EQ(bus.renderRate(), 48000);
    const QStringList ports = bus.hal()->portNames();
    EXPECT_EQ(ports, QStringList({"Vorn Playout:playerA out_left", "Vorn Playout:playerA out_right"}));
    auto connections = jackConnections();
    EXPECT_EQ(connections[ports.value(0)], QStringList{"system:playback_3"});
    EXPECT_EQ(connections[ports.value(1)], QStringList{"system:playback_4"});

    // A recorder beside the device gets what the bus plays.
    JackTestClient recorder(QStringLiteral("vorn-recorder"));
    recorder.recorder(48000);
    ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(ports.value(1), "vorn-recorder:in_right"));
    auto player = std::make_shared<PlayerNode>();
    OutputBus::allowLargeBuffers({player.get()});
    bus.engine().attach(player);
    ASSERT_FALSE(bus.engine().connect(*player, *bus.mixer(), AudioFormat{48000, 2}));
    auto tone = std::make_shared<PCMBuffer>(AudioFormat{48000, 2}, 4800);
    tone->setFrameLength(4800);
    for (uint32_t i = 0; i < 4800; ++i) {
        tone->channelData(0)[i] = float(i + 1) / 8192.0f;
        tone->channelData(1)[i] = -float(i + 1) / 8192.0f;
    }
    std::atomic<bool> completed{false};
    player->scheduleBuffer(tone, [&] { completed = true; });
    ASSERT_TRUE(bus.ensureRunning());
    player->play();
    ASSERT_TRUE(waitUntil([&] { return completed.load(); }));
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() >= 48000; }, 5000));
    recorder.close();
    if (recorder.xruns.load() > 0) GTEST_SKIP() << recorder.xruns.load() << " overloads of the server while recording";

    const auto start =
        std::find_if(recorder.left.begin(), recorder.left.end(), [](float v) { return v != 0; });
    ASSERT_NE(start, recorder.left.end());
    const size_t at = size_t(start - recorder.left.begin());
    ASSERT_LE(at + 4800, recorder.left.size());
    for (uint32_t i = 0; i < 4800; ++i) {
        ASSERT_EQ(recorder.left[at + i], tone->channelData(0)[i]) << "frame " << i;
        ASSERT_EQ(recorder.right[at + i], tone->channelData(1)[i]) << "frame " << i;
    }
    if (at + 4800 < recorder.left.size()) {
        EXPECT_EQ(recorder.left[at + 4800], 0.0f);
    }

    const auto performance = bus.takePerformance();
    ASSERT_TRUE(performance);
    EXPECT_GT(performance->load, 0);
    EXPECT_LT(performance->load, 1);
    EXPECT_EQ(performance->errors, 0);
    // The meter followed the tone (its peak is 4800 / 8192).
    EXPECT_GT(bus.meterLevels(HostClock::mediaTime()).left, -90);
}

// Applied without waiting (as at the station's start): the unit opens in the
// background, a tone started before it runs sounds once it does, and applying
// again or the bus's end while it opens leaves no client of it behind.
TEST_F(OutputBusTest, AUnitOpenedInTheBackgroundPlaysWhatWasStartedBeforeIt) {
    HostClock::setSource(nullptr);
    OutputBus bus(BusID::cart3);
    int started = 0;
    bus.onUnitStarted = [&] { ++started; };
    bus.applyWithoutWaiting(BusRoute{QStringLiteral("system"), 4});
    // The answer comes through the main loop, which has not run yet.
    ASSERT_TRUE(bus.unitStarting());
    EXPECT_FALSE(bus.lastError());
    EXPECT_EQ(bus.activeDeviceName(), "system");
    EXPECT_EQ(bus.renderRate(), 48000);

    auto player = std::make_shared<PlayerNode>();
    OutputBus::allowLargeBuffers({player.get()});
    bus.engine().attach(player);
    ASSERT_FALSE(bus.engine().connect(*player, *bus.mixer(), AudioFormat{48000, 2}));
    auto tone = std::make_shared<PCMBuffer>(AudioFormat{48000, 2}, 2400);
    tone->setFrameLength(2400);
    std::fill(tone->channelData(0), tone->channelData(0) + 2400, 0.25f);
    std::fill(tone->channelData(1), tone->channelData(1) + 2400, 0.25f);
    std::atomic<bool> completed{false};
    player->scheduleBuffer(tone, [&] { completed = true; });
    ASSERT_TRUE(bus.ensureRunning()) << "a deck may start while its unit opens";
    player->play();

    ASSERT_TRUE(waitProcessing([&] { return started == 1; }));
    EXPECT_FALSE(bus.unitStarting());
    EXPECT_FALSE(bus.lastError());
    ASSERT_TRUE(bus.hal());
    EXPECT_TRUE(bus.hal()->running());
    EXPECT_EQ(bus.hal()->portNames().value(0), "Vorn Playout:cart3 out_left");
    EXPECT_EQ(jackConnections()[bus.hal()->portNames().value(0)], QStringList{"system:playback_5"});
    EXPECT_TRUE(waitUntil([&] { return completed.load(); })) << "the tone played through the unit";
    EXPECT_GT(bus.meterLevels(HostClock::mediaTime()).left, -90);

    // Applied again while the next unit opens: the opening is waited for and closed.
    bus.applyWithoutWaiting(BusRoute{QStringLiteral("system"), 0});
    bus.apply(BusRoute{QStringLiteral("system"), 2});
    ASSERT_TRUE(bus.hal());
    EXPECT_TRUE(bus.hal()->running());
    EXPECT_EQ(jackConnections()[bus.hal()->portNames().value(0)], QStringList{"system:playback_3"});
    const auto unitsOfTheBus = [] {
        const QStringList ports = jackConnections().keys();
        return std::count_if(ports.begin(), ports.end(), [](const QString& port) {
            return port.startsWith("Vorn Playout:cart3") && port.endsWith(" out_left");
        });
    };
    EXPECT_TRUE(waitProcessing([&] { return unitsOfTheBus() == 1; })) << unitsOfTheBus();
    EXPECT_EQ(started, 1) << "an opening that was waited for is not reported";

    {
        OutputBus leaving(BusID::jingles);
        leaving.applyWithoutWaiting(BusRoute{});
        ASSERT_TRUE(leaving.unitStarting());
    }
    EXPECT_TRUE(waitProcessing([] { return !jackConnections().contains("Vorn Playout:jingles out_left"); }))
        << jackConnections().keys().join(", ").toStdString();
}

TEST_F(OutputBusTest, FirstChannelIsClampedToTheDevice) {
    JackTestClient card(QStringLiteral("vorn-test-card"));
    JackTestClient::card(card, 2, 0);
    ASSERT_TRUE(waitUntil([] {
        for (const auto& d : AudioDeviceManager::outputDevices())
            if (d.uid == "vorn-test-card") return true;
        return false;
    }));
    OutputBus bus(BusID::cart4);
    bus.apply(BusRoute{QStringLiteral("vorn-test-card"), 6});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    const QStringList ours = bus.hal()->portNames();
    // Channels as the device list orders them (6 is clamped to 2 − 2 = 0).
    const QStringList ports = AudioDeviceManager::playbackPorts(*bus.activeDeviceID());
    ASSERT_EQ(ports.size(), 2);
    card.expectConnections(ours.value(0), QStringList{ports[0]});
    card.expectConnections(ours.value(1), QStringList{ports[1]});

    OutputBus eight(BusID::jingles);
    eight.apply(BusRoute{QStringLiteral("system"), 7});
    ASSERT_TRUE(eight.hal());
    card.expectConnections(eight.hal()->portNames().value(0), QStringList{"system:playback_7"});
    card.expectConnections(eight.hal()->portNames().value(1), QStringList{"system:playback_8"});
}

TEST_F(OutputBusTest, MissingOrSilentDevicesFallBack) {
    JackTestClient card(QStringLiteral("vorn-test-card"));
    JackTestClient::card(card, 2, 0);
    OutputBus bus(BusID::preview);
    bus.apply(BusRoute{QStringLiteral("vorn-test-card"), 0});
    ASSERT_TRUE(bus.hal());
    EXPECT_EQ(bus.activeDeviceName(), "vorn-test-card");
    EXPECT_FALSE(bus.fellBack());

    card.close(); // the card goes away
    ASSERT_TRUE(waitUntil([] {
        for (const auto& d : AudioDeviceManager::outputDevices())
            if (d.uid == "vorn-test-card") return false;
        return true;
    }));
    bus.apply(BusRoute{QStringLiteral("vorn-test-card"), 2});
    EXPECT_EQ(bus.lastError(), QString("Gekozen interface is er niet – andere uitgang gebruikt"));
    EXPECT_TRUE(bus.fellBack());
    EXPECT_EQ(bus.activeDeviceName(), "system (vervanger)");
    ASSERT_TRUE(bus.hal());
    // The route's first channel holds on the replacement.
    EXPECT_EQ(jackConnections()[bus.hal()->portNames().value(0)], QStringList{"system:playback_3"});

    // A device that is there but does not answer the probe.
    const uint32_t systemID = AudioDeviceManager::outputDevices().front().id;
    JackTestClient spare(QStringLiteral("vorn-spare-card"));
    JackTestClient::card(spare, 2, 0);
    DeviceProbe::setProbeForTesting([systemID](uint32_t id) { return id != systemID; });
    bus.apply(BusRoute{QStringLiteral("system"), 0});
    EXPECT_EQ(bus.lastError(), QString("system: reageert niet – andere uitgang gebruikt"));
    EXPECT_EQ(bus.activeDeviceName(), "vorn-spare-card (vervanger)");
    EXPECT_TRUE(bus.fellBack());
    // Kept as its Dutch source and shown in the language in force when asked for:
    // a switch re-translates the whole text.
    AppLanguage::shared().set(QStringLiteral("en"));
    EXPECT_EQ(bus.lastError(), QString("system: reageert niet – andere uitgang gebruikt"));
    EXPECT_EQ(bus.lastErrorShown(), QString("system: not responding – using another output"));
    EXPECT_EQ(bus.activeDeviceName(), "vorn-spare-card (substitute)");
    AppLanguage::shared().set(QStringLiteral("nl"));
    EXPECT_EQ(bus.lastErrorShown(), QString("system: reageert niet – andere uitgang gebruikt"));
    EXPECT_TRUE(
        std::any_of(AppLog::shared().lines().begin(), AppLog::shared().lines().end(), [](const auto& line) {
            return line.kind == AppLog::Kind::warning &&
                   line.text == "system: reageert niet; andere uitgang gebruikt tot hij er weer is";
        }));

    DeviceProbe::setProbeForTesting([](uint32_t) { return false; });
    bus.apply(BusRoute{std::nullopt, 0});
    EXPECT_EQ(bus.lastError(), QString("Geen werkende audio-uitgang gevonden"));
    EXPECT_EQ(bus.activeDeviceName(), "-");
    EXPECT_FALSE(bus.activeDeviceID());
    EXPECT_FALSE(bus.hal());
    EXPECT_FALSE(bus.takePerformance());
    DeviceProbe::setProbeForTesting({});

    bus.apply(BusRoute{std::nullopt, 0}); // no UID: the system default, no replacement
    EXPECT_FALSE(bus.lastError());
    EXPECT_FALSE(bus.fellBack());
    EXPECT_EQ(bus.activeDeviceName(), "system");
}

TEST_F(OutputBusTest, EffectsAreReadiedSwappedAndReleased) {
    OutputBus bus(BusID::playerB);
    EXPECT_FALSE(bus.ensureRunning()); // no device: false, error untouched
    EXPECT_FALSE(bus.lastError());

    auto gain = std::make_shared<GainUnit>(2.0f);
    auto picky = std::make_shared<GainUnit>(3.0f, "picky");
    gain->latency = 64;
    picky->latency = 100;
    auto failures = bus.setEffects({gain, picky}); // before any route: readied at 48000
    EXPECT_TRUE(failures.empty());
    ASSERT_TRUE(bus.chain());
    EXPECT_EQ(bus.chain()->units().size(), 2u);
    EXPECT_TRUE(bus.meterAfterChain());
    EXPECT_EQ(bus.engine().outputLatencyFrames(), 164u); // the decks hear the chain's delay

    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.halContext());
    EXPECT_EQ(bus.halContext()->chain(), bus.chain()); // the running unit renders the same chain
    EXPECT_EQ(gain->outputFormat()->sampleRate, 48000);

    auto other = std::make_shared<GainUnit>(0.5f);
    failures = bus.setEffects({other});
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(gain->renderResourcesAllocated()); // dropped units are released
    EXPECT_FALSE(picky->renderResourcesAllocated());
    EXPECT_EQ(bus.halContext()->chain()->units().front(), other);

    failures = bus.setEffects({});
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(bus.chain());
    EXPECT_EQ(bus.engine().outputLatencyFrames(), 0u);
    EXPECT_FALSE(bus.halContext()->chain());
    EXPECT_FALSE(bus.meterAfterChain()); // the render notify meters again
    EXPECT_FALSE(other->renderResourcesAllocated());
    EXPECT_EQ(bus.effects().size(), 0u);
}

TEST_F(OutputBusTest, UnitsThatCannotBeReadiedAreLeftOutAndLoggedOnReapply) {
    class NoInput : public GainUnit {
    public:
        NoInput() : GainUnit(1, "kapot") {}
        int inputBusCount() const override { return 0; }
    };
    OutputBus bus(BusID::playerB);
    auto good = std::make_shared<GainUnit>(2.0f);
    auto broken = std::make_shared<NoInput>();
    const auto failures = bus.setEffects({broken, good});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, broken);
    EXPECT_EQ(failures[0].second, "Geen stereo-effect (geen in- of uitgang)");
    ASSERT_TRUE(bus.chain());
    EXPECT_EQ(bus.chain()->units(), std::vector<std::shared_ptr<EffectUnit>>{good});
    EXPECT_EQ(bus.effects().size(), 2u); // what was handed over, for the next application

    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.halContext());
    EXPECT_EQ(bus.halContext()->chain(), bus.chain());
    const auto& lines = AppLog::shared().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.kind == AppLog::Kind::warning &&
               line.text == "Player B: plugin kapot: Geen stereo-effect (geen in- of uitgang)";
    }));
}

TEST(OutputBusRate, ARateChangeReadiesTheEffectsAgain) {
    // A server of this test's own, so its rate can change under a running bus.
    const QString name = QStringLiteral("vorn-test-rate");
    auto rateNow = [] {
        const auto devices = AudioDeviceManager::outputDevices();
        return devices.isEmpty() ? 0.0
                                 : AudioDeviceManager::nominalSampleRate(devices.front().id).value_or(0);
    };
    auto server = std::make_unique<test::JackServer>(name, 48000, 2, 0);
    server->select();
    server->start();
    ASSERT_TRUE(waitUntil([&] { return rateNow() == 48000; }, 10000));

    class Picky : public GainUnit {
    public:
        Picky() : GainUnit(1, "picky") {}

    protected:
        bool supportsFormat(const AudioFormat& format) const override { return format.sampleRate != 44100; }
    };
    OutputBus bus(BusID::playerA);
    auto gain = std::make_shared<RateCountingUnit>();
    auto picky = std::make_shared<Picky>();
    ASSERT_TRUE(bus.setEffects({gain, picky}).empty());
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    EXPECT_EQ(bus.renderRate(), 48000);
    ASSERT_TRUE(waitUntil([&] { return gain->at48000.load() > 0; }));

    server.reset(); // the server goes away and comes back at another rate
    server = std::make_unique<test::JackServer>(name, 44100, 2, 0);
    server->start();
    ASSERT_TRUE(waitUntil([&] { return rateNow() == 44100; }, 10000));
    const int before = gain->at48000.load();
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    EXPECT_EQ(bus.renderRate(), 44100);
    // The chain readied at 48 kHz never ran a period of the 44.1 kHz unit.
    EXPECT_TRUE(waitUntil([&] { return gain->at44100.load() > 10; }));
    EXPECT_EQ(gain->at48000.load(), before);
    EXPECT_EQ(bus.engine().manualRenderingFormat().sampleRate, 44100);
    EXPECT_EQ(gain->outputFormat()->sampleRate, 44100);
    ASSERT_TRUE(bus.chain());
    EXPECT_EQ(bus.chain()->units(),
              std::vector<std::shared_ptr<EffectUnit>>{gain}); // the picky one is left out
    EXPECT_EQ(bus.effects().size(), 2u);
    const auto& lines = AppLog::shared().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.kind == AppLog::Kind::warning &&
               line.text == "Player A: plugin picky: Werkt niet in stereo op 44100 Hz";
    }));
    bus.setEffects({});
    server->stop();
}

// The server's rate changes under a running bus (a card re-clocked): the unit goes
// silent at once, and the bus, told on the main thread, applies its route again at
// the new rate with its effects readied for it.
TEST(OutputBusRate, ARateChangeUnderTheUnitSilencesItAndAppliesTheRouteAgain) {
    test::JackDBusServer server(QStringLiteral("vorn-test-switch"), 48000, 2, 0);
    server.select();
    server.start();
    ASSERT_TRUE(waitUntil([] { return !AudioDeviceManager::outputDevices().isEmpty(); }, 10000));

    OutputBus bus(BusID::jingles);
    auto gain = std::make_shared<RateCountingUnit>();
    ASSERT_TRUE(bus.setEffects({gain}).empty());
    bus.apply(BusRoute{QStringLiteral("system"), 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    EXPECT_EQ(bus.renderRate(), 48000);
    ASSERT_TRUE(waitUntil([&] { return gain->at48000.load() > 10; }));
    const std::shared_ptr<HALContext> oldContext = bus.halContext();

    server.switchRate(44100);
    // Silent before the main thread has done anything.
    EXPECT_TRUE(waitUntil([&] { return !oldContext->flag.load(); }, 10000));
    EXPECT_TRUE(bus.hal()->rateChanged());
    ASSERT_TRUE(waitProcessing([&] { return bus.renderRate() == 44100; }, 10000));
    EXPECT_NE(bus.halContext(), oldContext);
    ASSERT_TRUE(bus.hal());
    EXPECT_FALSE(bus.hal()->rateChanged());
    EXPECT_EQ(bus.hal()->sampleRate(), 44100);
    EXPECT_EQ(bus.engine().manualRenderingFormat().sampleRate, 44100);
    EXPECT_EQ(gain->outputFormat()->sampleRate, 44100);
    ASSERT_TRUE(bus.halContext()->chain());
    EXPECT_EQ(bus.halContext()->chain()->units(), std::vector<std::shared_ptr<EffectUnit>>{gain});
    EXPECT_FALSE(bus.lastError());
    EXPECT_TRUE(waitUntil([&] { return gain->at44100.load() > 10; }));
    const auto& lines = AppLog::shared().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.text == "Jingles: samplerate gewijzigd naar 44100 Hz, uitgang opnieuw ingesteld";
    }));
    bus.setEffects({});
}

namespace {
class FailingSource : public AudioNode {
public:
    uint32_t inputBusLimit() const override { return 0; }

protected:
    RenderStatus render(const AudioTimeStamp&, uint32_t, AudioBufferList&) noexcept override {
        return RenderStatus::error;
    }
};

int failureLines() {
    const auto& lines = AppLog::shared().lines();
    return int(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
        return line.kind == AppLog::Kind::error && line.text == QStringLiteral("Player A: een bron gaf geen audio en bleef stil");
    }));
}
} // namespace

// A source that fails to render is silent and the bus says so once per episode:
// not once per period, and again when it fails anew after a time without failures.
TEST(OutputBusFailures, ASourceThatFailsIsLoggedOncePerEpisode) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    OutputBus bus(BusID::playerA);
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    ASSERT_TRUE(bus.ensureRunning());
    auto failing = std::make_shared<FailingSource>();
    OutputBus::allowLargeBuffers({failing.get()});
    bus.engine().attach(failing);
    ASSERT_FALSE(bus.engine().connect(*failing, *bus.mixer(), AudioFormat{48000, 2}));
    ASSERT_TRUE(waitProcessing([&] { return failureLines() == 1; }));
    waitProcessing([] { return false; }, 2500); // more failing periods, the same episode
    EXPECT_EQ(failureLines(), 1);
    EXPECT_GT(bus.engine().failedInputRenders(), 100u);

    bus.engine().disconnectNodeOutput(*failing);
    waitProcessing([] { return false; }, 2500); // a look without failures ends the episode
    EXPECT_EQ(failureLines(), 1);
    ASSERT_FALSE(bus.engine().connect(*failing, *bus.mixer(), AudioFormat{48000, 2}));
    EXPECT_TRUE(waitProcessing([&] { return failureLines() == 2; }));
}

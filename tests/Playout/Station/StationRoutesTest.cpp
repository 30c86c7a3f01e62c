#include "Playout/Station/Station.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/DeckTestRig.h"
#include "Audio/Devices/DeviceProbe.h"
#include "Audio/JackTestClient.h"
#include "Audio/Engine/CompletionThread.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "support/JackServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::JackTestClient;
using vorn::test::settleUntil;

namespace {

const QString cardName = QStringLiteral("vorn-station-card");

struct StationRoutes : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(test::JackServer::shared().running());
        test::clearStationSettings();
        DeviceProbe::setProbeForTesting({});
    }
    // A station on the JACK server whose timers never fire by themselves: each
    // device-watch pass is run by the test.
    std::unique_ptr<Station> makeStation() {
        Station::Options options;
        options.timers = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
        options.rereadTags = [] {};
        options.safeStartAsked = [] { return false; };
        return std::make_unique<Station>(options);
    }
    static std::optional<uint32_t> cardID() {
        for (const auto& d : AudioDeviceManager::outputDevices())
            if (d.uid == cardName) return d.id;
        return std::nullopt;
    }
    static std::unique_ptr<JackTestClient> plugIn() {
        auto card = std::make_unique<JackTestClient>(cardName);
        JackTestClient::card(*card, 4, 0);
        return card;
    }
    // Watch passes until the condition holds: a device that just came back is probed
    // in the background and counts from the pass after its answer.
    template <typename Condition> bool watchUntil(Station& s, Condition condition) {
        return settleUntil([&] {
            s.checkDevices();
            return condition();
        });
    }
};

TEST_F(StationRoutes, DeviceThatLeavesFallsBackAndReturnsOnlyWhileIdle) {
    auto card = plugIn();
    auto station = makeStation();
    Station& s = *station;
    OutputBus& bus = s.bus(BusID::cart1);
    s.setRoute(BusRoute{cardName, 0}, BusID::cart1);
    ASSERT_EQ(bus.activeDeviceID(), cardID());
    EXPECT_FALSE(bus.fellBack());
    EXPECT_FALSE(s.busErrors().contains(BusID::cart1));
    // The first passes probe the card; once it answered it keeps its good answer.
    ASSERT_TRUE(settleUntil([&] { return cardID() && DeviceProbe::knownGood(*cardID()); }));
    s.checkDevices();
    EXPECT_FALSE(bus.fellBack());
    // Another program listens to the bus's own ports all along.
    const QStringList ports = bus.hal()->portNames();
    ASSERT_EQ(ports, QStringList({"Vorn Playout:cart1 out_left", "Vorn Playout:cart1 out_right"}));
    JackTestClient listener(QStringLiteral("vorn-station-listener"));
    listener.recorder(4800);
    ASSERT_TRUE(listener.connect(ports.value(0), QStringLiteral("vorn-station-listener:in_left")));
    const auto connectedTo = [&](const QString& device) {
        QStringList expected{device + QStringLiteral(":playback_1"),
                             QStringLiteral("vorn-station-listener:in_left")};
        expected.sort();
        return settleUntil([&] {
            QStringList connections = listener.connections(ports.value(0));
            connections.sort();
            return connections == expected;
        });
    };
    const QString lossLine = cardName + QStringLiteral(" is weg; andere uitgang gebruikt tot hij er weer is");
    const auto logged = [](const QString& text) {
        const QList<AppLog::Line> lines = test::caseLog();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const AppLog::Line& line) { return line.text == text; });
    };

    // Unplugged while nothing plays: the next pass falls back to the default device, on
    // the bus's own ports, and says so once.
    card.reset();
    ASSERT_TRUE(settleUntil([] { return !cardID(); }));
    s.checkDevices();
    EXPECT_TRUE(bus.fellBack());
    EXPECT_NE(bus.activeDeviceID(), std::nullopt);
    ASSERT_TRUE(s.busErrors().contains(BusID::cart1));
    EXPECT_EQ(s.busErrors()[BusID::cart1], "Gekozen interface is er niet – andere uitgang gebruikt");
    EXPECT_EQ(bus.hal()->portNames(), ports);
    EXPECT_TRUE(connectedTo(QStringLiteral("system")));
    s.checkDevices();
    EXPECT_EQ(logged(lossLine), 1);

    // Back while cart 1 is idle: restored, with the line, on the same ports.
    card = plugIn();
    ASSERT_TRUE(watchUntil(s, [&] { return !bus.fellBack(); }));
    EXPECT_EQ(bus.activeDeviceID(), cardID());
    EXPECT_EQ(logged(cardName + QStringLiteral(" is er weer; uitgang hersteld")), 1);
    EXPECT_FALSE(s.busErrors().contains(BusID::cart1));
    EXPECT_EQ(bus.hal()->portNames(), ports);
    EXPECT_TRUE(connectedTo(cardName));
    EXPECT_EQ(logged(lossLine), 1);

    // Unplugged and back while cart 1 plays: the bus stays on the fallback under the
    // sounding deck, and is restored by the first pass after it stopped.
    const QString path = test::TestEnvironment::home() + QStringLiteral("/cart.wav");
    ASSERT_TRUE(test::writeConstantWav(path, 48000, 48000 * 30, 0.3f, 0.3f));
    DeckPlayer& cart = s.cart(1);
    ASSERT_FALSE(cart.load(PlaylistItem(QUrl::fromLocalFile(path), QStringLiteral("cart"), {}, 30)));
    ASSERT_TRUE(settleUntil([&] { return cart.state() == DeckPlayer::State::ready && !cart.isLoading(); }));
    cart.play(0);
    ASSERT_EQ(cart.state(), DeckPlayer::State::playing);
    card.reset();
    ASSERT_TRUE(settleUntil([] { return !cardID(); }));
    s.checkDevices();
    EXPECT_TRUE(bus.fellBack());
    EXPECT_EQ(cart.state(), DeckPlayer::State::playing) << "carried over to the fallback";
    card = plugIn();
    ASSERT_TRUE(settleUntil([&] { return cardID() && DeviceProbe::knownGood(*cardID()); }));
    const qsizetype linesBefore = AppLog::shared().lines().size();
    for (int pass = 0; pass < 3; ++pass) s.checkDevices();
    EXPECT_TRUE(bus.fellBack()) << "never switched under a playing cart";
    EXPECT_EQ(AppLog::shared().lines().size(), linesBefore);
    cart.stop();
    s.checkDevices();
    EXPECT_FALSE(bus.fellBack());
    EXPECT_EQ(bus.activeDeviceID(), cardID());
}

TEST_F(StationRoutes, ChannelsOutsideTheDeviceAndUnknownDevicesNeverIndexPorts) {
    auto card = plugIn();
    auto station = makeStation();
    Station& s = *station;
    for (const int first : {-5, 3, 99}) {
        s.setRoute(BusRoute{cardName, first}, BusID::cart2);
        EXPECT_EQ(s.bus(BusID::cart2).activeDeviceID(), cardID()) << first;
        EXPECT_FALSE(s.bus(BusID::cart2).fellBack()) << first;
    }
    // A name that only matches as a pattern is no device.
    s.setRoute(BusRoute{QStringLiteral("vorn-station-.*"), 0}, BusID::cart3);
    EXPECT_TRUE(s.bus(BusID::cart3).fellBack());
    EXPECT_NE(s.bus(BusID::cart3).activeDeviceID(), cardID());
    const auto stored = Station::loadRoutes();
    EXPECT_EQ(stored[BusID::cart2], (BusRoute{cardName, 99}));
    EXPECT_EQ(stored[BusID::cart3], (BusRoute{QStringLiteral("vorn-station-.*"), 0}));
}

TEST_F(StationRoutes, SafeStartKeepsTheStoredRoutesAndEndsWithAChosenRoute) {
    auto card = plugIn();
    Station::saveRoutes({{BusID::playerA, BusRoute{cardName, 2}}, {BusID::cart1, BusRoute{cardName, 0}}});
    Station::Options options;
    options.timers = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
    options.rereadTags = [] {};
    options.safeStartAsked = [] { return true; };
    options.safeStartAlert = [] {};
    Station s(options);
    EXPECT_TRUE(s.safeStart());
    EXPECT_NE(s.bus(BusID::playerA).activeDeviceID(), cardID()) << "every bus on the system output";
    EXPECT_FALSE(s.bus(BusID::playerA).fellBack());
    EXPECT_EQ(s.routes()[BusID::playerA], (BusRoute{cardName, 2}));
    s.checkDevices(); // the watch is idle in safe start
    EXPECT_NE(s.bus(BusID::playerA).activeDeviceID(), cardID());
    EXPECT_EQ(Station::loadRoutes()[BusID::cart1], (BusRoute{cardName, 0}));

    s.setRoute(BusRoute{cardName, 2}, BusID::cart2);
    EXPECT_FALSE(s.safeStart());
    EXPECT_EQ(s.bus(BusID::cart2).activeDeviceID(), cardID());
    // The other buses follow their stored routes as the watch finds their devices.
    ASSERT_TRUE(watchUntil(s, [&] { return s.bus(BusID::playerA).activeDeviceID() == cardID(); }));
}

} // namespace

/*
 * Runs the audio routing page against a live JACK dummy server and looks at the real port
 * connections. The fixture adds a second JACK client as a two-channel card, builds a station of
 * its own and then the page on that station. A choice in the page goes through the station to the
 * stored routes and on to the JACK ports, and the tests check both ends. Connections and the list
 * of interfaces can lag behind a call, so they are polled.
 */
#include "Views/Settings/AudioRoutingSettings.h"

#include "Audio/Devices/DeviceProbe.h"
#include "Audio/JackTestClient.h"
#include "Playout/Station/Station.h"
#include "Views/Settings/SettingsTestRig.h"
#include "support/JackServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

using namespace vorn;
using namespace vorn::test;

namespace {

const QString cardName = QStringLiteral("vorn-settings-card");

// Player A's unit is a port pair of the program's one client, "Vorn Playout:playerA out_left"
// and "… out_right" (numbered "-2" … while an older pair of that name is still leaving); its
// port on the device port, and nothing else.
bool playerASide(const JackTestClient& looker, const QString& devicePort, const QString& side) {
    // Polled, as a connection can appear some time after the route changes. Requiring exactly one
    // connection also catches an old one that was left behind.
    return QTest::qWaitFor(
        [&] {
            const QStringList found = looker.connections(devicePort);
            return found.size() == 1 &&
                   QRegularExpression("^Vorn Playout:playerA(-\\d+)? out_" + side + "$").match(found[0]).hasMatch();
        },
        5000);
}

QStringList entries(QComboBox* picker) {
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i) texts << picker->itemText(i);
    return texts;
}

// The Audio page over a station on the JACK dummy server ("system", 8 channels) with a
// two-channel card beside it.
class AudioRoutingJackTest : public SettingsCase {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // server.
        ASSERT_TRUE(JackServer::shared().running());
        SettingsCase::SetUp();
        // Clears any probe set for testing, so that the card made below can turn up in the page's
        // list.
        DeviceProbe::setProbeForTesting({});
        card = std::make_unique<JackTestClient>(cardName);
        JackTestClient::card(*card, 2, 0);
        Station::Options options;
        // The timers are plain objects that drop their callback, so no periodic work of the
        // station runs during a test.
        options.timers = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
        options.rereadTags = [] {};
        options.safeStartAsked = [] { return false; };
        live = std::make_unique<Station>(options);
        live->setCartCount(2);
        live->setJinglesEnabled(false);
    }
    void TearDown() override {
        // The page refers to the station, so it goes first; the card outlives both.
        page.reset();
        live.reset();
        card.reset();
        SettingsCase::TearDown();
    }
    void show() {
        page = std::make_unique<AudioRoutingSettings>(*live, monitor, input);
        page->resize(800, 640);
        page->show();
        // The card's name in the picker is the sign that the interfaces have been read. Choosing
        // before that would find no entry for the card.
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker("device.playerA")->findData(cardName) >= 0; }, 10000))
            << "the page reads the interfaces when it comes on screen";
    }
    QComboBox* picker(const QString& name) const { return page->findChild<QComboBox*>(name); }

    std::unique_ptr<JackTestClient> card;
    std::unique_ptr<Station> live;
    std::unique_ptr<AudioRoutingSettings> page;
};

} // namespace

TEST_F(AudioRoutingJackTest, MovingAPlayerToTheCardStoresItsRouteAndConnectsItsPorts) {
    live->setRoute(BusRoute{QString("system"), 4}, BusID::playerA);
    show();
    EXPECT_EQ(picker("device.playerA")->currentData().toString(), "system");
    EXPECT_EQ(entries(picker("channel.playerA")), (QStringList{"1 / 2", "3 / 4", "5 / 6", "7 / 8"}));
    EXPECT_EQ(picker("channel.playerA")->currentText(), "5 / 6");
    // JACK numbers its ports from 1, so first channel 4 is playback_5.
    EXPECT_TRUE(playerASide(*card, "system:playback_5", "left")) << card->connections("system:playback_5").join(",").toStdString();

    chooseData(picker("device.playerA"), cardName);
    const QJsonObject routes = QJsonDocument::fromJson(Settings::text(Station::Keys::routes)->toUtf8()).object();
    // The default of -1 tells a missing value from a stored 0. Channel 4 does not exist on the
    // two-channel card, so the pair went back to the first.
    EXPECT_EQ(routes["playerA"].toObject()["firstChannel"].toInt(-1), 0);
    EXPECT_EQ(routes["playerA"].toObject()["deviceUID"].toString(), cardName);
    EXPECT_TRUE(playerASide(*card, cardName + ":playback_1", "left"));
    EXPECT_TRUE(playerASide(*card, cardName + ":playback_2", "right"));
    // The old connection has to be gone too, or the player would sound on both interfaces.
    card->expectConnections("system:playback_5", {});
}

TEST_F(AudioRoutingJackTest, ABusErrorShowsUnderItsRowOnlyWhenTheRowIsThere) {
    live->setRoute(BusRoute{QString("vorn-gone"), 0}, BusID::playerB);
    // With two carts set in SetUp, cart 3 has no row, yet the station still records an error for
    // it.
    live->setRoute(BusRoute{QString("vorn-gone"), 0}, BusID::cart3);
    ASSERT_TRUE(live->busErrors().contains(BusID::playerB));
    ASSERT_TRUE(live->busErrors().contains(BusID::cart3));
    show();
    QStringList rows;
    for (const BusID bus : allBusIDs())
        if (picker("device." + toString(bus))) rows << displayName(bus);
    EXPECT_EQ(rows, (QStringList{"Player A", "Player B", "Cart 1", "Cart 2", "PFL / preview (editor)"}));
    auto* error = page->findChild<QLabel*>("error.playerB");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), live->busErrors().value(BusID::playerB));
    // The error of a bus without a row must not leave a loose label on the page.
    EXPECT_EQ(page->findChild<QLabel*>("error.cart3"), nullptr);
    EXPECT_EQ(picker("device.playerB")->currentText(), "Niet aangesloten");
}

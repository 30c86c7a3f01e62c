/*
 * Checks the state of a Station right after construction: which defaults and stored settings it
 * takes up, how decks are tied to buses, and how routes pass through Settings and back. The tests
 * build their station through StationRig, whose render call moves time on by a number of seconds,
 * except the last one, which runs on real timers. Settings and AppLog are shared across stations,
 * so settings are cleared before a test and log checks count from a position noted beforehand.
 */
#include "Playout/Station/Station.h"

#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

struct StationStart : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }
};

TEST_F(StationStart, FirstLaunchStoresOnlyTheCrossfade) {
    StationRig rig;
    Station& s = *rig.station;
    EXPECT_EQ(s.crossfade(), 0);
    EXPECT_EQ(s.warningTime(), 10);
    EXPECT_EQ(s.fadeOnNext(), 2);
    EXPECT_EQ(s.fadeManual(), 3);
    EXPECT_EQ(s.cartCount(), 2);
    EXPECT_TRUE(s.jinglesEnabled());
    EXPECT_FALSE(s.autoMode());
    EXPECT_FALSE(s.safeStart());
    EXPECT_EQ(Settings::number(QStringLiteral("crossfade")), 0.0);
    // These four run on their defaults at first launch and must stay absent from Settings; only
    // the crossfade is stored.
    for (const char* key : {"warningTime", "fadeOnNext", "fadeManual", "cartCount"})
        EXPECT_FALSE(Settings::contains(QString::fromLatin1(key))) << key;
}

TEST_F(StationStart, StoredValuesAreReadAndWrittenBack) {
    struct Case {
        const char* stored;
        int cartCount;
    };
    // Of these counts 0, 2 and 4 are kept, while 3 and the non-numeric text both become 2. The
    // corrected value also replaces the stored one, which is why Settings is read again after
    // construction.
    for (const Case c : {Case{"3", 2}, Case{"0", 0}, Case{"4", 4}, Case{"2", 2}, Case{"vier", 2}}) {
        // The station of the previous pass has written to Settings, so each pass has to start from
        // a cleared state.
        test::clearStationSettings();
        Settings::setText(QStringLiteral("cartCount"), QString::fromLatin1(c.stored));
        Settings::setNumber(QStringLiteral("crossfade"), 2.5);
        Settings::setNumber(QStringLiteral("fadeManual"), 1.5);
        Settings::setText(QStringLiteral("jingles.enabled"), QStringLiteral("ja")); // no flag: counts as on
        StationRig rig;
        EXPECT_EQ(rig.station->cartCount(), c.cartCount) << c.stored;
        EXPECT_EQ(Settings::integer(QStringLiteral("cartCount")), c.cartCount) << c.stored;
        EXPECT_EQ(rig.station->crossfade(), 2.5);
        EXPECT_EQ(rig.station->fadeManual(), 1.5);
        EXPECT_TRUE(rig.station->jinglesEnabled());
    }
}

TEST_F(StationStart, TagReReadRunsOnceAfterAnUpgrade) {
    {
        StationRig rig;
        rig.render(1.4);
        EXPECT_EQ(rig.rereads, 0) << "the re-read waits 1.5 s";
        // The version is stored only when the re-read comes due. A station closed before that
        // leaves the key absent, and the next start tries again.
        EXPECT_FALSE(Settings::contains(QStringLiteral("tagReaderVersion")));
        // 1.4 s plus 0.2 s makes 1.6 s, just past the 1.5 s wait.
        rig.render(0.2);
        ASSERT_TRUE(rig.settleUntil([&] { return rig.rereads == 1; }));
        EXPECT_EQ(Settings::integer(QStringLiteral("tagReaderVersion")), 2);
        rig.render(2);
        EXPECT_EQ(rig.rereads, 1);
    }
    StationRig again; // version 2 stored: no re-read
    again.render(2);
    EXPECT_EQ(again.rereads, 0);
    // An older stored version, 1 against the current 2, brings the re-read back just as a missing
    // one does.
    Settings::setInteger(QStringLiteral("tagReaderVersion"), 1);
    StationRig older;
    older.render(2);
    EXPECT_TRUE(older.settleUntil([&] { return older.rereads == 1; }));
}

TEST_F(StationStart, DecksAndBusesAsCreated) {
    StationRig rig;
    Station& s = *rig.station;
    EXPECT_EQ(s.playerA().name(), "A");
    // Addresses are compared, so the deck must use the station's own bus object and not an equal
    // copy.
    EXPECT_EQ(&s.playerA().bus(), &s.bus(BusID::playerA));
    EXPECT_EQ(s.playerB().name(), "B");
    EXPECT_EQ(&s.playerB().bus(), &s.bus(BusID::playerB));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(s.cart(n).name(), QStringLiteral("Cart %1").arg(n));
        // Carts count from 1 but the bus table from 0, so cart 1 takes entry 0.
        EXPECT_EQ(&s.cart(n).bus(), &s.bus(Station::cartBuses()[size_t(n - 1)]));
    }
    // Four cart decks exist although cartCount is 2 here, so that setting does not decide how many
    // are created.
    EXPECT_EQ(s.carts().size(), 4u);
    EXPECT_EQ(s.preview().name(), "Preview");
    EXPECT_EQ(s.previewNext().name(), "Preview 2");
    EXPECT_EQ(s.pflPlayer().name(), "PFL");
    for (DeckPlayer* d : s.decks(BusID::preview)) EXPECT_EQ(&d->bus(), &s.bus(BusID::preview));
    EXPECT_EQ(s.decks(BusID::preview).size(), 3u);
    for (const BusID id : allBusIDs()) EXPECT_EQ(s.bus(id).id(), id);
}

TEST_F(StationStart, AutoModeLogsOnlyRealChanges) {
    StationRig rig;
    Station& s = *rig.station;
    QSignalSpy changes(&s, &Station::autoModeChanged);
    const qsizetype before = AppLog::shared().lines().size();
    // A new station is already out of automatic mode, so this call changes nothing and must log
    // nothing.
    s.setAutoMode(false);
    EXPECT_EQ(AppLog::shared().lines().size(), before);
    // Three calls but two changes: on, on again without effect, then off. Both the log and the
    // signal must count two.
    s.setAutoMode(true);
    s.setAutoMode(true);
    s.setAutoMode(false);
    const auto& lines = AppLog::shared().lines();
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines[before].text, "Naar automatisch");
    EXPECT_EQ(lines[before].kind, AppLog::Kind::control);
    EXPECT_EQ(lines[before + 1].text, "Naar live");
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(StationStart, SafeStartFromTheEnvironment) {
    qputenv("VORN_SAFE_START", "1");
    // With this hook emptied, the station takes its answer from the environment variable.
    StationRig rig([](Station::Options& o) { o.safeStartAsked = {}; });
    // The answer is already settled during construction. The variable holds for the whole process,
    // so left in place it would make the second station start safely too.
    qunsetenv("VORN_SAFE_START");
    EXPECT_TRUE(rig.station->safeStart());
    EXPECT_TRUE(test::lastLogContaining(QStringLiteral("Veilige start (Alt)")));
    EXPECT_EQ(rig.alerts, 0) << "the alert comes once the start has finished";
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.alerts, 1);
    StationRig normal([](Station::Options& o) { o.safeStartAsked = {}; });
    EXPECT_FALSE(normal.station->safeStart());
}

TEST_F(StationStart, SafeStartAlertIsAModalWarningShownAfterTheStart) {
    QString seen;
    int boxes = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Timeouts that come before the box is up find no modal widget and simply wait for the
        // next one.
        if (!box) return;
        ++boxes;
        seen = box->text() + QStringLiteral(" | ") + box->informativeText();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->buttons().size(), 1);
        box->defaultButton() ? box->defaultButton()->click() : box->buttons().constFirst()->click();
    });
    // Must run before the box appears: the box is modal and holds up the event processing below,
    // so only a timeout can press its button.
    answer.start();
    StationRig rig([](Station::Options& o) {
        o.safeStartAsked = [] { return true; };
        // Without an alert hook the station shows its own message box.
        o.safeStartAlert = {};
    });
    EXPECT_EQ(boxes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(seen, QStringLiteral("Veilige start | Alle uitgangen spelen nu via de systeemuitgang van Linux. Je gekozen "
                                   "interfaces zijn bewaard: kies ze opnieuw bij Instellingen → Audio als de interface "
                                   "weer werkt."));
}

} // namespace

namespace {

TEST_F(StationStart, StoredRouteTables) {
    const QString card = QStringLiteral("kaart (USB)");
    struct Case {
        const char* what;
        std::optional<QString> stored;
        BusRoute playerA;
    };
    // An unknown bus name is skipped and the rest is kept, but a known bus whose value lacks
    // firstChannel voids the whole table: the valid playerA route in the last case is dropped as
    // well.
    const Case cases[] = {
        {"nothing stored", std::nullopt, BusRoute{}},
        {"a bus and an unknown member",
         QString::fromUtf8(R"j({"playerA":{"deviceUID":"kaart (USB)","firstChannel":2},"studio":{"firstChannel":4}})j"),
         BusRoute{card, 2}},
        {"no JSON", QStringLiteral("{playerA"), BusRoute{}},
        {"a member that is no route", QString::fromUtf8(R"j({"playerA":{"deviceUID":"kaart (USB)","firstChannel":2},"cart1":{"deviceUID":"x"}})j"),
         BusRoute{}},
    };
    for (const Case& c : cases) {
        Settings::remove(QStringLiteral("routes"));
        if (c.stored) Settings::setText(QStringLiteral("routes"), *c.stored);
        const auto table = Station::loadRoutes();
        // Whatever was stored, the table has an entry for each of the eight buses, with a default
        // route where nothing usable was read.
        EXPECT_EQ(table.size(), 8) << c.what;
        for (const BusID id : allBusIDs())
            EXPECT_EQ(table.value(id), id == BusID::playerA ? c.playerA : BusRoute{}) << c.what;
    }
    // The stored form: compact JSON, one member per bus, "deviceUID" left out when absent.
    auto table = Station::defaultRoutes();
    table[BusID::cart1] = BusRoute{card, 2};
    Station::saveRoutes(table);
    EXPECT_EQ(Settings::text(QStringLiteral("routes")),
              QString::fromUtf8(R"j({"cart1":{"deviceUID":"kaart (USB)","firstChannel":2},"cart2":{"firstChannel":0},)j"
                             R"j("cart3":{"firstChannel":0},"cart4":{"firstChannel":0},"jingles":{"firstChannel":0},)j"
                             R"j("playerA":{"firstChannel":0},"playerB":{"firstChannel":0},"preview":{"firstChannel":0}})j"));
    // Routes are read during construction, so the station is built only after the table has been
    // saved.
    StationRig rig;
    EXPECT_EQ(rig.station->routes(), table);
}

} // namespace

namespace {

// With the application's own timers: the delayed re-read runs once, on a real
// single shot, and the 0.04 s tick runs.
TEST_F(StationStart, RealTimersRunTheDelayedWorkOnce) {
    int rereads = 0;
    Station::Options options;
    options.offline = true;
    options.rereadTags = [&] { ++rereads; };
    options.safeStartAsked = [] { return false; };
    Station s(options);
    const QString path = test::TestEnvironment::home() + QStringLiteral("/echt.wav");
    ASSERT_TRUE(test::writeConstantWav(path, 48000, 48000, 0.5f, 0.5f));
    // Attached before the playlist is set, so the one status change cannot slip by unseen.
    QSignalSpy status(&s.statusChanges(), &ChangeNotifier::changed);
    s.setPlaylist({PlaylistItem(QUrl::fromLocalFile(path), QStringLiteral("echt"), {}, 1)});
    QElapsedTimer waited;
    waited.start();
    // 2.2 s leaves 0.7 s beyond the 1.5 s wait and room for about 55 ticks of 0.04 s.
    while (waited.elapsed() < 2200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    EXPECT_EQ(rereads, 1);
    // The tick found A ready and told so once.
    EXPECT_EQ(s.nextPlayerName(), QStringLiteral("A"));
    // Later ticks find the same deck name and must stay silent.
    EXPECT_EQ(status.count(), 1);
}

} // namespace

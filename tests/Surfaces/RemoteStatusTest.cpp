/*
 * Builds a station in a test rig and checks the JSON that RemoteControl::status() makes of it,
 * then sends command codes the other way and watches the station change. The status tests set up a
 * playlist, settings or jingle pads first, wait until the decks have loaded, and then take one
 * status to examine. Settings and the on-air flag are shared by the whole process, so the fixture
 * puts them back before each test.
 */
#include "Surfaces/RemoteControl.h"

#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/StationTestRig.h"

#include <QJsonArray>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using vorn::test::StationRig;

namespace {

// A silence monitor that is never started: its alarm is set by hand.
std::unique_ptr<SilenceMonitor> idleMonitor(Station& station) {
    SilenceMonitor::Options options;
    options.station = &station;
    // An empty optional stands for no level reading. In each test the rig is declared before the
    // monitor, so the monitor, which was given a pointer to the station, is destroyed first.
    options.programLevel = [] { return std::optional<double>(); };
    return std::make_unique<SilenceMonitor>(options);
}

struct RemoteStatus : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        Settings::remove(QStringLiteral("remote.control"));
        // OnAir::shared() outlives a single test, so the flag is set here rather than taken from
        // whatever ran before.
        OnAir::shared().setIsOn(true);
    }
};

TEST_F(RemoteStatus, DeckEntriesAndTheQueue) {
    StationRig rig;
    Station& s = *rig.station;
    const auto monitor = idleMonitor(s);
    const SilenceMonitor& silence = *monitor;
    // Times in the status are playing times: file seconds from cue-in, divided by speed. This item
    // lasts (20 − 1) ÷ 2 = 9.5 s.
    PlaylistItem first = rig.item(QStringLiteral("Eerste"), 20);
    first.introEnd = 4;
    first.cueIn = 1;
    first.speed = 2;
    PlaylistItem played = rig.item(QStringLiteral("Gespeeld"), 5);
    // Placed between the first two items to show that a played item takes neither a deck nor a
    // place in the queue: A gets the first item and B the one after this.
    played.status = PlaylistItem::Status::played;
    PlaylistItem second = rig.item(QStringLiteral("Tweede"), 10);
    second.startNext = 9;
    second.linkNext = true;
    PlaylistItem third = rig.item(QStringLiteral("Derde"), 12);
    third.speed = std::numeric_limits<double>::quiet_NaN(); // counts as 0.5
    third.introEnd = 3;
    s.setPlaylist({first, played, second, third});
    // Loading takes time, so both decks must be ready before the status is taken; otherwise state
    // and length would depend on timing.
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));

    const QJsonObject status = RemoteControl::status(s, silence);
    const QJsonObject a = status[QStringLiteral("a")].toObject();
    EXPECT_EQ(a[QStringLiteral("state")], QStringLiteral("ready"));
    EXPECT_EQ(a[QStringLiteral("title")], QStringLiteral("Eerste"));
    EXPECT_EQ(a[QStringLiteral("artist")], QStringLiteral("Artiest"));
    EXPECT_DOUBLE_EQ(a[QStringLiteral("length")].toDouble(), 9.5);
    EXPECT_DOUBLE_EQ(a[QStringLiteral("intro")].toDouble(), 1.5) << "(4 − 1) ÷ 2 from cue-in";
    // A marker that was not set leaves its key out altogether instead of sending 0, which would
    // read as a marker at the very start.
    EXPECT_FALSE(a.contains(QStringLiteral("segue")));
    EXPECT_EQ(a[QStringLiteral("pfl")], false);
    EXPECT_EQ(a[QStringLiteral("toNextActive")], false);
    const QJsonObject b = status[QStringLiteral("b")].toObject();
    EXPECT_DOUBLE_EQ(b[QStringLiteral("segue")].toDouble(), 9.0);
    EXPECT_FALSE(b.contains(QStringLiteral("intro")));

    const QJsonArray carts = status[QStringLiteral("carts")].toArray();
    ASSERT_EQ(carts.size(), 4) << "always four, whatever the cart count";
    const QJsonObject emptyCart = carts[3].toObject();
    EXPECT_EQ(emptyCart[QStringLiteral("state")], QStringLiteral("empty"));
    EXPECT_EQ(emptyCart[QStringLiteral("title")], QString());
    EXPECT_TRUE(emptyCart[QStringLiteral("length")].isDouble());
    // The fallback of −1 tells a real 0 from a missing or non-numeric value. An empty cart still
    // carries its full set of eight keys.
    EXPECT_EQ(emptyCart[QStringLiteral("length")].toInt(-1), 0);
    EXPECT_EQ(emptyCart.keys().size(), 8);

    const QJsonArray queue = status[QStringLiteral("queue")].toArray();
    ASSERT_EQ(queue.size(), 3) << "the played item is left out";
    EXPECT_EQ(queue[0].toObject()[QStringLiteral("player")], QStringLiteral("A"));
    EXPECT_EQ(queue[0].toObject()[QStringLiteral("status")], QStringLiteral("loaded"));
    EXPECT_EQ(queue[1].toObject()[QStringLiteral("player")], QStringLiteral("B"));
    EXPECT_EQ(queue[1].toObject()[QStringLiteral("linked")], true);
    EXPECT_DOUBLE_EQ(queue[1].toObject()[QStringLiteral("segue")].toDouble(), 9.0);
    const QJsonObject pending = queue[2].toObject();
    // The third item is on no deck and not linked, and both facts show as absent keys, not as an
    // empty text or false.
    EXPECT_FALSE(pending.contains(QStringLiteral("player")));
    EXPECT_FALSE(pending.contains(QStringLiteral("linked")));
    EXPECT_EQ(pending[QStringLiteral("status")], QStringLiteral("pending"));
    EXPECT_DOUBLE_EQ(pending[QStringLiteral("intro")].toDouble(), 6.0) << "3 ÷ 0.5";
    // The unusable speed counts as 0.5 here too: 12 ÷ 0.5 = 24.
    EXPECT_DOUBLE_EQ(pending[QStringLiteral("length")].toDouble(), 24.0);
}

TEST_F(RemoteStatus, TopLevelKeysFollowTheStationAndSettings) {
    StationRig rig;
    Station& s = *rig.station;
    const auto monitor = idleMonitor(s);
    const SilenceMonitor& silence = *monitor;
    QList<PlaylistItem> many;
    const PlaylistItem one = rig.item(QStringLiteral("Kort"), 1);
    // 150 items go past the limit of 100 queue entries checked below. Each copy gets its own id,
    // so no two entries share one.
    for (int n = 0; n < 150; ++n) {
        PlaylistItem copy = one;
        copy.id = QUuid::createUuid();
        many.append(copy);
    }
    s.setPlaylist(many);
    s.setAutoMode(true);
    Settings::setFlag(QStringLiteral("remote.control"), false);
    OnAir::shared().setIsOn(false);

    const QJsonObject status = RemoteControl::status(s, silence);
    EXPECT_EQ(status[QStringLiteral("station")], QStringLiteral("Vorn Playout"));
    EXPECT_EQ(status[QStringLiteral("queue")].toArray().size(), 100);
    EXPECT_EQ(status[QStringLiteral("auto")], true);
    EXPECT_EQ(status[QStringLiteral("onair")], false);
    EXPECT_EQ(status[QStringLiteral("silence")], false);
    // An exact count, so adding or dropping a top-level key has to be matched here.
    EXPECT_EQ(status.keys().size(), 23);
    EXPECT_EQ(status[QStringLiteral("control")], false);
    EXPECT_EQ(status[QStringLiteral("cartCount")], 2);
    EXPECT_EQ(status[QStringLiteral("time")], QStringLiteral("12:00:00"));
    EXPECT_EQ(status[QStringLiteral("lang")], QStringLiteral("nl"));
    EXPECT_EQ(status[QStringLiteral("trafficOpened")], 0);
    EXPECT_EQ(status[QStringLiteral("trafficView")].toObject()[QStringLiteral("kind")], QStringLiteral("jam"));
    // The number of pads is columns times rows: 8 × 5 = 40.
    EXPECT_EQ(status[QStringLiteral("jingleButtons")], 40);
    EXPECT_EQ(status[QStringLiteral("jingleCols")], 8);
    EXPECT_EQ(status[QStringLiteral("jingleRows")], 5);
    EXPECT_EQ(status[QStringLiteral("page")], 1);
    EXPECT_EQ(status[QStringLiteral("pages")].toArray(), QJsonArray{QStringLiteral("Pagina 1")});
    // The flag is shared by the whole process, so it goes back on for tests outside this fixture.
    OnAir::shared().setIsOn(true);
}

TEST_F(RemoteStatus, PadEntriesOfThePageOnView) {
    StationRig rig;
    Station& s = *rig.station;
    const auto monitor = idleMonitor(s);
    const SilenceMonitor& silence = *monitor;
    JingleBank& bank = s.jingles();
    // The markup characters and the quote in the name must come back unchanged in the title; the
    // status does no HTML escaping.
    bank.assign(QUrl::fromLocalFile(rig.file(QStringLiteral("Tune <script>'"), 2)), 2);
    // The pad loads its file in the background, so its title can be checked only once the deck
    // holds an item.
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(2).deck().item().has_value(); }));
    // Color indexes wrap around a palette of eight in both directions: −1 + 8 = 7 and 13 − 8 = 5.
    // Slot 5 has a color but no file, so it also shows that an empty pad keeps its color.
    bank.slot(2).setColorIndex(-1);
    bank.slot(5).setColorIndex(13);

    // A pad's place in the array is its slot number on the first page, so slots 2 and 5 are read
    // back as entries 2 and 5.
    const QJsonArray pads = RemoteControl::status(s, silence)[QStringLiteral("jingles")].toArray();
    ASSERT_EQ(pads.size(), 40);
    const QJsonObject tune = pads[2].toObject();
    EXPECT_EQ(tune[QStringLiteral("title")], QStringLiteral("Tune <script>'"));
    EXPECT_EQ(tune[QStringLiteral("color")], QStringLiteral("#8c4dcc")) << "−1 wraps to 7";
    EXPECT_EQ(tune[QStringLiteral("empty")], false);
    EXPECT_EQ(tune[QStringLiteral("playing")], false);
    EXPECT_EQ(pads[5].toObject()[QStringLiteral("color")], QStringLiteral("#2699b3")) << "13 wraps to 5";
    EXPECT_EQ(pads[5].toObject()[QStringLiteral("empty")], true);
    EXPECT_EQ(pads[0].toObject().keys().size(), 4);
}

TEST_F(RemoteStatus, CodesCarriedOutOnTheStation) {
    StationRig rig;
    Station& s = *rig.station;
    const auto silence = idleMonitor(s);
    s.setPlaylist({rig.item(QStringLiteral("Een"), 5)});
    ASSERT_TRUE(rig.ready(s.playerA()));
    // False means either that the code is unknown or that the station did not carry it out. An
    // unknown code gives an empty optional, and the && keeps it from being dereferenced.
    const auto run = [&](const char* code) {
        const auto command = RemoteControl::command(QString::fromLatin1(code));
        return command && RemoteControl::carryOut(*command, s, *silence);
    };

    EXPECT_TRUE(run("AUTOON"));
    EXPECT_TRUE(s.autoMode());
    EXPECT_TRUE(run("AUTOOFF"));
    EXPECT_FALSE(s.autoMode());
    // The alarm is raised by hand so that SILENCEOK has something to clear.
    silence->setAlarm(true);
    EXPECT_TRUE(run("SILENCEOK"));
    EXPECT_FALSE(silence->alarm());
    // Works because player A was waited for above; the same state must then show in the status.
    EXPECT_TRUE(run("PLAYA"));
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    EXPECT_EQ(RemoteControl::status(s, *silence)[QStringLiteral("a")].toObject()[QStringLiteral("state")],
              QStringLiteral("playing"));
    EXPECT_FALSE(run("autoon")) << "the own codes compare exactly";
    EXPECT_FALSE(run("C9"));
    // Player A is still playing after PLAYA, so it is stopped and emptied before the rig is torn
    // down.
    s.stopAndEject(s.playerA());
}

} // namespace

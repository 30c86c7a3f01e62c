/*
 * Tests how a station handles its carts, its jingle pads and pre-fade listening (PFL), driven
 * through a rig that renders audio and waits for background loads. A listen takes one of two
 * paths: with the bus target set to its own output and the bus free, the deck itself plays,
 * flagged by isPFL(); otherwise pflPlayer() plays a copy of the item. In both cases pflSource()
 * names the deck being listened to, and there is one such deck at a time. Files load
 * asynchronously, so a test waits for a deck to become ready or playing before it checks
 * positions. Targets persist in the settings, which a station reads when it is built.
 */
#include "Playout/Station/Station.h"

#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

using State = DeckPlayer::State;

struct StationCarts : ::testing::Test {
    // Targets set by one test are stored in the settings and would be read by the next test's
    // station, so each test starts from cleared ones.
    void SetUp() override { test::clearStationSettings(); }

    // An item whose cue-in lies 1 s into a 6 s file.
    static PlaylistItem cuedItem(StationRig& rig, const QString& name) {
        // The file runs 6 s and the cue-in is at 1 s, so a deck started from its cue-in and
        // rendered for 1.5 s stands near 2.5. Starting at 0 instead of the cue-in would show up as
        // a whole second.
        PlaylistItem item = rig.item(name, 6);
        item.cueIn = 1.0;
        return item;
    }
    // Takes the bus first, the reverse of the order in setPFLTarget.
    static void target(Station& s, BusID bus, PFLTarget to) { s.setPFLTarget(to, bus); }
};

// ---- carts ------------------------------------------------------------------------

TEST_F(StationCarts, LoadCartReplacesAReadyCartOnceTheFileIsRead) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& cart = s.cart(1);
    cart.setLoop(true);
    ASSERT_TRUE(test::loadReady(rig, cart, rig.item(QStringLiteral("Oud"), 2)));
    const QString path = rig.file(QStringLiteral("Nieuw"), 2);
    s.loadCart(cart, QUrl::fromLocalFile(path));
    EXPECT_EQ(cart.item()->title, QStringLiteral("Oud")) << "the file is read in the background";
    // The url is compared, since it changes only when the new item has replaced the old one.
    ASSERT_TRUE(rig.settleUntil([&] { return cart.item()->url == QUrl::fromLocalFile(path); }));
    EXPECT_TRUE(cart.loop()) << "a load keeps the loop flag";

    // A file that is no audio leaves the cart as it was.
    s.loadCart(cart, QUrl::fromLocalFile(path + QStringLiteral(".ontbreekt")));
    // The condition is never true, so this runs to its limit and gives the failing load time to
    // finish. Without the wait the check below would pass before the file had been tried.
    rig.settleUntil([] { return false; }, 200);
    EXPECT_EQ(cart.item()->url, QUrl::fromLocalFile(path));
}

TEST_F(StationCarts, ASoundingCartIsNeverReplaced) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& playing = s.cart(1);
    DeckPlayer& paused = s.cart(2);
    DeckPlayer& startedMeanwhile = s.cart(3);
    // Each item gets its deck's name as title, so the loop at the end can tell from the title
    // alone whether the deck kept its own item.
    for (DeckPlayer* deck : {&playing, &paused, &startedMeanwhile})
        ASSERT_TRUE(test::loadReady(rig, *deck, rig.item(deck->name(), 5)));
    playing.play(0);
    paused.play(0);
    paused.pause();
    const QString path = rig.file(QStringLiteral("Vervanger"), 2);
    // The third cart is still ready at this call and begins to play only afterwards. A check made
    // just when loadCart is called would let its item be replaced; the state has to be checked
    // again once the file has been read.
    for (DeckPlayer* deck : {&playing, &paused, &startedMeanwhile}) s.loadCart(*deck, QUrl::fromLocalFile(path));
    startedMeanwhile.play(0); // started while its new file was being read
    rig.settleUntil([] { return false; }, 400);
    for (DeckPlayer* deck : {&playing, &paused, &startedMeanwhile})
        EXPECT_EQ(deck->item()->title, deck->name()) << deck->name().toStdString();
    EXPECT_EQ(startedMeanwhile.state(), State::playing);
}

TEST_F(StationCarts, FadeOutCartsFadesOnlyPlayingCarts) {
    StationRig rig;
    Station& s = *rig.station;
    // The three carts end up ready, playing and paused, in that order, so one call to fadeOutCarts
    // meets each state.
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(test::loadReady(rig, s.cart(n), rig.item(QStringLiteral("C%1").arg(n), 8)));
    s.cart(2).play(0);
    s.cart(3).play(0);
    s.cart(3).pause();
    s.fadeOutCarts();
    EXPECT_FALSE(s.cart(1).isFading());
    EXPECT_TRUE(s.cart(2).isFading());
    EXPECT_EQ(s.cart(3).state(), State::paused);
    EXPECT_FALSE(s.cart(3).isFading());
}

TEST_F(StationCarts, EveryDeckBelongsToItsBus) {
    StationRig rig;
    Station& s = *rig.station;
    EXPECT_EQ(s.busID(s.playerA()), BusID::playerA);
    EXPECT_EQ(s.busID(s.playerB()), BusID::playerB);
    // Carts count from 1 and cartBuses() from 0, so cart 4 belongs to entry 3.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(s.busID(s.cart(n)), Station::cartBuses()[size_t(n - 1)]);
    EXPECT_EQ(s.busID(s.jingles().slot(39).deck()), BusID::jingles);
    // These three decks have no bus of their own: busID() gives an empty result, even for the
    // preview deck, although a preview bus exists and can hold a target.
    for (DeckPlayer* deck : {&s.preview(), &s.previewNext(), &s.pflPlayer()}) EXPECT_FALSE(s.busID(*deck));
}

// ---- pre-fade listening ------------------------------------------------------------------

TEST_F(StationCarts, TargetsAreStoredAsCompactJSONAndReadAtStart) {
    {
        // The inner scope destroys this rig before the settings are rewritten, so what follows
        // tests only what a new station reads.
        StationRig rig;
        Station& s = *rig.station;
        EXPECT_TRUE(s.pflTargets().isEmpty());
        QSignalSpy changed(&s, &Station::pflTargetsChanged);
        target(s, BusID::cart1, PFLTarget::playerOutput);
        // Only buses that were given a target are written; the others are left out of the object.
        EXPECT_EQ(Settings::text(Station::Keys::pflTargets), QStringLiteral(R"({"cart1":"playerOutput"})"));
        for (const BusID bus : allBusIDs()) target(s, bus, PFLTarget::playerOutput);
        target(s, BusID::preview, PFLTarget::pflOutput);
        EXPECT_EQ(Settings::text(Station::Keys::pflTargets),
                  QStringLiteral(R"({"cart1":"playerOutput","cart2":"playerOutput","cart3":"playerOutput",)"
                                 R"("cart4":"playerOutput","jingles":"playerOutput","playerA":"playerOutput",)"
                                 R"("playerB":"playerOutput","preview":"pflOutput"})"));
        // One call for cart1, eight for all buses and one more for preview make 10. The loop sets
        // cart1 to the value it already had, so the signal is also sent when nothing changes.
        EXPECT_EQ(changed.count(), 10);
    }
    // Read back; a key that names no bus is skipped.
    Settings::setText(Station::Keys::pflTargets, QStringLiteral(R"({"cart2":"playerOutput","studio":"playerOutput"})"));
    StationRig rig;
    EXPECT_EQ(rig.station->pflTargets(), (QMap<BusID, PFLTarget>{{BusID::cart2, PFLTarget::playerOutput}}));
    // Text that does not parse as JSON gives no targets at all, and the station is still built.
    Settings::setText(Station::Keys::pflTargets, QStringLiteral("{kapot"));
    StationRig broken;
    EXPECT_TRUE(broken.station->pflTargets().isEmpty());
}

TEST_F(StationCarts, OwnOutputPlaysTheReadyPlayerItselfAndACopyWhileItIsOnAir) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& a = s.playerA();
    target(s, BusID::playerA, PFLTarget::playerOutput);
    ASSERT_TRUE(test::loadReady(rig, a, cuedItem(rig, QStringLiteral("A"))));
    QSignalSpy status(&s.statusChanges(), &ChangeNotifier::changed);
    // Counted around the toggles only: the tick also reports the next player.
    auto sentBy = [&](auto step) {
        const auto before = status.count();
        step();
        return status.count() - before;
    };

    // One toggle sends one notification, although the source, the flag and the deck state all
    // change.
    EXPECT_EQ(sentBy([&] { s.togglePFL(a); }), 1); // ready: A itself, on its own bus
    EXPECT_EQ(s.pflSource(), &a);
    EXPECT_TRUE(a.isPFL());
    EXPECT_EQ(a.state(), State::playing);
    EXPECT_EQ(s.pflPlayer().state(), State::empty);
    // Moves A from 1.0 to about 1.5, so that the position of exactly 1.0 after the toggle proves a
    // return to the cue-in.
    rig.render(0.5);
    EXPECT_EQ(sentBy([&] { s.togglePFL(a); }), 1); // off: back at its cue-in, ready
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_FALSE(a.isPFL());
    EXPECT_EQ(a.state(), State::ready);
    EXPECT_DOUBLE_EQ(a.position(), 1.0);

    s.start(a, false, 0);
    rig.render(1.0);
    s.togglePFL(a); // on air: the copy from A's live position
    EXPECT_EQ(s.pflSource(), &a);
    EXPECT_FALSE(a.isPFL());
    EXPECT_EQ(a.state(), State::playing);
    // The copy has to load its file first, so its position means nothing until it plays.
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
    EXPECT_EQ(s.pflPlayer().item()->id, a.item()->id);
    // Both decks advance while the copy loads, hence a comparison of live positions with a margin
    // of 0.05 s rather than for equality.
    EXPECT_NEAR(s.pflPlayer().livePosition(), a.livePosition(), 0.05);
    s.togglePFL(a);
    EXPECT_EQ(s.pflPlayer().state(), State::empty);
    EXPECT_EQ(a.state(), State::playing) << "the item on air plays on";
    // From one deck to another: the end of the old PFL and the start of the new.
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("Cart"), 3)));
    s.togglePFL(a);
    // Moving the PFL counts twice, unlike the single notification of a plain switch on or off.
    EXPECT_EQ(sentBy([&] { s.togglePFL(s.cart(1)); }), 2);
}

TEST_F(StationCarts, CopyStartsAtTheLivePositionOfAPausedCartAndAtTheCueInOfAReadyOne) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& paused = s.cart(1);
    DeckPlayer& ready = s.cart(2);
    ASSERT_TRUE(test::loadReady(rig, paused, cuedItem(rig, QStringLiteral("Gepauzeerd"))));
    ASSERT_TRUE(test::loadReady(rig, ready, cuedItem(rig, QStringLiteral("Klaar"))));
    paused.play(0);
    // From the cue-in at 1.0 this brings the cart to about 2.5, well away from the 1.0 expected
    // for the ready cart.
    rig.render(1.5);
    paused.pause();
    const double at = paused.livePosition();
    s.togglePFL(paused);
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
    EXPECT_NEAR(s.pflPlayer().livePosition(), at, 0.05);
    EXPECT_EQ(paused.state(), State::paused) << "the source is left alone";
    s.togglePFL(ready); // one PFL ends, the other begins
    EXPECT_EQ(s.pflSource(), &ready);
    // Ending the first PFL empties the PFL deck, so the playing state awaited here belongs to the
    // second copy.
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
    EXPECT_NEAR(s.pflPlayer().livePosition(), 1.0, 0.05);
    EXPECT_EQ(s.pflPlayer().item()->title, QStringLiteral("Klaar"));
}

TEST_F(StationCarts, APausedCartOnItsOwnOutputResumesAndStopsAtItsCueIn) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& cart = s.cart(1);
    target(s, BusID::cart1, PFLTarget::playerOutput);
    ASSERT_TRUE(test::loadReady(rig, cart, cuedItem(rig, QStringLiteral("Cart"))));
    cart.play(0);
    // The cart pauses near 2.0. The PFL resumes there, but ending it puts the cart back at 1.0 and
    // ready, so the paused position is not kept.
    rig.render(1.0);
    cart.pause();
    const double at = cart.livePosition();
    s.togglePFL(cart);
    EXPECT_TRUE(cart.isPFL());
    EXPECT_EQ(cart.state(), State::playing);
    EXPECT_NEAR(cart.livePosition(), at, 0.05);
    s.togglePFL(cart);
    EXPECT_EQ(cart.state(), State::ready);
    EXPECT_DOUBLE_EQ(cart.position(), 1.0);
}

TEST_F(StationCarts, ACartThatEndsOnItsOwnOutputEndsItsPFL) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& cart = s.cart(2);
    target(s, BusID::cart2, PFLTarget::playerOutput);
    ASSERT_TRUE(test::loadReady(rig, cart, rig.item(QStringLiteral("Kort"), 0.4)));
    s.togglePFL(cart);
    // The spy starts after the toggle, so the single notification counted below is the one for the
    // end of the PFL.
    QSignalSpy status(&s.statusChanges(), &ChangeNotifier::changed);
    ASSERT_TRUE(rig.renderUntil([&] { return cart.state() == State::ready; }, 2));
    EXPECT_FALSE(cart.isPFL());
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_EQ(status.count(), 1);
    // A cart that ends normally leaves the PFL of another deck alone.
    ASSERT_TRUE(test::loadReady(rig, s.cart(3), rig.item(QStringLiteral("Ander"), 5)));
    // Cart 3 has no target set, so a copy plays. Its 5 s outlast the 2 s limit of the render
    // below, and only the end of cart 2 can be at work there.
    s.togglePFL(s.cart(3));
    cart.play(0);
    ASSERT_TRUE(rig.renderUntil([&] { return cart.state() == State::ready; }, 2));
    EXPECT_EQ(s.pflSource(), &s.cart(3));
}

TEST_F(StationCarts, TheEndOfTheCopyEndsThePFL) {
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("Kopie"), 0.4)));
    s.togglePFL(s.cart(1));
    // No target is set here, so the copy plays and the cart never leaves its ready state. When the
    // 0.4 s have been rendered the source is cleared without a second toggle.
    ASSERT_TRUE(rig.renderUntil([&] { return s.pflSource() == nullptr; }, 2));
    EXPECT_EQ(s.cart(1).state(), State::ready);
}

TEST_F(StationCarts, StartingADeckOnItsOwnOutputEndsThePFLFirst) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& a = s.playerA();
    target(s, BusID::playerA, PFLTarget::playerOutput);
    const PlaylistItem item = cuedItem(rig, QStringLiteral("Start"));
    s.setPlaylist({item});
    ASSERT_TRUE(rig.ready(a));
    s.togglePFL(a);
    // The PFL stands near 2.0 by now. A start that merely carried on would fail the limit of 1.1
    // below, while one from the cue-in begins at 1.0.
    rig.render(1.0);
    s.start(a, false, 0);
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_FALSE(a.isPFL());
    EXPECT_EQ(a.state(), State::playing);
    EXPECT_LT(a.livePosition(), 1.1) << "from its cue-in, not from where the PFL stood";
}

TEST_F(StationCarts, EmptyAndUnroutedDecksOnlyEndARunningPFL) {
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("PFL"), 5)));
    ASSERT_TRUE(test::loadReady(rig, s.preview(), rig.item(QStringLiteral("Voorbeeld"), 5)));
    // An empty cart, a loaded deck without a bus, and the PFL deck that is itself playing the
    // copy. Each pass must leave no PFL running, since the first toggle of the next pass would
    // otherwise switch it off instead of on.
    for (DeckPlayer* deck : {&s.cart(2), &s.preview(), &s.pflPlayer()}) {
        s.togglePFL(s.cart(1));
        ASSERT_EQ(s.pflSource(), &s.cart(1));
        s.togglePFL(*deck);
        EXPECT_EQ(s.pflSource(), nullptr) << deck->name().toStdString();
        EXPECT_EQ(s.pflPlayer().state(), State::empty);
        // The preview deck holds a ready item, so this shows that toggling it did not start it.
        EXPECT_EQ(s.preview().state(), State::ready);
    }
}

TEST_F(StationCarts, ChangingTheTargetOfTheSourceBusEndsItsPFL) {
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.cart(1), rig.item(QStringLiteral("Doel"), 5)));
    s.togglePFL(s.cart(1));
    // A change to another bus leaves the running PFL alone.
    target(s, BusID::cart2, PFLTarget::playerOutput);
    EXPECT_EQ(s.pflSource(), &s.cart(1));
    target(s, BusID::cart1, PFLTarget::pflOutput); // unchanged value, still ends it
    EXPECT_EQ(s.pflSource(), nullptr);
}

TEST_F(StationCarts, PadsOnTheJinglesBusShareItWithPadsOnAir) {
    StationRig rig;
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    target(s, BusID::jingles, PFLTarget::playerOutput);
    DeckPlayer& onAir = bank.slot(0).deck();
    DeckPlayer& listened = bank.slot(1).deck();
    ASSERT_TRUE(test::loadReady(rig, onAir, rig.item(QStringLiteral("Op zender"), 8)));
    ASSERT_TRUE(test::loadReady(rig, listened, rig.item(QStringLiteral("Voorbeluisterd"), 8)));

    bank.press(0);
    // All pads share one bus, so the choice depends on whether any pad is on air, not on the state
    // of the pad listened to, which is ready here.
    s.togglePFL(listened); // a pad is on air: the copy
    EXPECT_FALSE(listened.isPFL());
    EXPECT_EQ(listened.state(), State::ready);
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
    s.togglePFL(listened);
    // This frees the bus; with pad 0 still sounding the next toggle would play a copy again.
    bank.press(0); // stopped

    s.togglePFL(listened); // no pad on air: the pad itself on the jingles bus
    EXPECT_TRUE(listened.isPFL());
    EXPECT_EQ(listened.state(), State::playing);
    rig.render(1.0);
    // Read before the press, because the press returns the pad to ready and its position is lost.
    // The copy must go on from here, about 1 s in.
    const double at = listened.livePosition();
    bank.press(0); // another pad sounds: the pre-listened one moves to the PFL deck
    EXPECT_EQ(onAir.state(), State::playing);
    EXPECT_FALSE(listened.isPFL());
    EXPECT_EQ(listened.state(), State::ready);
    // The source stays the same through the move; only the deck that plays it changes.
    EXPECT_EQ(s.pflSource(), &listened);
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
    EXPECT_NEAR(s.pflPlayer().livePosition(), at, 0.05);

    // Pressing the pre-listened pad ends its PFL before the press acts.
    bank.press(1);
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_EQ(s.pflPlayer().state(), State::empty);
    EXPECT_EQ(listened.state(), State::playing);
    EXPECT_FALSE(listened.isPFL());
}

TEST_F(StationCarts, APadDeckMadeLaterEndsItsPFLAsWell) {
    StationRig rig;
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    bank.addPage();
    target(s, BusID::jingles, PFLTarget::playerOutput);
    DeckPlayer& first = bank.slot(0).deck();
    ASSERT_TRUE(test::loadReady(rig, first, rig.item(QStringLiteral("Blijft"), 8)));
    // The pad has to sound during the page switch: its deck stays in use for the old page, so the
    // bank needs another one for the new page.
    first.play(0);
    bank.switchPage(1); // pad 1 gets a deck the bank makes now
    DeckPlayer& made = bank.slot(0).deck();
    ASSERT_NE(&made, &first);
    EXPECT_EQ(made.name(), QStringLiteral("Jingle"));
    // With this pad still on air the toggle below would play a copy, and the new deck would not
    // carry the PFL flag.
    first.stop();
    ASSERT_TRUE(test::loadReady(rig, made, rig.item(QStringLiteral("Nieuw"), 0.4)));
    s.togglePFL(made);
    ASSERT_TRUE(made.isPFL());
    // The deck did not exist when the station was built, so its end reaches the station only if
    // decks made later are hooked up as well.
    ASSERT_TRUE(rig.renderUntil([&] { return made.state() == State::ready; }, 2));
    EXPECT_FALSE(made.isPFL());
    EXPECT_EQ(s.pflSource(), nullptr);
}

// The PFL copy of an item that leaves its main deck (removed from the playlist, the
// playlist cleared, another item loaded into the deck) ends with it.
TEST_F(StationCarts, PFLEndsWhenItsItemLeavesTheMainDeck) {
    enum class Way { remove, clear, loadAnother };
    for (const Way way : {Way::remove, Way::clear, Way::loadAnother}) {
        // Adds the number of the way to a failure message: 0 for remove, 1 for clear, 2 for
        // loadAnother.
        SCOPED_TRACE(int(way));
        StationRig rig;
        Station& s = *rig.station;
        const PlaylistItem onA = rig.item(QStringLiteral("op A"), 6);
        const PlaylistItem onB = rig.item(QStringLiteral("op B"), 6);
        const PlaylistItem third = rig.item(QStringLiteral("derde"), 6);
        // The first two items go to players A and B. The third stays in the list, free to be
        // loaded over B in the last case.
        s.setPlaylist({onA, onB, third});
        ASSERT_TRUE(rig.ready(s.playerB()));
        s.togglePFL(s.playerB());
        ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == State::playing; }));
        ASSERT_EQ(s.pflSource(), &s.playerB());
        QSignalSpy status(&s.statusChanges(), &ChangeNotifier::changed);
        switch (way) {
        case Way::remove: s.remove({onB.id}); break;
        case Way::clear: s.clearPlaylist(); break;
        case Way::loadAnother: s.load(third.id, s.playerB()); break;
        }
        // Checked without any waiting, so the PFL must have ended by the time the call returns.
        EXPECT_FALSE(s.pflPlayer().item());
        EXPECT_EQ(s.pflPlayer().state(), State::empty);
        EXPECT_EQ(s.pflSource(), nullptr);
        // A lower bound, as the exact number of notifications is not fixed for the three ways.
        EXPECT_GE(status.count(), 1);
    }
}

} // namespace

/*
 * Presses short text codes on a station built by the test rig and checks what they do to carts,
 * jingle pads, the two main players, PFL and the on-air switch. A test brings decks to the ready
 * state, sends codes through SurfaceActions::press and reads the deck states back, with rig.render
 * moving the audio on between presses. The on-air switch, the settings and the log live outside
 * the rig, so the fixture resets the first two and the log is compared by difference.
 */
#include "Playout/Actions/SurfaceActions.h"

#include "Core/OnAir.h"
#include "Playout/Station/Station.h"
#include "Playout/StationTestRig.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

using State = DeckPlayer::State;
using Kind = SurfaceAction::Kind;

// The on-air switch is one object for the whole process: a test that ended off air would hand that
// state to the next one. TearDown also runs when an ASSERT ends the test body early.
struct SurfaceActionsTest : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        OnAir::shared().setIsOn(true);
    }
    void TearDown() override { OnAir::shared().setIsOn(true); }

    static void press(Station& s, const char* code) { SurfaceActions::press(SurfaceAction(QString::fromLatin1(code)), s); }
};

TEST_F(SurfaceActionsTest, CartActionsReachOnlyTheCartsInUse) {
    StationRig rig;
    Station& s = *rig.station;
    // Cart 3 and cart 4 are loaded too, although two carts are in use: a cart 3 that stays ready
    // was then held back by the count and not by an empty deck.
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(test::loadReady(rig, s.cart(n), rig.item(QStringLiteral("C%1").arg(n), 8)));
    ASSERT_EQ(s.cartCount(), 2);
    press(s, "C3");
    press(s, "C1");
    EXPECT_EQ(s.cart(3).state(), State::ready);
    EXPECT_EQ(s.cart(1).state(), State::playing);
    // Started on the deck itself, past the actions, so that FADEC3 meets a playing cart and still
    // has to leave it alone.
    s.cart(3).play(0);
    press(s, "FADEC3");
    EXPECT_FALSE(s.cart(3).isFading());
    press(s, "FADEC1");
    EXPECT_TRUE(s.cart(1).isFading());
    rig.render(0.5);
    press(s, "C1"); // a playing cart stops, also during its fade
    EXPECT_EQ(s.cart(1).state(), State::ready);
    s.cart(2).play(0);
    rig.render(0.5);
    s.cart(2).pause();
    press(s, "C2"); // paused: from its cue-in
    EXPECT_EQ(s.cart(2).state(), State::playing);
    EXPECT_LT(s.cart(2).livePosition(), 0.1);

    // Cart 2 is playing here, so with no carts in use C2 would show as a stop and FADEC2 as a fade
    // if either came through.
    s.setCartCount(0);
    press(s, "C2");
    press(s, "FADEC2");
    EXPECT_EQ(s.cart(2).state(), State::playing);
    EXPECT_FALSE(s.cart(2).isFading());
    // Carts 2 and 3 both still play, and with four in use the fade of all carts reaches both.
    s.setCartCount(4);
    press(s, "FADECARTS");
    EXPECT_TRUE(s.cart(2).isFading());
    EXPECT_TRUE(s.cart(3).isFading());
}

TEST_F(SurfaceActionsTest, ACartOnPFLEndsItsPFLBeforeThePress) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& cart = s.cart(1);
    ASSERT_TRUE(test::loadReady(rig, cart, rig.item(QStringLiteral("Cart"), 8)));
    // With this target the PFL plays on the cart's own deck, which is why isPFL holds for the cart
    // itself.
    s.setPFLTarget(PFLTarget::playerOutput, BusID::cart1);
    s.togglePFL(cart);
    ASSERT_TRUE(cart.isPFL());
    rig.render(0.5);
    press(s, "C1"); // stopped by the end of the PFL, then on air from its cue-in
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_FALSE(cart.isPFL());
    EXPECT_EQ(cart.state(), State::playing);
    EXPECT_LT(cart.livePosition(), 0.1);

    s.setPFLTarget(PFLTarget::pflOutput, BusID::cart1);
    s.togglePFL(cart); // the copy: the cart keeps its own state, so the press stops it
    press(s, "C1");
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_EQ(cart.state(), State::ready);
}

TEST_F(SurfaceActionsTest, JingleActionsFollowTheSwitchExceptStopAndFade) {
    StationRig rig;
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    bank.addPage();
    bank.addPage();
    // Slots count from 0 and the codes from 1, so J40 is slot 39; in the same way JP3 below shows
    // page 2.
    DeckPlayer& pad = bank.slot(39).deck();
    ASSERT_TRUE(test::loadReady(rig, pad, rig.item(QStringLiteral("J40"), 8)));
    press(s, "J40");
    EXPECT_EQ(pad.state(), State::playing);
    press(s, "J40");
    EXPECT_EQ(pad.state(), State::ready);
    press(s, "J41");

    press(s, "JP3");
    EXPECT_EQ(bank.currentPage(), 2);
    press(s, "JPNEXT"); // from the last page to the first
    EXPECT_EQ(bank.currentPage(), 0);
    press(s, "JPPREV"); // and back round
    EXPECT_EQ(bank.currentPage(), 2);
    press(s, "JP9");
    EXPECT_EQ(bank.currentPage(), 2);
    press(s, "JP1");

    // The pad has to be ready again after the page changes, or the refused J40 below would prove
    // nothing about the switch.
    ASSERT_TRUE(rig.ready(bank.slot(39).deck()));
    s.setJinglesEnabled(false);
    for (const char* code : {"J40", "JP2", "JPNEXT", "JPPREV"}) press(s, code);
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(bank.slot(39).deck().state(), State::ready);
    bank.slot(39).deck().play(0);
    bank.slot(38).deck().load(rig.item(QStringLiteral("J39"), 8));
    ASSERT_TRUE(rig.ready(bank.slot(38).deck()));
    bank.slot(38).deck().play(0);
    press(s, "JFADE");
    EXPECT_TRUE(bank.slot(39).deck().isFading());
    EXPECT_TRUE(bank.slot(38).deck().isFading());
    press(s, "JSTOP");
    EXPECT_EQ(bank.slot(39).deck().state(), State::ready);
    EXPECT_EQ(bank.slot(38).deck().state(), State::ready);
}

TEST_F(SurfaceActionsTest, NextPageWithOnePageChangesNothing) {
    StationRig rig;
    int saves = 0;
    // Next and previous both lead from the single page back to itself, which must not count as a
    // change to save.
    rig.station->jingles().onChange = [&] { ++saves; };
    press(*rig.station, "JPNEXT");
    press(*rig.station, "JPPREV");
    EXPECT_EQ(rig.station->jingles().currentPage(), 0);
    EXPECT_EQ(saves, 0);
}

TEST_F(SurfaceActionsTest, MainPlayerActions) {
    StationRig rig;
    Station& s = *rig.station;
    DeckPlayer& a = s.playerA();
    DeckPlayer& b = s.playerB();
    press(s, "PLAYA"); // empty: nothing
    press(s, "STARTA");
    press(s, "NEXT");
    EXPECT_EQ(a.state(), State::empty);

    s.setPlaylist({rig.item(QStringLiteral("Een"), 20), rig.item(QStringLiteral("Twee"), 20)});
    ASSERT_TRUE(rig.ready(a));
    ASSERT_TRUE(rig.ready(b));
    press(s, "PLAYA");
    EXPECT_EQ(a.state(), State::playing);
    rig.render(0.5);
    press(s, "STARTA"); // playing: nothing, where PLAYA would pause
    EXPECT_EQ(a.state(), State::playing);
    press(s, "PLAYA");
    EXPECT_EQ(a.state(), State::paused);
    press(s, "PLAYA"); // resumes through the station's start
    EXPECT_EQ(a.state(), State::playing);
    EXPECT_EQ(s.playlist()[0].status, PlaylistItem::Status::playing);
    press(s, "NEXT"); // B starts, A fades
    EXPECT_EQ(b.state(), State::playing);
    EXPECT_TRUE(a.isFading());
    press(s, "FADEB");
    EXPECT_TRUE(b.isFading());
    // A main player is ejected by its stop, where a stopped cart or pad goes back to ready with
    // its file.
    press(s, "STOPB");
    EXPECT_EQ(b.item(), std::nullopt);
}

TEST_F(SurfaceActionsTest, PFLOnAndOffOnlyWhenTheyChangeSomething) {
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_TRUE(test::loadReady(rig, s.playerA(), rig.item(QStringLiteral("A"), 8)));
    s.setPFLTarget(PFLTarget::playerOutput, BusID::playerA);
    press(s, "PFLOFFA");
    EXPECT_EQ(s.pflSource(), nullptr);
    press(s, "PFLONA");
    EXPECT_EQ(s.pflSource(), &s.playerA());
    press(s, "PFLONA"); // already on: nothing
    EXPECT_EQ(s.pflSource(), &s.playerA());
    // On its own output A is playing: PLAYA pauses it, STARTA does nothing.
    press(s, "STARTA");
    EXPECT_TRUE(s.playerA().isPFL());
    EXPECT_EQ(s.playerA().state(), State::playing);
    // The PFL belongs to A, so switching off that of B must leave it.
    press(s, "PFLOFFB");
    EXPECT_EQ(s.pflSource(), &s.playerA());
    press(s, "PLAYA");
    EXPECT_EQ(s.playerA().state(), State::paused);
    press(s, "PFLOFFA");
    EXPECT_EQ(s.pflSource(), nullptr);
    press(s, "PFLA");
    EXPECT_EQ(s.pflSource(), &s.playerA());
    press(s, "PFLA");
    EXPECT_EQ(s.pflSource(), nullptr);
}

TEST_F(SurfaceActionsTest, OnAirActions) {
    StationRig rig;
    Station& s = *rig.station;
    // Taken as a starting count, because the log is shared and may hold lines from before this
    // test.
    const auto lines = AppLog::shared().lines().size();
    press(s, "ONAIRON"); // already on: no change, no line
    EXPECT_EQ(AppLog::shared().lines().size(), lines);
    press(s, "ONAIR");
    EXPECT_FALSE(OnAir::shared().isOn());
    press(s, "OFFAIR");
    EXPECT_FALSE(OnAir::shared().isOn());
    press(s, "ONAIR");
    EXPECT_TRUE(OnAir::shared().isOn());
    press(s, "OFFAIR");
    EXPECT_FALSE(OnAir::shared().isOn());
    press(s, "ONAIRON");
    EXPECT_TRUE(OnAir::shared().isOn());
    // Four presses changed the switch: ONAIR to off, ONAIR to on, OFFAIR and the last ONAIRON. The
    // first ONAIRON and the first OFFAIR found it already so.
    EXPECT_EQ(AppLog::shared().lines().size(), lines + 4);
}

} // namespace

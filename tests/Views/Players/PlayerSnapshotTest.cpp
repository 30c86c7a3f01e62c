/*
 * Checks what the player and cart panels show by filling snapshots by hand and asking them for
 * labels, colours, badges, blinking, bar values and seek targets, so no audio or window is needed.
 * Most tests start from playing() or a bare snapshot, change a field and ask again; an answer must
 * follow from the fields at that moment, and fields set earlier in a test keep counting further
 * down. The order in which fields are set therefore shows which state outranks another. Times are
 * in seconds and positions on the bar are fractions from 0 to 1.
 */
#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"
#include "Views/Players/PlayerBarSegment.h"
#include "Views/Players/PlayerSnapshot.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The local file address matters: a web address would make the same item a stream, which has other
// rules for linking and flashing.
PlaylistItem song(double duration = 200) {
    return PlaylistItem(QUrl::fromLocalFile("/tmp/song.mp3"), "Song", "Artiest", duration);
}

// A playing, unlinked file on player A in live mode, `remaining` seconds from its end.
PlayerSnapshot playing(double remaining) {
    // Everything not set here keeps its default, which the tests lean on: automatic mode off, not
    // linked, no PFL and the unlinked flash switched on.
    PlayerSnapshot s;
    s.own.name = "A";
    s.own.item = song();
    s.own.state = DeckPlayer::State::playing;
    s.own.remaining = remaining;
    s.own.remainingToNext = remaining;
    return s;
}

} // namespace

TEST(PlayerSnapshot, AnEmptyDeck) {
    AppLanguage::shared().set("nl");
    PlayerSnapshot s;
    s.own.name = "B";
    EXPECT_STREQ(s.startLabel(), "Start");
    EXPECT_STREQ(s.stopLabel(), "Overslaan");
    EXPECT_FALSE(s.transportEnabled());
    EXPECT_FALSE(s.fadeEnabled());
    EXPECT_FALSE(s.linkEnabled());
    EXPECT_FALSE(s.badge());
    EXPECT_EQ(s.stateColor(), Theme::stateEmpty());
    EXPECT_FALSE(s.introRuns());
    EXPECT_EQ(PlayerSnapshot::introText(std::nullopt, 0), QString::fromUtf8("–:––"));
    EXPECT_STREQ(s.remainingLabel(), "RESTEREND");
    EXPECT_EQ(s.remainingColor(), QColor(Qt::white));
    EXPECT_EQ(s.airLengthText(), "");
    EXPECT_FALSE(s.inWarning());
    EXPECT_TRUE(s.markers().isEmpty());
    EXPECT_FALSE(s.seekTarget(0.5));
    // The link button follows the mode even on an empty deck, where it cannot be used.
    s.autoMode = true;
    EXPECT_STREQ(s.linkCase().label, "Auto");
    EXPECT_EQ(s.linkCase().symbol, "link");
    s.autoMode = false;
    EXPECT_STREQ(s.linkCase().label, "Geen link");
    EXPECT_EQ(s.linkCase().symbol, "link.badge.plus");
}

TEST(PlayerSnapshot, UnlinkedFlashEveryOtherHalfSecondOfTheLastTen) {
    struct Case {
        double remaining;
        bool on;
    };
    // The flash is on in the first half of each second left, so 1.0 to 1.49 is on and 1.5 to 1.99
    // is off. It covers more than 0 up to and including 10: exactly 0 is off, 10.0 is on and 10.01
    // is off.
    for (const Case c : {Case{0, false}, Case{0.01, true}, Case{0.49, true}, Case{0.5, false}, Case{0.99, false},
                         Case{1.0, true}, Case{1.49, true}, Case{1.5, false}, Case{9.0, true}, Case{9.49, true},
                         Case{9.5, false}, Case{9.99, false}, Case{10.0, true}, Case{10.01, false}, Case{30, false}})
        EXPECT_EQ(playing(c.remaining).unlinkedFlashOn(), c.on) << c.remaining;

    // At 3.2 the flash is on, so in each case below the single change is the only thing that can
    // turn it off.
    EXPECT_TRUE(playing(3.2).unlinkedFlashOn());
    auto off = [](std::function<void(PlayerSnapshot&)> change) {
        PlayerSnapshot s = playing(3.2);
        change(s);
        return !s.unlinkedFlashOn();
    };
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.unlinkedFlash = false; }));
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.autoMode = true; }));
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.linked = true; }));
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.own.state = DeckPlayer::State::paused; }));
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.own.isPFL = true; })); // own-output PFL is not on air
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.own.item->url = QUrl("https://radio.example/stream"); }));
    // With the limit at 3 s, 3.2 s left is still too early.
    EXPECT_TRUE(off([](PlayerSnapshot& s) { s.unlinkedFlashSeconds = 3; }));
}

TEST(PlayerSnapshot, BlinkDimsTheRemainingTimeWithinTheWarning) {
    struct Case {
        double remaining;
        bool blink;
    };
    // The blink runs opposite to the flash: it dims in the second half of each second, from .5 on.
    // So 9.7 dims, 10.2 would be bright anyway, and 10.7 stays bright only because it is outside
    // the ten seconds of warning.
    for (const Case c : {Case{0.2, false}, Case{0.5, true}, Case{0.99, true}, Case{1.0, false}, Case{1.5, true},
                         Case{9.7, true}, Case{10.2, false}, Case{10.7, false}}) {
        const PlayerSnapshot s = playing(c.remaining);
        EXPECT_EQ(s.blink(), c.blink) << c.remaining;
        EXPECT_EQ(s.remainingOpacity(), c.blink ? 0.45 : 1.0);
    }
    // A waiting item within the warning time is in warning, but does not blink.
    PlayerSnapshot waiting = playing(7.5);
    waiting.own.state = DeckPlayer::State::ready;
    EXPECT_TRUE(waiting.inWarning());
    EXPECT_FALSE(waiting.blink());
    EXPECT_EQ(waiting.remainingColor(), Theme::onAir());
    EXPECT_EQ(waiting.barTint(), Theme::onAir());
}

TEST(PlayerSnapshot, StateColourAndBadgeInTheirOrder) {
    PlayerSnapshot s = playing(60);
    EXPECT_EQ(s.stateColor(), Theme::stateOnAir());
    EXPECT_EQ(s.badge()->text, "ON AIR");
    EXPECT_TRUE(s.fadeEnabled());
    EXPECT_STREQ(s.startLabel(), "Pauze");
    EXPECT_STREQ(s.stopLabel(), "Stop");
    // A deck that is already fading cannot be faded again, though it is still on air.
    s.own.isFading = true;
    EXPECT_FALSE(s.fadeEnabled());

    s.own.state = DeckPlayer::State::paused;
    EXPECT_EQ(s.stateColor(), Theme::statePFL());
    EXPECT_EQ(s.badge()->text, "PAUZE");
    EXPECT_EQ(s.badge()->color, Theme::warn());
    EXPECT_STREQ(s.startLabel(), "Start");
    EXPECT_STREQ(s.stopLabel(), "Stop");
    EXPECT_FALSE(s.blink());

    s.own.state = DeckPlayer::State::ready;
    EXPECT_EQ(s.stateColor(), Theme::stateLoaded());
    EXPECT_FALSE(s.badge());
    // The deck is itself called "A", so this makes it the next one to play; a name that belongs to
    // another deck would not.
    s.nextPlayerName = "A";
    EXPECT_EQ(s.stateColor(), Theme::stateNext());
    EXPECT_EQ(s.badge()->text, "NEXT");
    EXPECT_EQ(s.badge()->color, Theme::ready());
    // The next player is still set, so this shows that PFL goes before NEXT in both the colour and
    // the badge.
    s.isPFLSource = true;
    EXPECT_EQ(s.stateColor(), Theme::statePFL());
    EXPECT_EQ(s.badge()->text, "PFL");

    EXPECT_EQ(PlayerSnapshot::playerColor("A"), Theme::playerA());
    EXPECT_EQ(PlayerSnapshot::playerColor("B"), Theme::playerB());
    // The colour goes by name, and a name other than the two players gets the accent colour.
    EXPECT_EQ(PlayerSnapshot::playerColor("Cart 1"), Theme::accent());
}

TEST(PlayerSnapshot, PFLToThePFLOutputShowsThePFLDeck) {
    PlayerSnapshot s = playing(60);
    s.own.state = DeckPlayer::State::ready;
    // This target gives the own deck the label "TOT OVERGANG" later on. While the PFL deck is
    // shown it must not have that effect.
    s.own.transitionTarget = 150;
    s.own.item->introEnd = 20;
    s.own.item->startNext = 190;
    s.isPFLSource = true;
    s.pfl.item = s.own.item;
    s.pfl.state = DeckPlayer::State::playing;
    s.pfl.remaining = 42;
    s.pfl.progress = 0.3;
    s.pfl.position = 50;
    EXPECT_TRUE(s.showsPFLDeck());
    // The addresses are compared because shown() hands out one of the two decks inside the
    // snapshot, not a copy of it.
    EXPECT_EQ(&s.shown(), &s.pfl);
    EXPECT_EQ(s.shownRemaining(), 42);
    EXPECT_EQ(s.shownProgress(), 0.3);
    EXPECT_STREQ(s.remainingLabel(), "RESTEREND"); // not "TOT OVERGANG" for the PFL copy
    EXPECT_EQ(s.remainingColor(), Theme::warn());
    EXPECT_EQ(s.barTint(), Theme::warn());
    // Times and progress come from the PFL deck, but the markers stay with the item on the deck
    // itself.
    EXPECT_EQ(s.markers(), barMarkers(*s.own.item)); // the own item's markers
    EXPECT_EQ(s.badge()->text, "PFL");
    EXPECT_FALSE(s.introRuns()); // the PFL deck is past the intro

    s.pfl.remaining = 8; // in warning
    // The warning colour goes before the PFL colour once the copy that is shown has 8 s left.
    EXPECT_EQ(s.remainingColor(), Theme::onAir());
    EXPECT_EQ(s.barTint(), Theme::onAir());

    // When the PFL deck stops, the own deck's times come back; the badge stays.
    s.pfl.state = DeckPlayer::State::empty;
    // A PFL deck with nothing playing is no longer shown, even though isPFLSource is still set;
    // the badge looks only at that flag.
    EXPECT_EQ(&s.shown(), &s.own);
    EXPECT_STREQ(s.remainingLabel(), "TOT OVERGANG");
    EXPECT_EQ(s.badge()->text, "PFL");
    // The deck itself in PFL: the own times.
    s.pfl.state = DeckPlayer::State::playing;
    s.own.isPFL = true;
    // PFL on the deck itself wins, even while the PFL deck is playing.
    EXPECT_EQ(&s.shown(), &s.own);
}

TEST(PlayerBarSegment, IntroAndEndSegments) {
    PlaylistItem item = song(182);
    item.introEnd = 12.0;
    item.startNext = 180;
    // A segment includes its start and leaves out its end: 11.99 is still intro and 12.0 no longer
    // is, while the last segment begins at exactly 180.
    EXPECT_EQ(PlayerBarSegment::at(item, 11.99)->label, "INTRO");
    EXPECT_EQ(PlayerBarSegment::at(item, 0)->from, 0);
    EXPECT_EQ(PlayerBarSegment::at(item, 0)->to, 12);
    EXPECT_EQ(PlayerBarSegment::at(item, 0)->color, QColor::fromRgbF(0.95f, 0.80f, 0.20f));
    EXPECT_FALSE(PlayerBarSegment::at(item, 12.0));
    EXPECT_FALSE(PlayerBarSegment::at(item, 179.9));
    const auto end = PlayerBarSegment::at(item, 180);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->label, QString::fromUtf8("NEXT → END"));
    EXPECT_EQ(end->from, 180);
    EXPECT_EQ(end->to, 182);
    EXPECT_EQ(end->color, QColor::fromRgbF(0.25f, 0.60f, 1.00f));
    // Only 0.4 s is left between 181.6 and the end at 182, too short to be worth a bar of its own.
    item.startNext = 181.6;
    EXPECT_FALSE(PlayerBarSegment::at(item, 181.7));
    item.cueIn = 11.6; // an intro at most half a second long
    EXPECT_FALSE(PlayerBarSegment::at(item, 11.7));
}

TEST(PlayerSnapshot, BarAndSeekInSegmentMode) {
    PlayerSnapshot s = playing(100);
    s.own.item = song(200);
    s.own.item->cueIn = 2;
    s.own.item->cueOut = 190;
    s.own.item->introEnd = 14;
    s.own.position = 5;
    s.barMode = "segments";
    ASSERT_TRUE(s.barSegment());
    EXPECT_EQ(s.barSegment()->label, "INTRO");
    // The intro runs from the cue in at 2 to 14, so a quarter of the bar is 2 + 0.25 × 12 = 5.
    EXPECT_DOUBLE_EQ(*s.seekTarget(0.25), 5.0);
    EXPECT_EQ(s.barTint(), QColor::fromRgbF(0.95f, 0.80f, 0.20f));
    EXPECT_TRUE(s.markers().isEmpty());

    s.own.position = 50; // between the segments: the whole item
    EXPECT_FALSE(s.barSegment());
    // Outside a segment the bar covers cue in to cue out, 2 to 190, so a quarter is 2 + 0.25 × 188
    // = 49.
    EXPECT_DOUBLE_EQ(*s.seekTarget(0.25), 49.0);
    EXPECT_EQ(s.barTint(), Theme::progress());
    EXPECT_FALSE(s.markers().isEmpty());
    for (const char* mode : {"track", "Segments", ""}) { // any other value is track mode
        s.barMode = mode;
        // Back inside the intro, so it is the mode and not the position that leaves the segment
        // out.
        s.own.position = 5;
        EXPECT_FALSE(s.barSegment()) << mode;
        EXPECT_DOUBLE_EQ(*s.seekTarget(0.25), 49.0);
    }

    // The live value within a segment; a paused deck stands still.
    const auto live = PlayerSnapshot::liveBar(s.own.item, 8, true, {0.9, 0.01}, true);
    EXPECT_DOUBLE_EQ(live.value, 0.5);
    EXPECT_DOUBLE_EQ(live.perSecond, 1.0 / 12);
    EXPECT_EQ(PlayerSnapshot::liveBar(s.own.item, 8, false, {0.9, 0.01}, true).perSecond, 0);
    EXPECT_EQ(PlayerSnapshot::liveBar(s.own.item, 8, true, {0.9, 0.01}, false), (DeckPlayer::LiveProgress{0.9, 0.01}));
    EXPECT_EQ(PlayerSnapshot::liveBar(s.own.item, 50, true, {0.3, 0.01}, true), (DeckPlayer::LiveProgress{0.3, 0.01}));
}

TEST(PlayerSnapshot, IntroTextLinkCasesAndStreams) {
    AppLanguage::shared().set("nl");
    PlaylistItem item = song();
    item.introEnd = 30;
    item.speed = 3; // held to 2
    // The 20.5 s left of the intro at a speed held to 2 take 10.25 s, shown as 0:10. At a speed of
    // 3 it would have been about 6.8 s.
    EXPECT_EQ(PlayerSnapshot::introText(item, 9.5), "0:10");
    EXPECT_EQ(PlayerSnapshot::introText(item, 30), QString::fromUtf8("–:––"));

    PlayerSnapshot s = playing(60);
    s.linked = true;
    EXPECT_STREQ(s.linkCase().label, "Link");
    EXPECT_EQ(s.linkCase().tint, QColor::fromRgbF(0.25f, 0.60f, 1.00f, 0.85f));
    // The label follows the mode and the tint follows the link: linked in automatic mode still
    // reads "Auto", and unlinking only turns it grey.
    s.autoMode = true;
    EXPECT_STREQ(s.linkCase().label, "Auto");
    EXPECT_STREQ(s.linkCase().help, "Gekoppeld: het volgende item start vanzelf. Klik om los te koppelen.");
    s.linked = false;
    EXPECT_EQ(s.linkCase().tint, grey(0.32));

    s.own.item = PlaylistItem(QUrl("https://radio.example:8000/live"), "", "", 3600);
    EXPECT_FALSE(s.linkEnabled());
    // Playing without a title from the stream yet reads as connecting. Merely loaded, it shows the
    // host without the port, and a title replaces that.
    EXPECT_EQ(s.streamLine()->first, "Verbinden…");
    s.own.state = DeckPlayer::State::ready;
    EXPECT_EQ(s.streamLine()->first, "radio.example");
    s.own.streamTitle = "Artiest - Lied";
    EXPECT_EQ(s.streamLine()->first, "Artiest - Lied");
    s.own.streamError = "Stream gaf HTTP 404";
    // An error goes before the title, which is still set, and the second value marks the line as
    // an error.
    EXPECT_EQ(*s.streamLine(), (std::pair<QString, bool>{"Stream gaf HTTP 404", true}));
    s.own.item = song();
    // The title and the error are still there, but a local file has no stream line at all.
    EXPECT_FALSE(s.streamLine());
}

TEST(CartSnapshot, StatesBadgesAndButtons) {
    CartSnapshot s;
    s.deck.name = "Cart 1";
    EXPECT_EQ(s.stateColor(), Theme::stateEmpty());
    EXPECT_FALSE(s.badge());
    EXPECT_FALSE(s.playEnabled());
    EXPECT_TRUE(s.loadEnabled());
    EXPECT_FALSE(s.clearEnabled());
    EXPECT_EQ(s.playSymbol(), "play.fill");

    s.deck.item = song(6);
    s.deck.remaining = 5;
    // A player also warns while it is ready; a cart with the same 5 s left does not.
    EXPECT_FALSE(s.inWarning()); // only while playing
    EXPECT_EQ(s.stateColor(), Theme::stateLoaded());
    EXPECT_TRUE(s.clearEnabled());
    s.deck.state = DeckPlayer::State::playing;
    EXPECT_TRUE(s.inWarning());
    EXPECT_EQ(s.badge()->text, "ON AIR");
    EXPECT_EQ(s.stateColor(), Theme::stateOnAir());
    EXPECT_EQ(s.playSymbol(), "stop.fill");
    EXPECT_FALSE(s.loadEnabled());
    EXPECT_FALSE(s.clearEnabled());
    s.deck.state = DeckPlayer::State::paused;
    // Unlike a player, a paused cart shows no badge and takes the colour of a loaded one. Loading
    // stays off, because the item is still in use.
    EXPECT_FALSE(s.badge());
    EXPECT_EQ(s.stateColor(), Theme::stateLoaded());
    EXPECT_FALSE(s.loadEnabled());
    s.isPFLSource = true;
    EXPECT_EQ(s.badge()->text, "PFL");
    EXPECT_EQ(s.stateColor(), Theme::statePFL());
    s.deck.item->cueIn = 1;
    // From the cue in at 1 to the end at 6 is 5 s, so halfway is 1 + 2.5 = 3.5.
    EXPECT_DOUBLE_EQ(*s.seekTarget(0.5), 3.5);
}

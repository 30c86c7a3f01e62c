/*
 * Drives a JingleBank inside a station from the test rig: its layouts in the settings, its pads
 * and their modes, its pages and the files put on them. A pad on view plays through a deck. When
 * its page is left while it sounds, that deck becomes an orphan that remembers its page and pad
 * and the pad gets another one; coming back swaps them again, and a deck that is no longer needed
 * waits as a spare. Files are read in the background and handed over on the main thread, so tests
 * wait with settleUntil before they look at a deck's item.
 */
#include "Playout/Jingles/JingleBank.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Jingles/PadColor.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

using Layout = JingleBank::Layout;
using State = DeckPlayer::State;

// The bank's own three keys are removed besides the station's settings, because a new bank takes
// its layout from them and a fade time stored by one test would shorten or lengthen the fades of
// the next.
struct JingleBankTest : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        for (const QString& key : {JingleBank::Keys::layout, JingleBank::Keys::buttons, JingleBank::Keys::fade})
            Settings::remove(key);
    }

    // A pad of the page on view that plays an item of its own.
    static DeckPlayer& playPad(StationRig& rig, int index, const QString& name, double seconds = 5) {
        // The reference stays with this deck and not with the pad: after a page switch the slot
        // may hold another deck while this one plays on. The checks are EXPECT, since ASSERT
        // cannot be used in a function that returns a value. The deck is started directly, so the
        // bank's press and its willPlay are not involved.
        DeckPlayer& deck = rig.station->jingles().slot(index).deck();
        EXPECT_TRUE(test::loadReady(rig, deck, rig.item(name, seconds)));
        deck.play(0);
        EXPECT_EQ(deck.state(), State::playing);
        return deck;
    }
    // The title stays empty, so the pad shows the name of its file.
    static JingleSlotConfig padFor(const QString& path, int colour = 0, JingleMode mode = JingleMode::toggle) {
        return JingleSlotConfig{QUrl::fromLocalFile(path), QString(), colour, mode};
    }
};

// ---- layouts and colours -----------------------------------------------------------

TEST_F(JingleBankTest, TheLayoutTableAndItsLookups) {
    // The order is part of the contract: 8, 12, 16 and 24 occur twice, and a lookup by count takes
    // the first of the two.
    const QStringList ids{"4x2", "8x1", "4x3", "6x2", "4x4", "8x2", "5x4", "6x4", "8x3", "6x5", "8x4", "8x5"};
    const QList<int> counts{8, 8, 12, 12, 16, 16, 20, 24, 24, 30, 32, 40};
    ASSERT_EQ(JingleBank::buttonChoices().size(), 12);
    for (int i = 0; i < 12; ++i) {
        const Layout& choice = JingleBank::buttonChoices()[i];
        EXPECT_EQ(choice.id(), ids[i]);
        EXPECT_EQ(choice.count, counts[i]);
        EXPECT_EQ(choice.cols * choice.rows, choice.count);
        EXPECT_EQ(JingleBank::layout(ids[i]), choice);
    }
    // A lookup by id wants the exact text: neither an unknown size nor a known one with a space
    // before it is found.
    EXPECT_FALSE(JingleBank::layout(QStringLiteral("7x3")));
    EXPECT_FALSE(JingleBank::layout(QStringLiteral(" 8x5")));
    // Counts that occur twice take the first entry; unknown counts the last.
    struct Case {
        // Wide on purpose: 2^32 + 8 cut down to 32 bits would be 8 and find 4x2, where it has to
        // count as unknown.
        qint64 count;
        Layout layout;
    };
    for (const Case c : {Case{10, {40, 8, 5}}, Case{24, {24, 6, 4}}, Case{8, {8, 4, 2}}, Case{12, {12, 4, 3}},
                         Case{16, {16, 4, 4}}, Case{0, {40, 8, 5}}, Case{-8, {40, 8, 5}},
                         Case{(qint64(1) << 32) + 8, {40, 8, 5}}})
        EXPECT_EQ(JingleBank::layout(c.count), c.layout) << c.count;
}

TEST_F(JingleBankTest, TheLayoutAtCreationFromTheStoredKeys) {
    struct Case {
        const char* layout; // nullptr: absent
        const char* buttons;
        const char* expected;
    };
    // A known id wins over the count, so 6x5 stays 6x5 beside 16. An unknown id falls back to the
    // count, so 7x3 with 16 gives 4x4, and so does one in the wrong case: 8X5 with 8 gives 4x2. A
    // count that is absent, zero, negative, too large or no number gives 8x5.
    for (const Case c : {Case{nullptr, nullptr, "8x5"}, Case{"7x3", "16", "4x4"}, Case{"6x5", "16", "6x5"},
                         Case{nullptr, "24", "6x4"}, Case{nullptr, "0", "8x5"}, Case{nullptr, "-3", "8x5"},
                         Case{nullptr, "veertig", "8x5"}, Case{nullptr, "4294967304", "8x5"},
                         Case{"8X5", "8", "4x2"}}) {
        // The fixture does this once per test, while each case here needs empty keys of its own.
        SetUp();
        if (c.layout) Settings::setText(JingleBank::Keys::layout, QString::fromLatin1(c.layout));
        if (c.buttons) Settings::setText(JingleBank::Keys::buttons, QString::fromLatin1(c.buttons));
        // Made after the keys are written, because the bank reads its layout when it is created.
        StationRig rig;
        EXPECT_EQ(rig.station->jingles().layoutID(), QString::fromLatin1(c.expected)) << c.layout << " " << c.buttons;
        // Reading the layout writes nothing back.
        EXPECT_EQ(Settings::contains(JingleBank::Keys::layout), c.layout != nullptr);
        EXPECT_EQ(Settings::contains(JingleBank::Keys::buttons), c.buttons != nullptr);
    }
}

TEST_F(JingleBankTest, ChangingTheLayoutStoresItsIDAndCount) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    QSignalSpy changed(&bank, &JingleBank::layoutIDChanged);
    // Both keys are written, the id and its count, so the count agrees with the id when the bank
    // later has to fall back on it.
    bank.setLayoutID(QStringLiteral("6x4"));
    EXPECT_EQ(Settings::text(JingleBank::Keys::layout), QStringLiteral("6x4"));
    EXPECT_EQ(Settings::integer(JingleBank::Keys::buttons), 24);
    EXPECT_EQ(bank.buttonLayout(), (Layout{24, 6, 4}));
    EXPECT_EQ(changed.count(), 1);
    bank.setLayoutID(QStringLiteral("9x9")); // no such layout: the grid shows all 40
    EXPECT_EQ(bank.buttonLayout(), (Layout{40, 8, 5}));
    EXPECT_EQ(Settings::integer(JingleBank::Keys::buttons), 40);
}

TEST_F(JingleBankTest, PadColoursWrapIntoThePalette) {
    const QStringList names{"Grijs", "Rood", "Oranje", "Geel", "Groen", "Cyaan", "Blauw", "Paars"};
    const double rgb[8][3] = {{0.30, 0.32, 0.36}, {0.80, 0.22, 0.20}, {0.90, 0.50, 0.10}, {0.85, 0.75, 0.15},
                              {0.20, 0.65, 0.30}, {0.15, 0.60, 0.70}, {0.20, 0.40, 0.85}, {0.55, 0.30, 0.80}};
    ASSERT_EQ(PadColor::all().size(), 8);
    EXPECT_EQ(PadColor::names(), names);
    for (int i = 0; i < 8; ++i) {
        const QColor c = PadColor::all()[i];
        // The margin is for QColor, which keeps its channels as whole numbers and gives the
        // fractions back slightly rounded.
        EXPECT_NEAR(c.redF(), rgb[i][0], 1e-3) << i;
        EXPECT_NEAR(c.greenF(), rgb[i][1], 1e-3) << i;
        EXPECT_NEAR(c.blueF(), rgb[i][2], 1e-3) << i;
        EXPECT_EQ(c.alphaF(), 1.0);
    }
    struct Case {
        int index;
        int colour;
    };
    // The index wraps in both directions over eight colours: 9 gives 1, -1 gives 7 and -9 gives 7
    // again. A plain remainder in C++ would be negative for -1 and point outside the list. The
    // smallest int is a multiple of 8 and gives 0, the largest is one short of a multiple and
    // gives 7.
    for (const Case c : {Case{-1, 7}, Case{9, 1}, Case{8, 0}, Case{-8, 0}, Case{-9, 7}, Case{3, 3},
                         Case{std::numeric_limits<int>::min(), 0}, Case{std::numeric_limits<int>::max(), 7}})
        EXPECT_EQ(PadColor::color(c.index), PadColor::all()[c.colour]) << c.index;
}

// ---- the bank at creation and its pads ---------------------------------------------------

TEST_F(JingleBankTest, CreatedWithFortyPadsOnOnePage) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    EXPECT_EQ(&bank.bus(), &rig.station->bus(BusID::jingles));
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(bank.pageNames(), QStringList{QStringLiteral("Pagina 1")});
    ASSERT_EQ(bank.pages().size(), 1);
    EXPECT_EQ(bank.pages()[0], JingleBank::Page(40, JingleSlotConfig{}));
    EXPECT_TRUE(bank.orphans().empty());
    EXPECT_TRUE(bank.spare().empty());
    // With no orphans and no spares, the decks of the bank are just those of its forty pads.
    ASSERT_EQ(bank.allDecks().size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(bank.slot(i).index(), i);
        EXPECT_EQ(bank.slot(i).deck().name(), QStringLiteral("Jingle %1").arg(i + 1));
        EXPECT_EQ(&bank.slot(i).deck().bus(), &bank.bus());
        EXPECT_EQ(rig.station->busID(bank.slot(i).deck()), BusID::jingles);
    }
}

TEST_F(JingleBankTest, ModeSetsTheLoopFlagAndTitlesFallBackToTheItem) {
    StationRig rig;
    JingleSlot& pad = rig.station->jingles().slot(2);
    // The mode is the one place that decides about looping: going to loop sets the flag on the
    // deck, and going to another mode has to take it off again.
    pad.setMode(JingleMode::loop);
    EXPECT_TRUE(pad.deck().loop());
    pad.setMode(JingleMode::fade);
    EXPECT_FALSE(pad.deck().loop());
    EXPECT_EQ(pad.displayTitle(), QString());
    ASSERT_TRUE(test::loadReady(rig, pad.deck(), rig.item(QStringLiteral("Sweeper"), 2)));
    EXPECT_EQ(pad.displayTitle(), QStringLiteral("Sweeper"));
    pad.setTitle(QStringLiteral("Eigen"));
    pad.setColorIndex(5);
    EXPECT_EQ(pad.displayTitle(), QStringLiteral("Eigen"));
    const JingleSlotConfig config = pad.config();
    EXPECT_EQ(config.url, pad.deck().item()->url);
    EXPECT_EQ(config.title, QStringLiteral("Eigen"));
    EXPECT_EQ(config.colorIndex, 5);
    EXPECT_EQ(config.mode, JingleMode::fade);
}

TEST_F(JingleBankTest, PressesByMode) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    int willPlay = 0;
    // The station has put its own handler here. The test counts and then passes the deck on,
    // because replacing the handler outright would cut the station off from the hand-over.
    auto stationHandOver = bank.willPlay;
    bank.willPlay = [&](DeckPlayer& d) {
        ++willPlay;
        stationHandOver(d);
    };
    // Neither an empty pad nor an index on either side of 0 to 39 may reach willPlay.
    bank.press(0); // empty pad
    bank.press(-1);
    bank.press(40);
    EXPECT_EQ(willPlay, 0);

    DeckPlayer& deck = bank.slot(0).deck();
    ASSERT_TRUE(test::loadReady(rig, deck, rig.item(QStringLiteral("Toggle"), 5)));
    bank.press(0);
    EXPECT_EQ(willPlay, 1);
    EXPECT_EQ(deck.state(), State::playing);
    rig.render(0.5);
    deck.pause();
    bank.press(0); // paused: starts again from its cue-in point
    EXPECT_EQ(deck.state(), State::playing);
    EXPECT_LT(deck.livePosition(), 0.1);
    bank.press(0); // playing: stops at once
    EXPECT_EQ(deck.state(), State::ready);

    // Half a second, so that the 0.2 s rendered after the fade press below leave the fade under
    // way for the presses that follow.
    Settings::setNumber(JingleBank::Keys::fade, 0.5);
    bank.slot(0).setMode(JingleMode::fade);
    bank.press(0);
    rig.render(0.3);
    bank.press(0);
    EXPECT_TRUE(deck.isFading());
    rig.render(0.2);
    bank.press(0); // a second fade press changes nothing
    EXPECT_TRUE(deck.isFading());
    bank.slot(0).setMode(JingleMode::restart);
    bank.press(0); // a restart during the fade: from the cue-in at the normal level
    EXPECT_FALSE(deck.isFading());
    EXPECT_EQ(deck.state(), State::playing);
    EXPECT_LT(deck.livePosition(), 0.1);
    rig.render(0.3);
    bank.slot(0).setMode(JingleMode::fade);
    bank.press(0);
    ASSERT_TRUE(deck.isFading());
    bank.slot(0).setMode(JingleMode::toggle);
    bank.press(0); // a toggle during the fade stops at once
    EXPECT_EQ(deck.state(), State::ready);
    EXPECT_FALSE(deck.isFading());
    // Nine presses met a loaded pad, and each one was handed over, also those that stopped it or
    // came during a fade. The three at the top met no file or no pad and do not count.
    EXPECT_EQ(willPlay, 9);
}

TEST_F(JingleBankTest, FadeAllAndSwitchingJinglesOffFadeOnlyPlayingPads) {
    Settings::setText(JingleBank::Keys::fade, QStringLiteral("snel")); // no number: 1 s
    EXPECT_EQ(JingleBank::fadeTime(), 1.0);
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    DeckPlayer& one = playPad(rig, 0, QStringLiteral("Een"));
    DeckPlayer& two = playPad(rig, 1, QStringLiteral("Twee"));
    // A paused pad makes no sound, so there is nothing to fade: it stays paused through the switch
    // and goes back to ready with stopAll.
    DeckPlayer& paused = playPad(rig, 2, QStringLiteral("Drie"));
    paused.pause();
    rig.station->setJinglesEnabled(false);
    EXPECT_TRUE(one.isFading());
    EXPECT_TRUE(two.isFading());
    EXPECT_EQ(paused.state(), State::paused);
    // Longer than the fade of 1 s, so both pads have reached its end and stopped.
    rig.render(1.2);
    EXPECT_EQ(one.state(), State::ready);
    EXPECT_EQ(two.state(), State::ready);
    rig.station->setJinglesEnabled(true);
    EXPECT_EQ(one.state(), State::ready) << "switching on starts nothing";
    bank.stopAll();
    EXPECT_EQ(paused.state(), State::ready);
}

TEST_F(JingleBankTest, ClearEmptiesAPadButKeepsColourAndMode) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    int saves = 0;
    bank.onChange = [&] { ++saves; };
    JingleSlot& pad = bank.slot(4);
    ASSERT_TRUE(test::loadReady(rig, pad.deck(), rig.item(QStringLiteral("Weg"), 2)));
    pad.setTitle(QStringLiteral("Titel"));
    pad.setColorIndex(3);
    pad.setMode(JingleMode::loop);
    bank.clear(4);
    // One past the last pad: no effect and no save. The setters above do not save either, so the
    // single save counted below is that of the clear.
    bank.clear(40);
    EXPECT_FALSE(pad.deck().item());
    EXPECT_EQ(pad.title(), QString());
    EXPECT_EQ(pad.colorIndex(), 3);
    EXPECT_EQ(pad.mode(), JingleMode::loop);
    EXPECT_EQ(saves, 1);
}

// ---- pages --------------------------------------------------------------------------

TEST_F(JingleBankTest, ASoundingPadPlaysOnAcrossPagesAndReturnsToItsPad) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    DeckPlayer& jingle = playPad(rig, 3, QStringLiteral("Lang"), 10);
    bank.slot(3).setColorIndex(6);
    rig.render(0.5);
    bank.switchPage(1);
    // The pad on the new page gets a different deck, without the file, and the colour of its own
    // page, while the old deck is kept with the place it came from.
    EXPECT_NE(&bank.slot(3).deck(), &jingle);
    EXPECT_FALSE(bank.slot(3).deck().item());
    EXPECT_EQ(bank.slot(3).colorIndex(), 0);
    ASSERT_EQ(bank.orphans().size(), 1u);
    EXPECT_EQ(bank.orphans()[0].deck, &jingle);
    EXPECT_EQ(bank.orphans()[0].page, 0);
    EXPECT_EQ(bank.orphans()[0].index, 3);
    EXPECT_EQ(rig.station->busID(jingle), BusID::jingles) << "an orphan still belongs to the jingles bus";
    EXPECT_TRUE(rig.station->isAnythingPlaying());
    rig.render(0.5);
    EXPECT_EQ(jingle.state(), State::playing);
    bank.switchPage(0);
    EXPECT_EQ(&bank.slot(3).deck(), &jingle);
    EXPECT_EQ(jingle.state(), State::playing);
    // Half a second before the switch and half a second as an orphan: the position shows that the
    // sound went on without a break or a restart.
    EXPECT_NEAR(jingle.livePosition(), 1.0, 0.1);
    EXPECT_EQ(bank.slot(3).colorIndex(), 6);
    EXPECT_TRUE(bank.orphans().empty());
    EXPECT_EQ(bank.spare().size(), 1u) << "the pad's stand-in deck, idle, waits for reuse";
}

TEST_F(JingleBankTest, AnOrphanThatStopsIsRecycledByTheTick) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    // Shorter than the 0.6 s rendered below, so it ends while its page is out of view.
    DeckPlayer& jingle = playPad(rig, 0, QStringLiteral("Kort"), 0.3);
    bank.switchPage(1);
    ASSERT_EQ(bank.orphans().size(), 1u);
    rig.render(0.6);
    EXPECT_TRUE(bank.orphans().empty());
    // The deck is emptied and kept as a spare, not destroyed, so the reference is still valid
    // here.
    EXPECT_FALSE(jingle.item());
    EXPECT_EQ(bank.spare().back(), &jingle);
}

TEST_F(JingleBankTest, TheTwentyFifthOrphanStopsTheOldest) {
    StationRig rig;
    Station& s = *rig.station;
    JingleBank& bank = s.jingles();
    bank.addPage();
    std::vector<DeckPlayer*> playing;
    // One more than the 24 orphans the bank keeps. The sounds last 3 s, long enough to be playing
    // still at both page switches.
    for (int i = 0; i < 25; ++i) playing.push_back(&playPad(rig, i, QStringLiteral("Pad%1").arg(i), 3));
    // The oldest orphan is on PFL through the copy: dropping it ends that PFL.
    s.togglePFL(*playing[0]);
    ASSERT_EQ(s.pflSource(), playing[0]);
    bank.switchPage(1);
    // The pads are left in their order, so the first is the oldest orphan and gives way to the
    // last; the others move up, and orphan i is the deck of pad i + 1.
    ASSERT_EQ(bank.orphans().size(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(bank.orphans()[size_t(i)].deck, playing[size_t(i + 1)]);
        EXPECT_EQ(bank.orphans()[size_t(i)].index, i + 1);
    }
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_EQ(s.pflPlayer().state(), State::empty);
    // Looks at the titles and not at the pointers, as the emptied deck may still be one of the
    // bank's decks.
    for (const DeckPlayer* deck : bank.allDecks())
        EXPECT_FALSE(deck->item() && deck->item()->title == QStringLiteral("Pad0")) << "the oldest is gone";
    rig.render(0.1);
    bank.switchPage(0);
    for (int i = 1; i < 25; ++i) EXPECT_EQ(&bank.slot(i).deck(), playing[size_t(i)]);
    // Pad 1 lost its deck, not its file: it is read again, ready to play.
    ASSERT_TRUE(rig.ready(bank.slot(0).deck()));
    EXPECT_EQ(bank.slot(0).deck().item()->title, QStringLiteral("Pad0"));
}

TEST_F(JingleBankTest, PageSwitchesOutsideThePagesChangeNothing) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    int saves = 0;
    bank.onChange = [&] { ++saves; };
    // Page 0 is already on view, and the other three do not exist with two pages. A switch that
    // does nothing must not save either.
    for (int page : {0, -1, 2, 8}) bank.switchPage(page);
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(saves, 0);
    bank.switchPage(1);
    EXPECT_EQ(bank.currentPage(), 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(JingleBankTest, AddRenameAndRemovePages) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    // One page at creation and nine requests would make ten, but the bank stops at eight.
    for (int i = 0; i < 9; ++i) bank.addPage();
    EXPECT_EQ(bank.pages().size(), 8);
    EXPECT_EQ(bank.pageNames().size(), 8);
    EXPECT_EQ(bank.pageNames()[7], QStringLiteral("Pagina 8"));
    bank.renamePage(1, QStringLiteral("Ochtend"));
    bank.renamePage(2, QStringLiteral(" Middag "));
    EXPECT_EQ(bank.pageNames()[1], QStringLiteral("Ochtend"));
    EXPECT_EQ(bank.pageNames()[2], QStringLiteral(" Middag ")) << "names are not trimmed";
    // An empty name brings back the default, which follows from the position: index 1 is page 2.
    bank.renamePage(1, QString());
    EXPECT_EQ(bank.pageNames()[1], QStringLiteral("Pagina 2"));
    bank.renamePage(8, QStringLiteral("niets"));
    bank.renamePage(-1, QStringLiteral("niets"));
    EXPECT_FALSE(bank.pageNames().contains(QStringLiteral("niets")));

    // Remove the page on view while it is page 0: the former page 1 is shown.
    bank.renamePage(0, QStringLiteral("Nul"));
    bank.renamePage(1, QStringLiteral("Een"));
    JingleBank::Page one(40, JingleSlotConfig{});
    one[7].title = QStringLiteral("Op pagina een");
    // Replaces the eight pages by three. The title on pad 7 of the second page serves as a mark,
    // to see on the pads themselves which page is shown after the removal.
    bank.restorePages({JingleBank::Page(40, JingleSlotConfig{}), one, JingleBank::Page(40, JingleSlotConfig{})},
                      QStringList{"Nul", "Een", "Twee"}, 0);
    bank.removePage(0);
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(bank.pageNames(), (QStringList{"Een", "Twee"}));
    EXPECT_EQ(bank.slot(7).title(), QStringLiteral("Op pagina een"));
    // Removing the page on view elsewhere shows the page before it.
    bank.switchPage(1);
    // The view moves to page 0 and the names lose their last entry together with the pages.
    bank.removePage(1);
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(bank.pageNames(), QStringList{"Een"});
    bank.removePage(0); // the last page stays
    EXPECT_EQ(bank.pages().size(), 1);

    // The default names and the colour names follow the interface language.
    AppLanguage::shared().set(QStringLiteral("en"));
    bank.addPage();
    EXPECT_EQ(bank.pageNames()[1], QStringLiteral("Page 2"));
    EXPECT_EQ(PadColor::names()[7], QStringLiteral("Purple"));
    EXPECT_EQ(label(JingleMode::restart), QStringLiteral("Restart"));
    // The language is shared by the whole process, and other tests expect the Dutch default names.
    AppLanguage::shared().set(QStringLiteral("nl"));
}

TEST_F(JingleBankTest, RemovingAPageBelowTheOneOnViewKeepsTheViewAndItsOrphans) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    bank.addPage();
    bank.switchPage(2);
    DeckPlayer& onThree = playPad(rig, 5, QStringLiteral("Drie"), 10);
    bank.switchPage(0);
    DeckPlayer& onOne = playPad(rig, 6, QStringLiteral("Een"), 10);
    bank.switchPage(1);
    ASSERT_EQ(bank.orphans().size(), 2u);
    bank.removePage(0); // page 1 on view becomes page 0; the orphan of page 0 is never shown again
    EXPECT_EQ(bank.currentPage(), 0);
    EXPECT_EQ(bank.orphans()[0].deck, &onThree);
    // Page numbers above the removed page go down by one, also those the orphans remember: 2
    // becomes 1. Without that the deck would come back on the wrong page or not at all.
    EXPECT_EQ(bank.orphans()[0].page, 1);
    EXPECT_EQ(bank.orphans()[1].deck, &onOne);
    EXPECT_EQ(bank.orphans()[1].page, -1);
    bank.switchPage(1);
    // The former third page now has index 1, and its sounding deck finds its pad again.
    EXPECT_EQ(&bank.slot(5).deck(), &onThree);
    const auto decks = bank.allDecks();
    // Exactly once: still held by the bank so that it can play out, and not listed both as an
    // orphan and as a spare.
    EXPECT_EQ(std::count(decks.begin(), decks.end(), &onOne), 1) << "the removed page's orphan plays out";
}

TEST_F(JingleBankTest, RestoreLoadsPadsAndClampsThePage) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    const QString a = rig.file(QStringLiteral("Eerste"), 1), b = rig.file(QStringLiteral("Tweede"), 1);
    QList<JingleBank::Page> ten;
    // The colour is the page's own number and page 2 has a different file, so the pad shows which
    // page was restored. The pages hold one pad each, fewer than the forty on view.
    for (int i = 0; i < 10; ++i) ten.append(JingleBank::Page{padFor(i == 2 ? b : a, i, JingleMode::loop)});
    struct Case {
        qint64 current;
        int shown;
    };
    // With three pages the number is brought into 0 to 2: 12 gives 2 and -4 gives 0. The extremes
    // of qint64 would change value if they were cut to an int before that.
    for (const Case c : {Case{12, 2}, Case{-4, 0}, Case{std::numeric_limits<qint64>::max(), 2},
                         Case{std::numeric_limits<qint64>::min(), 0}, Case{1, 1}}) {
        bank.restorePages(ten.mid(0, 3), QStringList{"A", ""}, c.current);
        EXPECT_EQ(bank.currentPage(), c.shown) << c.current;
    }
    // Two names came with three pages, one of them empty: the empty one and the absent one both
    // get their default.
    EXPECT_EQ(bank.pageNames(), (QStringList{"A", "Pagina 2", "Pagina 3"}));
    // Ten pages are cut to the first eight, and without a list of names they all get the default
    // ones.
    bank.restorePages(ten, std::nullopt, 2);
    EXPECT_EQ(bank.pages().size(), 8);
    EXPECT_EQ(bank.pageNames()[7], QStringLiteral("Pagina 8"));
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(0).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(0).deck().item()->url, QUrl::fromLocalFile(b));
    EXPECT_EQ(bank.slot(0).colorIndex(), 2);
    EXPECT_TRUE(bank.slot(0).deck().loop());
    EXPECT_EQ(bank.allPages()[2][0].url, QUrl::fromLocalFile(b));
    EXPECT_EQ(bank.allPages()[2].size(), 40) << "the page on view is taken from the pads";
    // An empty list leaves the bank as it was, instead of leaving it without a page.
    bank.restorePages({}, std::nullopt, 0); // nothing to restore
    EXPECT_EQ(bank.pages().size(), 8);
}

TEST_F(JingleBankTest, TheEarlierFormRestoresOntoTheSinglePage) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    const QString path = rig.file(QStringLiteral("Oud formaat"), 1);
    JingleBank::Page flat{JingleSlotConfig{}, padFor(path, 4, JingleMode::restart)};
    flat[0].title = QStringLiteral("Leeg");
    bank.restore(flat);
    // Compared before the wait: the page has its settings at once, while the file reaches the deck
    // later.
    EXPECT_EQ(bank.pages()[0], flat);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(1).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(1).deck().item()->url, QUrl::fromLocalFile(path));
    EXPECT_EQ(bank.slot(1).mode(), JingleMode::restart);
    EXPECT_EQ(bank.slot(0).title(), QStringLiteral("Leeg"));
}

TEST_F(JingleBankTest, AFileReadAfterItsPageWasLeftIsDropped) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    const QString path = rig.file(QStringLiteral("Te laat"), 1);
    JingleBank::Page page(40, JingleSlotConfig{});
    page[0] = padFor(path);
    bank.restorePages({page, JingleBank::Page(40, JingleSlotConfig{})}, std::nullopt, 0);
    bank.switchPage(1); // before the file has been read
    EXPECT_EQ(bank.pages()[0][0].url, QUrl::fromLocalFile(path)) << "the page keeps the file being read";
    // The condition cannot become true, so the whole wait passes. That gives a read that comes in
    // late the time to land on the wrong page, which is what the next check is about.
    rig.settleUntil([] { return false; }, 300);
    EXPECT_FALSE(bank.slot(0).deck().item());
    bank.switchPage(0);
    EXPECT_TRUE(rig.settleUntil([&] { return bank.slot(0).deck().item().has_value(); }));
}

// A file dropped on a sounding pad just before the page was left is the pad's new
// file: the old sound plays out as an orphan of no pad and never takes the pad back.
TEST_F(JingleBankTest, AFileAssignedToASoundingPadIsNotLostWhenItsPageComesBack) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    DeckPlayer& sounding = playPad(rig, 5, QStringLiteral("Loopt nog"), 10);
    const QUrl dropped = QUrl::fromLocalFile(rig.file(QStringLiteral("Nieuw"), 2));
    bank.assign(dropped, 5);
    bank.switchPage(1); // before the file has been read
    ASSERT_TRUE(rig.settleUntil([&] { return bank.pages()[0][5].url == dropped; }));
    bank.switchPage(0);
    // Normally a sounding deck goes back to its pad. Here it must not, because it would bring the
    // old file with it and hide the one that was dropped.
    EXPECT_NE(&bank.slot(5).deck(), &sounding);
    EXPECT_EQ(sounding.state(), State::playing) << "the old sound plays on";
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(5).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(5).deck().item()->url, dropped);
    // Away and back once more: leaving the page stores the pad again, and what is stored must come
    // from the new deck and not from the one still sounding.
    bank.switchPage(1);
    EXPECT_EQ(bank.pages()[0][5].url, dropped) << "the pad keeps its new file";
    bank.switchPage(0);
    EXPECT_EQ(bank.slot(5).deck().item()->url, dropped);
}

TEST_F(JingleBankTest, AnAssignedFileLandsOnThePageItWasDroppedOn) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    bank.addPage();
    int saves = 0;
    bank.onChange = [&] { ++saves; };
    bank.switchPage(1);
    // The same pad number on the other page gets a sound of its own. If the file read later went
    // by the pad number alone, it would end up in this deck.
    DeckPlayer& sounding = playPad(rig, 5, QStringLiteral("Op pagina 2"), 10);
    bank.switchPage(0);
    // Set before the drop, to show that a file landing on a page out of view leaves the colour of
    // its pad as it was.
    bank.slot(5).setColorIndex(2);
    const QString path = rig.file(QStringLiteral("Gesleept"), 1);
    bank.assign(QUrl::fromLocalFile(path), 5);
    bank.switchPage(1); // before the file has been read
    // Three page switches and, once the file has been read, the assignment.
    ASSERT_TRUE(rig.settleUntil([&] { return saves == 4; }));
    EXPECT_EQ(&bank.slot(5).deck(), &sounding);
    EXPECT_EQ(sounding.item()->title, QStringLiteral("Op pagina 2"));
    EXPECT_EQ(sounding.state(), State::playing);
    EXPECT_EQ(bank.pages()[0][5].url, QUrl::fromLocalFile(path));
    EXPECT_EQ(bank.pages()[0][5].colorIndex, 2);
    bank.switchPage(0);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(5).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(5).deck().item()->url, QUrl::fromLocalFile(path));

    // On the page on view it loads into the pad's deck and clears the caption.
    bank.slot(6).setTitle(QStringLiteral("Oud"));
    bank.assign(QUrl::fromLocalFile(path), 6);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(6).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(6).title(), QString());
    bank.assign(QUrl::fromLocalFile(rig.file(QStringLiteral("geen audio"), 0) + QStringLiteral(".txt")), 7);
    // An empty pad proves something only after the full wait, since a file that was accepted would
    // also arrive late.
    rig.settleUntil([] { return false; }, 200);
    EXPECT_FALSE(bank.slot(7).deck().item());
}

// A dropped file is the pad's as soon as it is dropped: a save or a page switch before
// it has been read keeps it. A file that is no audio leaves the pad its old file, and
// a newer request for the pad (here a clear) takes over from a read still under way.
TEST_F(JingleBankTest, ADroppedFileIsStoredBeforeItHasBeenRead) {
    StationRig rig;
    JingleBank& bank = rig.station->jingles();
    const QUrl old = QUrl::fromLocalFile(rig.file(QStringLiteral("Oud"), 1));
    bank.assign(old, 2);
    bank.assign(old, 3);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(2).deck().item() && bank.slot(3).deck().item(); }));

    const QUrl dropped = QUrl::fromLocalFile(rig.file(QStringLiteral("Gesleept"), 1));
    const QUrl noAudio = QUrl::fromLocalFile(rig.file(QStringLiteral("geen"), 0) + QStringLiteral(".txt"));
    // Three ways a read can end: pad 2 gets a usable file, pad 3 one that cannot be used, and pad
    // 4 is cleared while its read is still to come.
    bank.assign(dropped, 2);
    bank.assign(noAudio, 3);
    bank.assign(dropped, 4);
    bank.clear(4);
    // Nothing has been read yet: the reads are handed over on the main thread.
    EXPECT_EQ(bank.allPages()[0][2].url, dropped);
    EXPECT_EQ(bank.allPages()[0][3].url, noAudio);
    // The clear has taken the file off the page at once, without waiting for the read.
    EXPECT_FALSE(bank.allPages()[0][4].url);
    ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(2).deck().item()->url == dropped; }));
    rig.settleUntil([] { return false; }, 300);
    // The url noted at the drop has gone back to that of the old file, so a save from here on
    // names what the deck really holds.
    EXPECT_EQ(bank.allPages()[0][3].url, old);
    EXPECT_EQ(bank.slot(3).deck().item()->url, old);
    EXPECT_FALSE(bank.slot(4).deck().item()) << "the clear came after the drop";

    // Dropped, then the page left at once: the page keeps the file, also when it turns
    // out to be no audio after all (then the pad's earlier file).
    bank.addPage();
    // Pad 5 had no file before and pad 3 still has its old one, so the two show both outcomes of a
    // read that ends after the page was left.
    bank.assign(dropped, 5);
    bank.assign(noAudio, 3);
    bank.switchPage(1);
    EXPECT_EQ(bank.pages()[0][5].url, dropped);
    rig.settleUntil([] { return false; }, 300);
    EXPECT_EQ(bank.pages()[0][5].url, dropped);
    EXPECT_EQ(bank.pages()[0][3].url, old);
}

} // namespace

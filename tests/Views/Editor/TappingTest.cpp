// Markers from the table and by tapping: the key routing and the table's rules as tables,
// taps against real decks of an offline station, and Ctrl+digit keys sent to a main window
// and two editor windows.
#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Playout/StationTestRig.h"
#include "Views/Editor/EditorFocus.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/MarkerTable.h"
#include "Views/Editor/TrackEditor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Follows a marker from key or button to the stored item. The first tests put the plain rules in
// tables: which digit a key means, which editor takes it, and what the marker table shows and
// changes. The TappingTest fixture then opens real editor windows on an offline station, where a
// tap takes the position of a deck playing the item, or else the track cursor. The last test sends
// key events to several windows and reads from the items which editor reacted.
TEST(EditorFocusRules, DigitsByPhysicalKeyOrQtKey) {
    // A scan code other than 0 decides by itself: 38 with Qt::Key_1 gives no digit. The Qt key
    // counts when the scan code is 0. Zero is no digit by either way.
    struct Case {
        quint32 scan;
        int key;
        std::optional<int> digit;
    };
    for (const Case& c : {Case{10, 0, 1}, Case{15, 0, 6}, Case{18, 0, 9}, Case{19, Qt::Key_0, std::nullopt},
                          Case{87, 0, 1}, Case{88, 0, 2}, Case{83, 0, 4}, Case{81, 0, 9}, Case{38, Qt::Key_1, std::nullopt},
                          Case{0, Qt::Key_3, 3}, Case{0, Qt::Key_0, std::nullopt}, Case{0, Qt::Key_A, std::nullopt}})
        EXPECT_EQ(EditorFocus::digit(c.scan, c.key), c.digit) << c.scan << " " << c.key;
}

TEST(EditorFocusRules, WhoTakesAKey) {
    QWidget main, first, second;
    // The main window is left out of this list on purpose: a key from a window not listed here
    // goes to the last editor. The widgets are never shown, as visibility is passed in as a flag.
    const QList<QWidget*> editors{&first, &second};
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // `from` is the window the key was typed in, `own` the editor being asked, and `last` says
    // whether that editor had the focus last.
    struct Case {
        const QWidget* from;
        const QWidget* own;
        bool visible;
        bool last;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> digit;
        bool takes;
    };
    // Besides the window, the row must have a digit from 1 to 6 and Ctrl as its one modifier. The
    // keypad flag is ignored, so Ctrl+1 on the keypad counts too.
    const Case cases[] = {
        {&first, &first, true, false, ctrl, 2, true},      // its own window
        {&second, &first, true, true, ctrl, 2, false},     // another editor's window
        {&main, &second, true, true, ctrl, 2, true},       // no editor window: the last editor
        {&main, &first, true, false, ctrl, 2, false},
        {nullptr, &second, true, true, ctrl, 2, true},     // no window at all: as the main window
        {&first, &first, false, true, ctrl, 2, false},     // hidden
        {&first, &first, true, true, ctrl, 7, false},      {&first, &first, true, true, ctrl, std::nullopt, false},
        {&first, &first, true, true, ctrl | Qt::ShiftModifier, 1, false},
        {&first, &first, true, true, Qt::AltModifier, 1, false},
        {&first, &first, true, true, ctrl | Qt::AltModifier, 1, false},
        {&first, &first, true, true, ctrl | Qt::KeypadModifier, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorFocus::takes(c.from, c.own, c.visible, editors, c.last, c.modifiers, c.digit), c.takes)
            << (c.digit ? *c.digit : -1);
}

// Without a cue-out the item ends at its duration, 200.
PlaylistItem song(double cueIn, std::optional<double> cueOut = std::nullopt) {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/lied.wav"), "Lied", "", 200);
    item.cueIn = cueIn;
    item.cueOut = cueOut;
    return item;
}

TEST(MarkerTableRules, TextsNudgesAndClearing) {
    PlaylistItem item = song(10);
    EXPECT_EQ(MarkerTable::markerText(MarkerKind::cueOut, item), "einde");
    EXPECT_EQ(MarkerTable::markerText(MarkerKind::intro, item), "–");
    EXPECT_EQ(MarkerTable::markerText(MarkerKind::cueIn, item), "0:10.000");
    // Stored as a length from cue-in but shown as a position in the file: 10 + 2.5 gives 0:12.500.
    item.fadeIn = 2.5;
    EXPECT_EQ(MarkerTable::markerText(MarkerKind::fadeIn, item), "0:12.500");
    EXPECT_FALSE(MarkerTable::clearable(MarkerKind::cueOut, item));
    EXPECT_TRUE(MarkerTable::clearable(MarkerKind::cueIn, item));
    // Clearing a cue-in means setting it to 0, so at 0 there is nothing left to clear.
    EXPECT_FALSE(MarkerTable::clearable(MarkerKind::cueIn, song(0)));

    PlaylistItem start = song(0);
    MarkerTable::nudge(MarkerKind::cueIn, -0.1, start);
    EXPECT_EQ(start.cueIn, 0);
    // A nudge obeys the same limits as a set: 179.9 + 0.1 would be 180, but cue-in must stay 0.1
    // before cue-out.
    PlaylistItem nearEnd = song(179.9, 180);
    MarkerTable::nudge(MarkerKind::cueIn, 0.1, nearEnd);
    EXPECT_NEAR(nearEnd.cueIn, 179.9, 1e-9);
    PlaylistItem unset = song(10);
    // An unset marker has no position to move from, so a nudge leaves it unset.
    MarkerTable::nudge(MarkerKind::intro, 0.1, unset);
    EXPECT_FALSE(unset.introEnd);
    item.introEnd = 30;
    MarkerTable::nudge(MarkerKind::intro, 0.1, item);
    EXPECT_NEAR(*item.introEnd, 30.1, 1e-9);

    // A finite suggestion is held to 0 … 200; one that is no finite number, or no result, gives no
    // intro.
    EXPECT_EQ(EditorView::suggestedIntro(song(0), 250), 200);
    EXPECT_EQ(EditorView::suggestedIntro(song(0), -3), 0);
    EXPECT_FALSE(EditorView::suggestedIntro(song(0), std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(EditorView::suggestedIntro(song(0), std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(EditorView::suggestedIntro(song(0), std::nullopt));
}

// MARK: taps against the station's decks

class TappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the texts checked are the Dutch ones
        clearStationSettings();
        rig = std::make_unique<StationRig>();
        a = rig->item("a", 8);
        b = rig->item("b", 8);
        rig->station->setPlaylist({a, b});
    }
    // The editors go before the rig, since they were built on its station.
    void TearDown() override {
        editors.clear();
        rig.reset();
    }
    // The reference stays good when more editors are opened, because the vector holds pointers; it
    // ends when that entry is removed. The exposure check is an EXPECT since ASSERT cannot be used
    // in a function that returns a value.
    EditorView& open(const PlaylistItem& item, std::optional<PlaylistItem> next = std::nullopt) {
        editors.push_back(std::make_unique<EditorView>(*rig->station, item, next, AuxClose{}));
        EditorView& made = *editors.back();
        made.resize(1200, 620);
        made.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&made));
        return made;
    }
    // load() gives something that tests true when it fails, hence the test without a negation.
    // After the seek and play, 0.05 s is rendered so the offline deck really runs; the result is
    // false unless it reports playing.
    bool play(DeckPlayer& deck, const PlaylistItem& item, double from) {
        if (deck.load(item) || !rig->ready(deck)) return false;
        deck.seek(from);
        deck.play();
        rig->render(0.05);
        return deck.state() == DeckPlayer::State::playing;
    }
    // Declared before `editors`, so that members destroyed in reverse order also take the editors
    // down first.
    std::unique_ptr<StationRig> rig;
    PlaylistItem a = PlaylistItem({}, {}, {}, 0), b = PlaylistItem({}, {}, {}, 0);
    std::vector<std::unique_ptr<EditorView>> editors;
};

TEST_F(TappingTest, ATapLandsWhereTheItemPlays) {
    EditorView& editor = open(a, b);
    // Well away from the deck positions used below, so the stored number shows where the tap got
    // it.
    editor.setTrackCursor(1.5);
    Station& station = *rig->station;

    ASSERT_TRUE(play(station.preview(), a, 4.25));
    editor.tapMarker(MarkerKind::startNext);
    ASSERT_TRUE(editor.item().startNext);
    EXPECT_NEAR(*editor.item().startNext, station.preview().livePosition(), 0.1);
    EXPECT_EQ(*editor.tapInfo(), "Start volgende (overgang) gezet op " +
                                     TimeFormat::precise(*editor.item().startNext) + " (afspeelpositie)");

    station.preview().pause();
    editor.tapMarker(MarkerKind::startNext);
    // A paused deck no longer gives the position, so the cursor is used, and its value is stored
    // exactly.
    EXPECT_EQ(editor.item().startNext, 1.5);
    EXPECT_EQ(*editor.tapInfo(), "Start volgende (overgang) gezet op 0:01.500 (cursor)");
    station.preview().stop();

    // On player B only: its position.
    station.stopAndEject(station.playerA());
    ASSERT_TRUE(play(station.playerB(), a, 6));
    editor.tapMarker(MarkerKind::intro);
    EXPECT_NEAR(*editor.item().introEnd, station.playerB().livePosition(), 0.1);
    EXPECT_TRUE(editor.tapInfo()->endsWith("(player)"));
    // On player A and a cart: player A wins.
    ASSERT_TRUE(play(station.cart(1), a, 2));
    // Cart, player A and player B started at 2, 5 and 6, far more than the tolerance of 0.1 apart,
    // so the result tells which deck was read.
    ASSERT_TRUE(play(station.playerA(), a, 5));
    editor.tapMarker(MarkerKind::intro);
    EXPECT_NEAR(*editor.item().introEnd, station.playerA().livePosition(), 0.1);
}

TEST_F(TappingTest, OnlyPreview2PlayingThePartnerMarksThePartner) {
    EditorView& editor = open(a, b);
    Station& station = *rig->station;
    ASSERT_TRUE(play(station.previewNext(), b, 3));
    // Kept to compare the whole item: a tap meant for the partner must leave this one unchanged.
    const PlaylistItem before = editor.item();
    editor.tapMarker(MarkerKind::fadeIn);
    EXPECT_EQ(editor.item(), before);
    ASSERT_TRUE(editor.nextItem()->fadeIn);
    EXPECT_NEAR(*editor.nextItem()->fadeIn, station.previewNext().livePosition(), 0.1);
    EXPECT_TRUE(editor.tapInfo()->endsWith("(afspeelpositie volgende)"));
    MarkerTable* table = editor.trackEditor()->markerTable();
    EXPECT_TRUE(table->lit(MarkerKind::fadeIn));

    // A second tap of another kind within 0.4 s takes the light; each goes dark on its own.
    editor.tapMarker(MarkerKind::fadeOut);
    EXPECT_FALSE(table->lit(MarkerKind::fadeIn));
    EXPECT_TRUE(table->lit(MarkerKind::fadeOut));
    // tapped() empties by itself once the light's time is over; the wait runs the event loop that
    // this needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.tapped(); }, 2000));
    EXPECT_EQ(table->infoLine()->text(), *editor.tapInfo()); // the feedback stays
}

TEST_F(TappingTest, TheTableNudgesSetsAndClears) {
    PlaylistItem marked = a;
    marked.cueIn = 3;
    EditorView& editor = open(marked);
    const MarkerTable& table = *editor.trackEditor()->markerTable();
    // This row and the ones below are held across clicks and setItem(), so the table has to
    // refresh its widgets in place.
    const MarkerTable::Row& cueOut = table.row(MarkerKind::cueOut);
    EXPECT_EQ(cueOut.time->text(), "einde");
    // With no cue-out stored there is nothing to nudge or clear; setting it at the cursor enables
    // the clear button.
    EXPECT_FALSE(cueOut.earlier->isEnabled());
    EXPECT_FALSE(cueOut.clear->isEnabled());
    EXPECT_EQ(cueOut.set->text(), "Op cursor  Ctrl+6");
    editor.setTrackCursor(6.5);
    cueOut.set->click();
    EXPECT_EQ(editor.item().cueOut, 6.5);
    EXPECT_TRUE(cueOut.clear->isEnabled());

    const MarkerTable::Row& cueIn = table.row(MarkerKind::cueIn);
    ASSERT_TRUE(cueIn.clear->isEnabled());
    cueIn.later->click();
    EXPECT_NEAR(editor.item().cueIn, 3.1, 1e-9);
    cueIn.clear->click();
    EXPECT_EQ(editor.item().cueIn, 0);
    EXPECT_FALSE(cueIn.clear->isEnabled());

    // A suggestion on a file that cannot be read: no result, nothing changes.
    PlaylistItem gone = editor.item();
    gone.url = QUrl::fromLocalFile(FreshStationCase::folder() + "/weg.wav");
    editor.setItem(gone);
    const MarkerTable::Row& intro = table.row(MarkerKind::intro);
    intro.suggest->click();
    // Read straight after the click, before the event loop runs again: the button must already be
    // busy and refuse a second click.
    EXPECT_EQ(intro.suggest->text(), "Bezig…");
    EXPECT_FALSE(intro.suggest->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.suggesting(); }, 10000));
    EXPECT_FALSE(editor.item().introEnd);
    EXPECT_EQ(editor.trackCursor(), 6.5);
    EXPECT_EQ(intro.suggest->text(), "Voorstel");
}

// MARK: Ctrl+digit from the windows

TEST_F(TappingTest, KeysGoToTheRightEditor) {
    // A bare widget that knows nothing of markers. Whatever a key sent to it changes must come
    // from an editor that watches keys of other windows.
    QWidget main;
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EditorView& first = open(a);
    EditorView& second = open(b); // opened last
    // No deck plays in this test, so a key that is taken stores the cursor position, 2.
    for (EditorView* editor : {&first, &second}) editor->setTrackCursor(2);
    const auto fadeIns = [&] { return std::pair{first.item().fadeIn.has_value(), second.item().fadeIn.has_value()}; };
    // Clears the fade-in of both editors, so that the next key is judged without traces of the
    // last one.
    const auto reset = [&] {
        for (EditorView* editor : {&first, &second}) {
            PlaylistItem item = editor->item();
            item.fadeIn.reset();
            editor->setItem(item);
        }
    };

    QTest::keyClick(&main, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(fadeIns(), std::pair(false, true));
    reset();
    first.activateWindow();
    // Activation arrives later, through the event loop. Without this wait the key could still go
    // to the editor opened last.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    QTest::keyClick(&main, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(fadeIns(), std::pair(true, false));
    reset();
    // The first editor was the last one activated, yet the window the key is typed in comes first.
    // From here on the keys sent to the main window reach the second editor again.
    QTest::keyClick(&second, Qt::Key_2, Qt::ControlModifier); // typed in an editor: that editor
    EXPECT_EQ(fadeIns(), std::pair(false, true));
    reset();

    // Keys that are not marker keys pass through.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_7, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{Qt::Key_0, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier},
                                         std::pair{Qt::Key_1, Qt::KeyboardModifiers(Qt::AltModifier)},
                                         std::pair{Qt::Key_1, Qt::ControlModifier | Qt::AltModifier}}) {
        QTest::keyClick(&main, key, modifiers);
        EXPECT_EQ(second.item().cueIn, 0);
    }
    PlaylistItem moved = second.item();
    moved.cueIn = 1;
    second.setItem(moved);
    QTest::keyClick(&main, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier); // keypad Ctrl+1
    EXPECT_EQ(second.item().cueIn, 2);

    // By physical key: the scan code of "3" on the main row; a held key sets the marker once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_NumberSign, Qt::ControlModifier, 12, 0, 0, QString(), false);
    QApplication::sendEvent(&main, &press);
    // Qt::Key_NumberSign is no digit, so the 3 can only have come from scan code 12.
    EXPECT_EQ(second.item().introEnd, 2);
    // Moved so that a repeat wrongly accepted would show up as 4 instead of 2.
    second.setTrackCursor(4);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier, 0, 0, 0, QString(), true);
    QApplication::sendEvent(&main, &repeat);
    EXPECT_EQ(second.item().introEnd, 2);

    // A hidden editor takes no key; once the last-focused editor has gone, none does.
    second.hide();
    QTest::keyClick(&second, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(&main, Qt::Key_2, Qt::ControlModifier);
    // The hidden editor is still the last one, so the first does not step in for it.
    EXPECT_EQ(fadeIns(), std::pair(false, false));
    // Shown again before it closes, so that the next check is about an editor that is gone, not
    // one that is hidden.
    second.show();
    // Destroys the editor, after which `second` must not be used. The first one stays open and
    // visible but does not inherit the role of last editor.
    editors.pop_back(); // the second editor closes
    QTest::keyClick(&main, Qt::Key_2, Qt::ControlModifier);
    EXPECT_FALSE(first.item().fadeIn);
}

} // namespace

// The audio editor's window and state on an offline station, the preview decks rendered
// by the test, and the real track database and library.
#include "Audio/Decks/DecoderFrameSource.h"
#include "Playout/StationTestRig.h"
#include "Views/CutOffParts.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/EditorWindow.h"
#include "Views/Editor/StreamItemEditor.h"
#include "Views/Editor/TrackEditor.h"
#include "Views/Editor/TrackLabel.h"
#include "Views/Editor/TransitionEditor.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Library/LibraryViewFixture.h"
#include "Views/Windows/AuxPanel.h"
#include "Views/Windows/AuxWindows.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Gives the tests below a station that runs offline and a real track database, and opens editor
// windows on items of its playlist. Edits go through the editor's own setters or through key
// presses and clicks; the results are read back from the preview decks, the station's playlist and
// the database. Windows are locals of the tests, so they are destroyed before TearDown() takes
// away the station they were given.
class EditorViewTest : public LibraryViewFixture {
protected:
    // The settings are cleared before the rig builds its station, so that nothing an earlier test
    // stored can reach it.
    void SetUp() override {
        LibraryViewFixture::SetUp();
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    // Reverse order of SetUp(): the station goes first, while the library and database of the base
    // fixture still exist.
    void TearDown() override {
        rig.reset();
        LibraryViewFixture::TearDown();
    }

    Station& station() { return *rig->station; }

    // An item of `seconds` as the playlist holds it, on a short file of its own (the
    // editor reads the item's numbers; only what a deck plays needs the file's length).
    PlaylistItem song(const QString& name, double seconds, double fileSeconds = 1) {
        // The item claims `seconds` as its duration whatever the file holds. In transitionPair() A
        // says 200 s on a file of 3 s, so its markers at 10, 184 and 190 serve for arithmetic, not
        // for playing.
        return PlaylistItem(QUrl::fromLocalFile(rig->file(name, fileSeconds)), name, "Artiest", seconds);
    }
    // A: 200 s, cue-in 10, cue-out 190, start-next 184; B: 150 s after it.
    void transitionPair() {
        a = song("a", 200, 3);
        a.cueIn = 10;
        a.cueOut = 190;
        a.startNext = 184;
        b = song("b", 150);
        station().setPlaylist({a, b});
    }

    // The close callback does nothing but count, so the window and its editor live on after a save
    // or Escape and a test can keep using them. The exposure is checked with EXPECT because ASSERT
    // can't be used in a function that returns a value; the window is returned even if that check
    // fails.
    std::unique_ptr<EditorWindow> open(const QUuid& id) {
        auto window = std::make_unique<EditorWindow>(station(), id, [this] { ++closes; });
        window->resize(1240, 680);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // A change of the playlist reaches the open windows on the next turn of the loop.
    static void settle() { QCoreApplication::processEvents(); }

    // Loads `item` on the deck and renders 50 ms, so that the deck really reaches the playing
    // state. With `through` the load goes by way of that editor, which then counts the deck as its
    // own; without it the deck is loaded directly and stands for another user's preview. Tests of
    // who may stop or change a deck depend on this difference.
    bool playing(DeckPlayer& deck, const PlaylistItem& item, EditorView* through = nullptr) {
        const std::error_code failed = through ? through->loadPreview(deck, item) : deck.load(item);
        if (failed || !rig->ready(deck)) return false;
        deck.play();
        rig->render(0.05);
        return deck.state() == DeckPlayer::State::playing;
    }
    // Reads one column of the item's row as text, so numbers come back as "184.0" and flags as "0"
    // or "1". Waiting for the pending writes first keeps the query from reading the row before a
    // save has landed.
    QString stored(const PlaylistItem& item, const char* column) {
        EXPECT_TRUE(TrackDatabase::shared().waitForWrites());
        return value(QStringLiteral("SELECT %1 FROM tracks WHERE path = '%2'")
                         .arg(QLatin1String(column), item.url.toLocalFile()));
    }
    // Writes a row with path, title, artist and duration but no markers. A later "1" in `edited`,
    // or a marker in its column, therefore comes from the editor's save and not from this setup.
    void storeRow(const PlaylistItem& item) { store({item.url.toLocalFile(), item.title, item.artist, item.duration}); }

    std::unique_ptr<StationRig> rig;
    // Placeholders until transitionPair() fills them. Afterwards they are the test's own copies:
    // edits in an editor don't change them, but their ids still find the items in the playlist.
    PlaylistItem a = PlaylistItem({}, {}, {}, 0);
    PlaylistItem b = PlaylistItem({}, {}, {}, 0);
    // Times an editor window asked to be closed, summed over all windows the test opened with
    // open().
    int closes = 0;
};

TEST_F(EditorViewTest, WithAPartnerTheTransitionOpensWithBAtFortyFivePercent) {
    transitionPair();
    const auto window = open(a.id);
    EditorView* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mode(), EditorView::Mode::transition);
    // Segment 0 is the transition and segment 1 the track.
    EXPECT_EQ(editor->modeSwitch()->chosen(), 0);
    ASSERT_TRUE(editor->nextItem());
    EXPECT_EQ(editor->nextItem()->id, b.id);
    // B's start is counted from A's cue-in, not from the start of the file: start-next 184 less
    // cue-in 10 gives 174.
    EXPECT_DOUBLE_EQ(editor->sB(), 174);
    EXPECT_DOUBLE_EQ(editor->transVisible(), 26);
    // 45% of the 26 visible seconds is 11.7, so the view begins that far before B's start and B
    // stands at 45% of the width.
    EXPECT_DOUBLE_EQ(editor->transStart(), 174 - 11.7);
    // A's cue-out 190 less start-next 184. The start text below is the same 174 s as above,
    // written as 2 min 54.
    EXPECT_EQ(editor->overlapText(), "6,00");
    EXPECT_EQ(editor->startText(), "2:54,000");
    // The track view opens on the full 200 s of A, with its cursor on the cue-in.
    EXPECT_DOUBLE_EQ(editor->trackVisible(), 200);
    EXPECT_DOUBLE_EQ(editor->trackCursor(), 10);
    EXPECT_EQ(station().openEditors(), 1);
    EXPECT_EQ(editor->resetLabel(), "Beide tracks terugzetten");
    EXPECT_TRUE(editor->transitionEditor()->isVisible());
    EXPECT_FALSE(editor->noPartnerText()->isVisible());

    // The mode switch changes only what shows.
    editor->modeSwitch()->segment(1)->click();
    EXPECT_EQ(editor->mode(), EditorView::Mode::track);
    EXPECT_TRUE(editor->trackEditor()->isVisible());
    EXPECT_EQ(editor->resetButton()->text(), "Alles terugzetten");
    // Still the value from the opening: a change of mode must not scroll or recompute the
    // transition view.
    EXPECT_DOUBLE_EQ(editor->transStart(), 174 - 11.7);
}

TEST_F(EditorViewTest, WithoutAPartnerTheTrackOpensAndTheTransitionSaysSo) {
    transitionPair();
    const auto window = open(b.id); // nothing follows the last item
    EditorView* editor = window->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->nextItem());
    EXPECT_EQ(editor->mode(), EditorView::Mode::track);
    // The mode can be chosen without a partner; the view then shows the message in place of a
    // timeline. The reset label stays the one for a single track, since there is no B to reset.
    editor->setMode(EditorView::Mode::transition);
    EXPECT_TRUE(editor->noPartnerText()->isVisible());
    EXPECT_EQ(editor->noPartnerText()->text(), "Er is geen volgend nummer voor een overgang.");
    EXPECT_EQ(editor->resetLabel(), "Alles terugzetten");
}

TEST_F(EditorViewTest, AnItemThatLeavesThePlaylistTakesTheEditorAndItsPreviewAlong) {
    transitionPair();
    storeRow(a);
    auto window = open(a.id);
    // A QPointer turns null when its object is deleted, which lets the test see that the editor is
    // gone without touching it.
    QPointer<EditorView> editor = window->editor();
    PlaylistItem changed = editor->item();
    // This unsaved edit has two uses. It moves the cue-in from 10 s to a point inside the 3 s
    // file, so that the preview can play, and it is the value that must not turn up in the
    // database or in the new editor later on.
    changed.cueIn = 0.5;
    editor->setItem(changed);
    ASSERT_TRUE(playing(station().preview(), editor->item(), editor));

    station().remove({a.id});
    // The window learns of the removal on the next turn of the loop; checked sooner, the editor
    // would still be there.
    settle();
    EXPECT_TRUE(editor.isNull());
    ASSERT_NE(window->goneText(), nullptr);
    EXPECT_TRUE(window->goneText()->isVisible());
    EXPECT_EQ(window->goneText()->text(), "Dit item staat niet (meer) in de playlist.");
    EXPECT_EQ(station().openEditors(), 0);
    // Ready and no longer playing: the editor had loaded this deck itself, so it stops it on
    // leaving.
    EXPECT_EQ(station().preview().state(), DeckPlayer::State::ready);
    EXPECT_EQ(stored(a, "edited"), "0");
    // The row came from storeRow() without markers, so 0.0 shows that neither the playlist's 10
    // nor the edited 0.5 was written.
    EXPECT_EQ(stored(a, "cue_in"), "0.0");

    // Back in the playlist: a new editor with fresh copies.
    station().setPlaylist({a, b});
    settle();
    ASSERT_NE(window->editor(), nullptr);
    // 10 is the playlist's value; the 0.5 went with the old editor.
    EXPECT_DOUBLE_EQ(window->editor()->item().cueIn, 10);

    // An id that was never in the playlist ends in the same message as one that left it.
    const auto none = open(QUuid::createUuid());
    EXPECT_EQ(none->editor(), nullptr);
    EXPECT_TRUE(none->goneText()->isVisible());
}

TEST_F(EditorViewTest, EditsReachOnlyThePreviewDeckThatPlaysTheSameFile) {
    PlaylistItem first = song("eerste", 6, 6);
    first.cueIn = 0.5;
    first.cueOut = 5.5;
    const PlaylistItem second = song("tweede", 6, 6);
    station().setPlaylist({first, second});
    // The station puts the first item on player A by itself. The test waits for that, as the last
    // checks compare what this on-air player holds before and after the save.
    ASSERT_TRUE(rig->ready(station().playerA()));
    ASSERT_EQ(station().playerA().item()->id, first.id);
    const auto window = open(first.id);
    EditorView* editor = window->editor();

    // The edited range on "Preview": the markers follow at once.
    ASSERT_TRUE(playing(station().preview(), editor->item(), editor));
    PlaylistItem changed = editor->item();
    changed.cueOut = 4.5;
    changed.fadeIn = 0.3;
    editor->setItem(changed);
    EXPECT_EQ(station().preview().item()->cueOut, 4.5);
    EXPECT_EQ(station().preview().item()->fadeIn, 0.3);

    // A whole-file copy: only level and speed.
    PlaylistItem whole = editor->item();
    whole.cueIn = 0;
    whole.cueOut.reset();
    whole.fadeIn.reset();
    ASSERT_TRUE(playing(station().preview(), whole, editor));
    // Tells the editor that the deck plays the file from end to end. From here on an edit passes
    // on gain and speed but no markers, or the new cue-out of 4 would cut the whole-file preview
    // short.
    editor->setPreviewIsFull(true);
    changed = editor->item();
    changed.cueOut = 4;
    changed.gainDB = -3;
    changed.speed = 1.1;
    editor->setItem(changed);
    EXPECT_FALSE(station().preview().item()->cueOut);
    EXPECT_EQ(station().preview().item()->gainDB, -3);
    EXPECT_EQ(station().preview().item()->speed, 1.1);
    editor->setPreviewIsFull(false);

    // Another file on the deck: untouched.
    ASSERT_TRUE(playing(station().preview(), second, editor));
    // The deck now plays the second file, so this cue-out must not reach it although the editor
    // loaded that deck too. What counts is the file, not just who loaded it.
    changed.cueOut = 3;
    editor->setItem(changed);
    EXPECT_EQ(station().preview().item()->url, second.url);
    EXPECT_FALSE(station().preview().item()->cueOut);

    // The on-air player waits for the save.
    EXPECT_EQ(station().playerA().item()->cueOut, 5.5);
    editor->save();
    EXPECT_EQ(station().playerA().item()->cueOut, 3);
}

TEST_F(EditorViewTest, MovingBUpdatesOnlyAWaitingTransitionPreviewOfThisEditor) {
    PlaylistItem first = song("eerste", 6, 6);
    first.startNext = 5;
    const PlaylistItem second = song("tweede", 6, 6);
    station().setPlaylist({first, second});
    const auto window = open(first.id);
    EditorView* editor = window->editor();

    // With no start waiting, moving B must not create one; the deck would otherwise start a
    // transition nobody asked for.
    editor->setSB(4);
    EXPECT_FALSE(station().previewTransitionAt()); // no transition preview waits

    ASSERT_TRUE(playing(station().preview(), editor->item(), editor));
    station().setPreviewTransitionAt(4);
    editor->setSB(3.5);
    // The move reaches three places at once: the waiting start, the editor's item and the item on
    // the deck. The numbers are equal here because this item has no cue-in; with a cue-in of 10, a
    // start of 174 would be stored as start-next 184.
    EXPECT_EQ(station().previewTransitionAt(), 3.5);
    EXPECT_EQ(editor->item().startNext, 3.5);
    EXPECT_EQ(station().preview().item()->startNext, 3.5);

    // Someone else's preview now: its start stays where it was put.
    ASSERT_TRUE(playing(station().preview(), editor->item()));
    station().setPreviewTransitionAt(4);
    editor->setSB(2);
    EXPECT_EQ(station().previewTransitionAt(), 4);
}

TEST_F(EditorViewTest, SaveStoresAAlwaysAndBOnlyWhenTheEditorChangedIt) {
    transitionPair();
    storeRow(a);
    storeRow(b);
    {
        const auto window = open(a.id);
        // B's status changes in the playlist while the editor is open.
        const PlaylistItem::Status now = station().playlist()[1].status;
        // Picks whichever status B does not have now, so that the call is a real change.
        station().setStatus(b.id, now == PlaylistItem::Status::pending ? PlaylistItem::Status::loaded
                                                                       : PlaylistItem::Status::pending);
        settle();
        // Guards the test itself: B's copy must differ from the one the editor opened with, here
        // by its status. Without that difference the check on B's `edited` below would prove
        // nothing.
        ASSERT_NE(window->editor()->originalNext(), window->editor()->nextItem());
        // Set up before the click, so that a publication that follows the save at once is not
        // missed.
        expectPublication();
        window->editor()->saveButton()->click();
        published(); // the library was reloaded
        EXPECT_EQ(closes, 1);
        // A is stored although nothing in it was edited; its start-next of 184 comes straight from
        // the playlist.
        EXPECT_EQ(stored(a, "edited"), "1");
        EXPECT_EQ(stored(a, "start_next"), "184.0");
        // A new status is not an edit. Were B saved for it, a track the user never touched would
        // be marked as edited.
        EXPECT_EQ(stored(b, "edited"), "0");
    }
    {
        const auto window = open(a.id);
        PlaylistItem changed = *window->editor()->nextItem();
        // A marker changed through the editor does make B count as edited, so this save writes B
        // to both the database and the playlist.
        changed.fadeIn = 2;
        window->editor()->setNextItem(changed);
        expectPublication();
        window->editor()->save();
        published();
        EXPECT_EQ(stored(b, "edited"), "1");
        EXPECT_EQ(stored(b, "fade_in"), "2.0");
        EXPECT_EQ(station().playlist()[1].fadeIn, 2);
    }
}

TEST_F(EditorViewTest, EscapeStoresNothingAndReturnSaves) {
    transitionPair();
    storeRow(a);
    const auto window = open(a.id);
    // Key presses are meant for the active window.
    window->activateWindow();
    PlaylistItem changed = window->editor()->item();
    changed.introEnd = 30;
    window->editor()->setItem(changed);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stored(a, "edited"), "0");
    EXPECT_FALSE(station().playlist()[0].introEnd);

    expectPublication();
    // Escape left the same editor open with its edit, because the callback only counts. Return
    // therefore saves the intro end of 30 that Escape had left unsaved.
    QTest::keyClick(window.get(), Qt::Key_Return);
    published();
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(stored(a, "intro_end"), "30.0");
    EXPECT_EQ(station().playlist()[0].introEnd, 30);
}

TEST_F(EditorViewTest, ResetClearsMarkersAndKeepsWhatTheItemIs) {
    transitionPair();
    // Gives A a value in each field that a reset clears, and also in those it must keep: link,
    // voice track and status. Comparing the whole item afterwards catches a field cleared too much
    // as well as one forgotten.
    PlaylistItem marked = a;
    marked.fadeIn = 2;
    marked.fadeOut = 185;
    marked.fadeShape = FadeShape::linear;
    marked.introEnd = 25;
    marked.gainDB = 3;
    marked.speed = 1.1;
    marked.linkNext = true;
    marked.voiceTrack = true;
    marked.status = PlaylistItem::Status::loaded;
    PlaylistItem markedB = b;
    markedB.cueIn = 4;
    station().setPlaylist({marked, markedB});
    const auto window = open(a.id);
    EditorView* editor = window->editor();

    // In the track mode only A.
    editor->setMode(EditorView::Mode::track);
    editor->reset();
    PlaylistItem expected = marked;
    expected.cueIn = 0;
    // The chain assigns from right to left and works because these are all optionals of the same
    // type. The fade shape is an optional of another type and needs its own reset.
    expected.cueOut = expected.fadeIn = expected.fadeOut = expected.introEnd = expected.startNext =
        expected.gainDB = expected.speed = std::nullopt;
    expected.fadeShape.reset();
    EXPECT_EQ(editor->item(), expected);
    // B's cue-in of 4 survives a reset made in the track mode, although B is loaded in the same
    // editor.
    EXPECT_EQ(editor->nextItem()->cueIn, 4);
    EXPECT_EQ(editor->overlapText(), "0,00"); // B now starts at A's end, 200 s in

    // In the transition mode both.
    editor->setMode(EditorView::Mode::transition);
    editor->resetButton()->click();
    EXPECT_EQ(editor->nextItem()->cueIn, 0);
    EXPECT_EQ(editor->nextItem()->id, b.id);
    // A reset is an edit like others: it neither saves nor asks the window to close.
    EXPECT_EQ(closes, 0);
}

TEST_F(EditorViewTest, GoingAwayCountsDownOnceAndStopsOnlyWhatItLoaded) {
    transitionPair();
    PlaylistItem first = song("eerste", 6, 6);
    PlaylistItem second = song("tweede", 6, 6);
    station().setPlaylist({first, second});
    auto window = open(first.id);
    auto other = open(second.id);
    EXPECT_EQ(station().openEditors(), 2);
    // Hiding is not closing. The count follows the life of the editor, so a show after a hide must
    // not add a second one.
    window->hide();
    window->show(); // shown again: still one editor
    EXPECT_EQ(station().openEditors(), 2);

    ASSERT_TRUE(playing(station().preview(), first, window->editor()));
    ASSERT_TRUE(playing(station().previewNext(), second, window->editor()));
    station().setPreviewTransitionAt(3);
    // Destroying the window stops both decks its editor had loaded and clears the waiting start,
    // so that no preview plays on without an editor to stop it.
    window.reset();
    EXPECT_EQ(station().openEditors(), 1);
    EXPECT_EQ(station().preview().state(), DeckPlayer::State::ready);
    EXPECT_EQ(station().previewNext().state(), DeckPlayer::State::ready);
    EXPECT_FALSE(station().previewTransitionAt());

    // The other editor's decks were taken over since: they play on.
    ASSERT_TRUE(playing(station().preview(), second, other->editor()));
    // The same deck is loaded again past the editor, so it no longer belongs to `other` and must
    // play on when that window goes.
    ASSERT_TRUE(playing(station().preview(), first)); // another user of the deck
    station().setPreviewTransitionAt(2);
    // Forces the count to 0 while one editor is still open. Its leaving would make it -1, and the
    // check below shows that the count stops at 0.
    station().setOpenEditors(0);
    other.reset();
    EXPECT_EQ(station().openEditors(), 0);
    EXPECT_EQ(station().preview().state(), DeckPlayer::State::playing);
    EXPECT_EQ(station().previewTransitionAt(), 2);
}

TEST_F(EditorViewTest, StopPreviewStopsBothDecksAndTheWaitingStart) {
    PlaylistItem first = song("eerste", 6, 6);
    station().setPlaylist({first});
    const auto window = open(first.id);
    // Both decks are loaded past the editor. Unlike closing the window, an explicit stop also ends
    // previews that the editor did not load.
    ASSERT_TRUE(playing(station().preview(), first));
    ASSERT_TRUE(playing(station().previewNext(), first));
    station().setPreviewTransitionAt(3);
    window->editor()->stopPreview();
    EXPECT_EQ(station().preview().state(), DeckPlayer::State::ready);
    EXPECT_EQ(station().previewNext().state(), DeckPlayer::State::ready);
    EXPECT_FALSE(station().previewTransitionAt());
}

TEST_F(EditorViewTest, ALanguageSwitchKeepsAnUnsavedEdit) {
    transitionPair();
    AuxWindows& windows = AuxWindows::shared();
    // Takes the present contents and replaces just the editor's factory, so that the shared
    // windows build their editor on this test's station.
    AuxWindows::Contents contents = windows.contents();
    contents.editor = [this](const QUuid& id, const AuxClose& close) { return new EditorWindow(station(), id, close); };
    windows.setContents(contents);
    windows.openEditor(a.id);
    const QString key = "editor-" + AuxWindows::editorKey(a.id);
    auto* panel = qobject_cast<AuxPanel*>(windows.window(key));
    ASSERT_NE(panel, nullptr);
    auto* content = qobject_cast<EditorWindow*>(panel->content());
    ASSERT_NE(content, nullptr);
    QPointer<EditorView> editor = content->editor();
    PlaylistItem changed = editor->item();
    changed.introEnd = 42;
    editor->setItem(changed);

    AppLanguage::shared().set("en");
    settle();
    // The same content object as before: the switch puts new texts into the living widgets.
    // Building the window anew would lose the unsaved intro end of 42.
    EXPECT_EQ(panel->content(), content);
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->item().introEnd, 42);
    EXPECT_EQ(editor->saveButton()->text(), "Save");
    EXPECT_EQ(editor->resetButton()->text(), "Reset Both Tracks");
    EXPECT_EQ(editor->modeSwitch()->segment(0)->accessibleName(), "Transition");
    EXPECT_EQ(panel->windowTitle(), "Audio Editor");
    EXPECT_EQ(station().openEditors(), 1);

    AppLanguage::shared().set("nl");
    settle();
    EXPECT_EQ(editor->saveButton()->text(), "Bewaren");
    panel->close();
    // The close does not have to delete the editor within the call, so the test lets the loop run
    // until the pointer turns null, and only then reads the count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(station().openEditors(), 0);
    EXPECT_FALSE(station().playlist()[0].introEnd); // closed unsaved
}

// The editor in its window, at the least size it asks for and at 1920 × 1200, in both
// languages and both modes, with the longest names and a measured loudness.
TEST_F(EditorViewTest, AtItsLeastSizeAndLargeNothingTheUserNeedsIsCut) {
    DecoderFrameSource::install(); // the waveforms and the measurement read the files
    PlaylistItem first = rig->item("a", 30, longName);
    first.title = longName;
    first.cueIn = 1;
    first.cueOut = 28;
    first.startNext = 22;
    first.fadeOut = 24;
    first.speed = 1.1;
    first.fadeShape = FadeShape::equalPower;
    PlaylistItem second = rig->item("b", 20, longName);
    second.title = longName;
    second.fadeIn = 1.5;
    station().setPlaylist({first, second});
    AuxPanel panel([&](const AuxClose& close) { return new EditorWindow(station(), first.id, close); }, {},
                   std::nullopt);
    panel.setLeastSize({900, 540});
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EditorView* editor = panel.findChild<EditorView*>();
    ASSERT_NE(editor, nullptr);
    // Both waveforms must be in before anything is measured or clicked, since they are read from
    // the files while the loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->wave() && editor->nextWave(); }, 10000));
    for (TrackLabel* header : editor->findChildren<TrackLabel*>()) {
        // A measured loudness adds text to the header, and the layout has to hold with it. The
        // wait lasts until the measurement ends; the next line then tells a result from a failed
        // attempt.
        header->loudnessButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !header->measuring(); }, 20000));
        ASSERT_TRUE(header->measured());
    }
    // A shortened text keeps to its width and shows the whole in its tool tip.
    const auto fitsWithWholeTip = [](const ElidedLabel* label, const QString& whole) {
        // Accepts the whole text or one that ends in the ellipsis character U+2026, and measures
        // the shown text with the label's own font. Checking for the ellipsis alone would pass a
        // text that is still too wide.
        return label->fullText() == whole && label->toolTip() == whole &&
               (label->text() == whole || label->text().endsWith(QChar(0x2026))) &&
               label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    for (const char* language : {"nl", "en"}) {
        AppLanguage::shared().set(language);
        for (const EditorView::Mode mode : {EditorView::Mode::track, EditorView::Mode::transition}) {
            editor->setMode(mode);
            // The size of 0 × 0 stands for the least the panel allows, and the picture's name
            // takes the size the panel really has.
            for (const QSize size : {QSize(0, 0), QSize(1920, 1200)}) {
                ASSERT_TRUE(sizeSettled(panel, size));
                const QString shot = QStringLiteral("editor-%1-%2-%3x%4")
                                         .arg(language, EditorView::toString(mode))
                                         .arg(panel.width())
                                         .arg(panel.height());
                shoot(panel, shot);
                // A lane clips the handles of markers outside its window, and a panel's soft
                // shadow may spread past the header's padding: neither is a text.
                QStringList cut = cutOffParts(panel);
                cut.removeIf([](const QString& part) {
                    return part.startsWith(QLatin1String("vorn::DropShadow")) ||
                           part.endsWith(QLatin1String("of vorn::EditableLane"));
                });
                EXPECT_EQ(cut, QStringList()) << shot.toStdString();
                // Each header has the height of all its rows, and its lane letter is clear of the badge.
                for (const TrackLabel* header : editor->findChildren<TrackLabel*>()) {
                    // The headers of the mode that is not showing are found too, but a hidden
                    // widget's geometry says nothing about the layout on screen.
                    if (!header->isVisible()) continue;
                    EXPECT_GE(header->height(), header->minimumSizeHint().height()) << shot.toStdString();
                    EXPECT_FALSE(header->laneTitle()->geometry().intersects(header->badgeLabel()->parentWidget()->geometry()))
                        << shot.toStdString();
                }
                if (mode == EditorView::Mode::transition) {
                    const TransitionEditor* view = editor->transitionTimeline();
                    EXPECT_TRUE(fitsWithWholeTip(view->summaryLabel(),
                                                 TransitionEditor::summary(editor->item(), *editor->nextItem(), station().crossfade())))
                        << shot.toStdString();
                    EXPECT_TRUE(fitsWithWholeTip(view->helpLabel(), view->helpLabel()->fullText())) << shot.toStdString();
                }
            }
        }
    }
    // The language is shared by the whole process, and other tests expect the Dutch texts.
    AppLanguage::shared().set("nl");
}

// MARK: stream items

TEST_F(EditorViewTest, AStreamItemOpensItsOwnEditorAndStoresThroughTheStation) {
    PlaylistItem stream(QUrl("http://127.0.0.1:9/live"), "Radio", "", 3600);
    stream.fadeOut = 3597;
    station().setPlaylist({stream});
    const auto window = open(stream.id);
    // A stream has no file to draw or cut, so the window holds the form in place of the audio
    // editor.
    EXPECT_EQ(window->editor(), nullptr);
    StreamItemEditor* editor = window->streamEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleField()->text(), "Radio");
    EXPECT_EQ(editor->minutesStepper()->value(), 60);
    // The stepper counts back from the end: 3600 less the marker at 3597 gives 3 s.
    EXPECT_EQ(editor->fadeOutStepper()->value(), 3);
    EXPECT_EQ(editor->minutesStepper()->text(), "Speelduur: 60 min");
    EXPECT_EQ(editor->fadeOutStepper()->text(), "Uitfaden aan het eind: 3 s");

    editor->titleField()->clear();
    editor->minutesStepper()->setValue(90);
    editor->fadeOutStepper()->setValue(5);
    editor->saveButton()->click();
    EXPECT_EQ(closes, 1);
    const PlaylistItem& saved = station().playlist()[0];
    // An emptied title field does not erase the title; the old one stays.
    EXPECT_EQ(saved.title, "Radio");
    EXPECT_EQ(saved.duration, 5400);
    // The marker is worked out from the new length: 90 min is 5400 s, less 5 s gives 5395. Had it
    // stayed at 3597, the stream would fade out half an hour early.
    EXPECT_EQ(saved.fadeOut, 5395);

    // The steppers' ends, and Escape stores nothing.
    settle();
    StreamItemEditor* same = window->streamEditor();
    same->minutesStepper()->setValue(5000);
    same->fadeOutStepper()->setValue(-2);
    // Values out of range are held to the nearest end: 5000 becomes 1440 minutes, a full day, -2
    // becomes 0, and 0 minutes becomes 1.
    EXPECT_EQ(same->minutesStepper()->value(), 1440);
    EXPECT_EQ(same->fadeOutStepper()->value(), 0);
    same->minutesStepper()->setValue(0);
    EXPECT_EQ(same->minutesStepper()->value(), 1);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(station().playlist()[0].duration, 5400);

    same->fadeOutStepper()->setValue(0);
    same->saveButton()->click();
    // A fade of 0 s removes the marker; it is not stored as a marker at the very end.
    EXPECT_FALSE(station().playlist()[0].fadeOut);
}

TEST_F(EditorViewTest, TypedDigitsEditAStreamsSteppersAndReturnSaves) {
    PlaylistItem stream(QUrl("http://127.0.0.1:9/live"), "Radio", "", 3600);
    station().setPlaylist({stream});
    const auto window = open(stream.id);
    window->activateWindow();
    // Typing needs the keyboard focus, which a widget gets only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    StreamItemEditor* editor = window->streamEditor();
    const auto type = [](QSpinBox* stepper, const char* digits) {
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier); // the number, not the words
        QTest::keyClicks(stepper, digits);
    };
    type(editor->minutesStepper(), "90");
    EXPECT_EQ(editor->minutesStepper()->text(), "Speelduur: 90 min");
    type(editor->fadeOutStepper(), "5");
    EXPECT_EQ(editor->fadeOutStepper()->value(), 5);
    type(editor->minutesStepper(), "2000"); // the last digit would pass 1440
    // 2, 20 and 200 are accepted in turn. The fourth digit would make 2000, so that key is refused
    // and 200 stays; the value does not jump to 1440.
    EXPECT_EQ(editor->minutesStepper()->value(), 200);
    type(editor->minutesStepper(), "90");
    // Pressed inside the stepper, not on the window: the key must still reach the form and save
    // the digits just typed.
    QTest::keyClick(editor->minutesStepper(), Qt::Key_Return);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(station().playlist()[0].duration, 5400);
    EXPECT_EQ(station().playlist()[0].fadeOut, 5395);
}

TEST(StreamItemEditorTest, WhatTheFormOpensWith) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double duration;
        std::optional<double> fadeOut;
        int minutes, seconds;
    };
    // Minutes are rounded to the nearest and held to 1 to 1440: 90 s is 1.5 and gives 2, 89 s
    // gives 1, and 10 s is raised to 1. The fade is the true duration less the marker, held to 0
    // to 15: 90 - 88 gives 2, though the form shows 120 s. The last row has values too large for
    // an int and NaN, which must be caught before the conversion, because C++ leaves its result
    // undefined for them.
    const Case cases[] = {
        {3600, 3597, 60, 3}, {3600, std::nullopt, 60, 0}, {3600, 3700, 60, 0}, // a marker past the end
        {3600, -100, 60, 15}, {3600, 3000, 60, 15},                            // held to 15
        {90, 88, 2, 2}, {89, std::nullopt, 1, 0}, {10, std::nullopt, 1, 0},
        {1e9, 0, 1440, 15}, {1e20, nan, 1440, 0}, {nan, 10, 1, 0},
    };
    for (const Case& c : cases) {
        PlaylistItem item(QUrl("http://127.0.0.1:9/live"), "Radio", "", 0);
        item.duration = c.duration;
        item.fadeOut = c.fadeOut;
        EXPECT_EQ(StreamItemEditor::minutesOf(item), c.minutes) << c.duration;
        EXPECT_EQ(StreamItemEditor::fadeOutOf(item), c.seconds) << c.duration;
    }
}

} // namespace

// The track mode of the audio editor: its zoom presets and playback rules as tables, then
// playback of the whole file on the preview deck of an offline station.
#include "Audio/Decks/DecoderFrameSource.h"
#include "Playout/StationTestRig.h"
#include "Views/Editor/EditableLane.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/LaneWaveform.h"
#include "Views/Editor/MarkerTable.h"
#include "Views/Editor/PlayheadLayer.h"
#include "Views/Editor/TrackEditor.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Main/MenuCommands.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Checks the track editor in two stages. The plain tests hand items made here to static functions
// of TrackEditor and compare the windows and times that come back, with no deck or widget
// involved. The fixture then builds a station, gives a song cue, fade, gain and speed values and
// opens an EditorView on it. Keys, buttons and clicks go in at that view, and the outcome is read
// from the preview deck, the playhead, the marker table and the lane. The view is given the rig's
// station by reference, so the rig has to outlive it.
PlaylistItem sized(double duration, double cueIn, std::optional<double> cueOut = std::nullopt,
                   std::optional<double> speed = std::nullopt) {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/lied.wav"), "Lied", "", duration);
    item.cueIn = cueIn;
    item.cueOut = cueOut;
    item.speed = speed;
    return item;
}

TEST(TrackEditorRules, ZoomPresets) {
    using P = TrackEditor::Preset;
    struct Case {
        P preset;
        PlaylistItem item;
        ViewWindow window;
    };
    // Begin opens 2 s before cue-in and shows 20 s: cue-in 10 gives 8. End shows 25 s with the end
    // at 85 %, but stays inside the file: 200 − 21.25 = 178.75 would run past 200, so it starts at
    // 175. A file of 12 s cuts both windows to 12, a file of 0.4 s still gets a window of 1 s, and
    // an unknown length of 0 gives an empty window.
    const Case cases[] = {
        {P::begin, sized(200, 10), {8, 20}},  {P::end, sized(200, 10), {175, 25}},
        {P::all, sized(200, 10), {0, 200}},   {P::begin, sized(12, 0), {0, 12}},
        {P::end, sized(12, 0), {0, 12}},      {P::all, sized(0.4, 0), {0, 1}},
        {P::end, sized(200, 10, 150), {128.75, 25}}, // the end at 85 % of the window
        {P::begin, sized(0, 0), {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(TrackEditor::preset(c.preset, c.item), c.window) << int(c.preset);
}

TEST(TrackEditorRules, LastFiveSecondsAndKeepingInView) {
    // Five seconds of listening are 5 × speed in file seconds: 180 − 5 × 2 = 170. A speed of 0.25
    // counts as 0.5, hence 180 − 2.5 = 177.5. With the end at 12 the result would be 7, before
    // cue-in, so it is held at 10.
    EXPECT_DOUBLE_EQ(TrackEditor::lastFiveSeconds(sized(200, 10, 180, 2)), 170);
    EXPECT_DOUBLE_EQ(TrackEditor::lastFiveSeconds(sized(200, 10, 180, 0.25)), 177.5);
    EXPECT_DOUBLE_EQ(TrackEditor::lastFiveSeconds(sized(200, 10, 180)), 175);
    EXPECT_DOUBLE_EQ(TrackEditor::lastFiveSeconds(sized(200, 10, 12)), 10);

    // A time inside the window, its right edge included, leaves the window alone. Otherwise the
    // window keeps its length and moves to put the time a tenth of the way in: 3 − 2 = 1. For 150
    // that would be 140, but a window of 100 s in a file of 200 s can start no later than 100.
    for (const auto& [t, before, after] :
         {std::tuple{150.0, ViewWindow{0, 100}, ViewWindow{100, 100}}, std::tuple{50.0, ViewWindow{0, 100}, ViewWindow{0, 100}},
          std::tuple{100.0, ViewWindow{0, 100}, ViewWindow{0, 100}}, std::tuple{3.0, ViewWindow{10, 20}, ViewWindow{1, 20}}})
        EXPECT_EQ(TrackEditor::keepInView(before, t, 200), after) << t;
}

// MARK: playback on the preview deck

class TrackEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearStationSettings();
        DecoderFrameSource::install(); // the waveform is read through the decoder
        rig = std::make_unique<StationRig>();
        song = rig->item("lied", 8);
        song.cueIn = 2;
        song.cueOut = 7;
        song.fadeIn = 1;
        song.fadeOut = 6;
        song.gainDB = -3;
        song.speed = 1.1;
        const PlaylistItem other = rig->item("ander", 8);
        rig->station->setPlaylist({song, other});
        // The song must be ready on player A before the editor opens, because a later test checks
        // that previewing leaves that deck as it was.
        ASSERT_TRUE(rig->ready(rig->station->playerA()));
        editor = std::make_unique<EditorView>(*rig->station, song, std::nullopt, AuxClose{});
        editor->resize(1240, 620);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        track = editor->trackEditor();
        ASSERT_EQ(editor->mode(), EditorView::Mode::track);
    }
    void TearDown() override {
        // The editor goes before the station it was built on; the other order would leave it with
        // a dangling reference.
        editor.reset();
        rig.reset();
    }
    DeckPlayer& preview() { return rig->station->preview(); }
    // Loading runs on its own, so the wait comes first; then a short stretch is rendered to let
    // the deck move. At speed 1.1 that stretch is 0.055 s of the file, well within the 0.2 s
    // allowed.
    bool playingFrom(double t) {
        if (!rig->settleUntil([this] { return !preview().isLoading(); })) return false;
        rig->render(0.05);
        return preview().state() == DeckPlayer::State::playing && std::fabs(preview().position() - t) < 0.2;
    }

    std::unique_ptr<StationRig> rig;
    PlaylistItem song = PlaylistItem({}, {}, {}, 0);
    std::unique_ptr<EditorView> editor;
    // Belongs to the editor and dangles once that is reset.
    TrackEditor* track = nullptr;
};

TEST_F(TrackEditorTest, FromTheCursorPlaysTheWholeFileOnThePreviewDeck) {
    // A copy by value, to compare with the deck's item after the preview has started.
    const PlaylistItem onAir = *rig->station->playerA().item();
    editor->setTrackCursor(1.0); // before cue-in
    QTest::keyClick(editor.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(playingFrom(1.0));
    const PlaylistItem& copy = *preview().item();
    // The preview plays a copy stripped of its cue and fade points, since the cursor may stand
    // where the normal item would not play: here at 1, before cue-in 2. Gain, speed and id stay,
    // so it sounds at the set level and is still recognised as the same song.
    EXPECT_EQ(copy.cueIn, 0);
    EXPECT_FALSE(copy.cueOut);
    EXPECT_FALSE(copy.fadeIn);
    EXPECT_FALSE(copy.fadeOut);
    EXPECT_EQ(copy.gainDB, -3);
    EXPECT_EQ(copy.speed, 1.1);
    EXPECT_EQ(copy.id, song.id);
    EXPECT_TRUE(editor->previewIsFull());
    EXPECT_EQ(*rig->station->playerA().item(), onAir);
    EXPECT_EQ(rig->station->playerA().state(), DeckPlayer::State::ready);
    EXPECT_TRUE(track->stopButton()->bevelStyle().active);

    // The playhead shows this playback; a click jumps it.
    ASSERT_TRUE(track->playhead()->lineX());
    EXPECT_TRUE(track->playhead()->ticking());
    // While the deck plays, a click does two things: it moves the cursor and continues playback
    // from there.
    editor->trackClicked(5.5);
    ASSERT_TRUE(playingFrom(5.5));
    EXPECT_EQ(editor->trackCursor(), 5.5);

    // Paused, a click only moves the cursor; "Stop" stays lit.
    preview().pause();
    editor->trackClicked(3.456);
    EXPECT_EQ(preview().state(), DeckPlayer::State::paused);
    EXPECT_EQ(track->cursorText()->text(), "Cursor 0:03.456");
    EXPECT_TRUE(track->stopButton()->bevelStyle().active);
    EXPECT_FALSE(track->playhead()->ticking());

    // Stopping brings the deck back to ready, not to empty: the file stays loaded.
    QTest::keyClick(editor.get(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(preview().state(), DeckPlayer::State::ready);
    EXPECT_FALSE(track->stopButton()->bevelStyle().active);
}

TEST_F(TrackEditorTest, ThePlayheadHidesForAnotherFileOrTheTransitionsCopy) {
    editor->playTrack(3);
    ASSERT_TRUE(playingFrom(3));
    EXPECT_TRUE(track->playhead()->lineX());
    editor->setPreviewIsFull(false); // as a transition preview leaves it
    EXPECT_FALSE(track->playhead()->lineX());
    // With the flag back on, the different file on the deck is the one reason left for the
    // playhead to hide.
    editor->setPreviewIsFull(true);
    // A false result goes with a load that was accepted; the next check then waits until the deck
    // is ready.
    ASSERT_FALSE(preview().load(rig->station->playlist()[1]));
    ASSERT_TRUE(rig->ready(preview()));
    preview().play();
    rig->render(0.05);
    EXPECT_FALSE(track->playhead()->lineX());
}

TEST_F(TrackEditorTest, LastFiveSecondsPresetsAndDoubleClick) {
    track->lastFiveButton()->click(); // end 7 at speed 1.1: from 1.5, held to cue-in 2
    EXPECT_DOUBLE_EQ(editor->trackCursor(), 2);
    ASSERT_TRUE(playingFrom(2));

    // The window of 25 s is cut to the 8 s of the file, so it starts at 0.
    track->presetButton(TrackEditor::Preset::end)->click();
    EXPECT_DOUBLE_EQ(editor->trackStart(), 0);
    EXPECT_DOUBLE_EQ(editor->trackVisible(), 8);
    EXPECT_DOUBLE_EQ(editor->trackCursor(), 2); // presets leave the cursor

    // Stopped first, so that the playback checked below can come only from the double click.
    editor->stopPreview();
    // The window still runs from 0 to 8, so the middle of the lane is second 4. The tolerance
    // covers the rounding to a whole pixel.
    QTest::mouseDClick(track->lane(), Qt::LeftButton, {}, QPoint(track->lane()->width() / 2, 150));
    EXPECT_NEAR(editor->trackCursor(), 4, 0.05);
    ASSERT_TRUE(playingFrom(4));
}

// Ctrl+. stops the preview in the editor and all jingles in the main window, each only in
// its own window, and never as an ambiguous key.
TEST_F(TrackEditorTest, TheEditorsKeysAndTheMainWindowsKeysStayApart) {
    QMainWindow window;
    auto* commands = new MenuCommands(window, *rig->station, {});
    QAction* stopJingles = commands->action("stopJingles");
    ASSERT_NE(stopJingles, nullptr);
    int jinglesStopped = 0, ambiguous = 0;
    QObject::connect(stopJingles, &QAction::triggered, [&] { ++jinglesStopped; });
    // Qt emits activatedAmbiguously in place of activated when two live shortcuts match the same
    // key, so counting it exposes a clash that would otherwise look like a key that does nothing.
    for (QShortcut* key : editor->findChildren<QShortcut*>())
        QObject::connect(key, &QShortcut::activatedAmbiguously, [&] { ++ambiguous; });
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    editor->playTrack(3);
    ASSERT_TRUE(playingFrom(3));
    // Shortcuts are matched against the active window, so the right window has to be active before
    // the key is sent.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QTest::keyClick(editor.get(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(preview().state(), DeckPlayer::State::ready);
    EXPECT_EQ(jinglesStopped, 0);

    // The preview plays again, so that a Ctrl+. which leaked from the main window into the editor
    // would show as a stopped deck.
    editor->playTrack(3);
    ASSERT_TRUE(playingFrom(3));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(jinglesStopped, 1);
    EXPECT_EQ(preview().state(), DeckPlayer::State::playing);
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(editor->trackCursor(), 3); // the editor's Ctrl+P stays in the editor
    EXPECT_EQ(ambiguous, 0);
}

// Whichever way cue-in moves, the lane draws S and the waveform's first sounding column at
// the file's cue-in second: the track timeline is file time.
TEST_F(TrackEditorTest, EveryChangeOfCueInRedrawsTheLaneAgainstTheNewCueIn) {
    // The waveform arrives asynchronously; without it there would be no columns to compare with
    // cue-in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->wave().has_value(); }, 10000));
    EditableLane* lane = track->lane();
    // Fetched once and used for several paths, so the row's buttons have to survive setItem.
    const MarkerTable::Row& row = track->markerTable()->row(MarkerKind::cueIn);
    // Returns an action to run later: put the cursor at t, then press. Both arguments are captured
    // by value because the action outlives this call.
    const auto atCursor = [this](double t, auto press) {
        return [this, t, press] {
            editor->setTrackCursor(t);
            press();
        };
    };
    const auto key = [this](Qt::KeyboardModifiers modifiers) {
        return [this, modifiers] { QTest::keyClick(editor.get(), Qt::Key_1, modifiers); };
    };
    // Drags the S handle by a distance in seconds. On the lane of 8 s, −1.5 s is −0.1875 of the
    // width, which takes cue-in from 2 to 0.5. The release carries the final position itself, with
    // no move event before it.
    const auto dragStart = [&](double seconds) {
        return [&, seconds] {
            QWidget* handle = lane->handle({EditableLane::GripKind::start});
            ASSERT_NE(handle, nullptr);
            const QPoint from(9, handle->height() / 2);
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
            QTest::mouseRelease(handle, Qt::LeftButton, {},
                                from + QPoint(int(std::lround(seconds / 8 * lane->width())), 0));
        };
    };
    struct Path {
        const char* name;
        std::function<void()> change;
        double cueIn;
    };
    const Path paths[] = {
        {"Op cursor", atCursor(3.5, [&] { row.set->click(); }), 3.5},
        {"Wis", [&] { row.clear->click(); }, 0},
        {"+0,1", [&] { row.later->click(); }, 2.1},
        {"-0,1", [&] { row.earlier->click(); }, 1.9},
        {"Ctrl+1", atCursor(4.25, key(Qt::ControlModifier)), 4.25},
        {"keypad Ctrl+1", atCursor(0.75, key(Qt::ControlModifier | Qt::KeypadModifier)), 0.75},
        {"dragging S", dragStart(-1.5), 0.5},
    };
    for (const Path& path : paths) {
        // Restores cue-in 2 and the full window of 8 s, so that a path does not start from the
        // result of the one before: "+0,1" must give 2.1 whatever "Wis" did.
        editor->setItem(song);
        editor->setTrackWindow(0, 8);
        path.change();
        const double cueIn = editor->item().cueIn;
        EXPECT_NEAR(cueIn, path.cueIn, 0.02) << path.name;
        const double x = cueIn / 8 * lane->width();
        EXPECT_NEAR(lane->mapping().x(cueIn), x, 1e-9) << path.name;
        QWidget* handle = lane->handle({EditableLane::GripKind::start});
        ASSERT_NE(handle, nullptr) << path.name;
        // QRect::center counts whole pixels up to the last one inside: left 10 and width 19 give
        // 19, while the true middle is 19.5. Hence the added half pixel.
        EXPECT_NEAR(handle->geometry().center().x() + 0.5, x, 1) << path.name;
        const LaneWaveform::Drawing drawn = LaneWaveform::draw(lane->waveform()->value(), lane->width(), lane->height());
        // The intro columns stand in when the main list is empty, so that there is a first
        // sounding column in either case.
        const QList<QRectF>& sounding = drawn.main.isEmpty() ? drawn.intro : drawn.main;
        ASSERT_FALSE(sounding.isEmpty()) << path.name;
        EXPECT_NEAR(sounding.first().left(), x, 1) << path.name;
    }
}

TEST_F(TrackEditorTest, AMissingFileStillMovesTheCursor) {
    PlaylistItem gone = song;
    gone.url = QUrl::fromLocalFile(FreshStationCase::folder() + "/weg.wav");
    editor->setItem(gone);
    // Nothing can be loaded here, yet the cursor and the full-file flag are set: neither waits for
    // the load to succeed.
    editor->playTrack(4);
    EXPECT_EQ(editor->trackCursor(), 4);
    EXPECT_TRUE(editor->previewIsFull());
    EXPECT_NE(preview().state(), DeckPlayer::State::playing);
}

} // namespace

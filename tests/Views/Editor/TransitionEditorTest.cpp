// The transition mode: its kinds, snap, typed numbers, summary and crossfade as tables,
// then the controls and the preview on the two preview decks of an offline station.
#include "Core/AppLanguage.h"
#include "Playout/StationTestRig.h"
#include "Views/Editor/EditableLane.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/PlayheadLayer.h"
#include "Views/Editor/TransitionEditor.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// A: duration 200, cue-in 10, cue-out 190 (air length 180); B: 150 s.
PlaylistItem itemA(std::optional<double> startNext, std::optional<double> fadeOut = std::nullopt) {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/a.wav"), "A", "", 200);
    // These points are seconds in A's file, while the timeline starts at cue-in. A startNext of
    // 184 therefore puts B at 174 on the timeline, and the end at 190 lies at 180.
    item.cueIn = 10;
    item.cueOut = 190;
    item.startNext = startNext;
    item.fadeOut = fadeOut;
    return item;
}

// The fade-in is a length from B's start, unlike A's fade-out, which is a point in the file.
PlaylistItem itemB(std::optional<double> fadeIn = std::nullopt) {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/b.wav"), "B", "", 150);
    item.fadeIn = fadeIn;
    return item;
}

TEST(TransitionRules, Kinds) {
    struct Case {
        PlaylistItem a;
        PlaylistItem b;
        QString kind;
    };
    // A difference under a millisecond counts as butted: 190.0004 does, 190.001 is a gap. For a
    // full crossfade both fades must match the overlap within a tenth of it, and at least within
    // 0.05 s. With an overlap of 10 s, 10.9 passes and 11.1 fails; with 0.3 s, fades of 0.34 pass
    // and 0.36 fail.
    const Case cases[] = {
        {itemA(190.0004), itemB(), "aansluitend"},
        {itemA(190.001), itemB(), "gat"},
        {itemA(190), itemB(), "aansluitend"},
        {itemA(180, 180.8), itemB(10.9), "crossfade"},              // overlap 10, fades 9.2 and 10.9
        {itemA(180, 180.8), itemB(11.1), "gedeeltelijke crossfade"},
        {itemA(189.7, 189.66), itemB(0.34), "crossfade"},           // overlap 0.3, tolerance 0.05
        {itemA(189.7, 189.64), itemB(0.36), "gedeeltelijke crossfade"},
        {itemA(184), itemB(), "overlap zonder fades"},
    };
    for (const Case& c : cases) EXPECT_EQ(TransitionEditor::kindLabel(c.a, c.b), c.kind) << c.kind.toStdString();
    // The colour is looked up by the Dutch label itself, so a changed label text has to be changed
    // there as well.
    EXPECT_EQ(TransitionEditor::kindColor("overlap zonder fades"), Theme::onAir());
    EXPECT_EQ(TransitionEditor::kindColor("crossfade"), Theme::ready());
    EXPECT_EQ(TransitionEditor::kindColor("gedeeltelijke crossfade"), Theme::warn());
}

TEST(TransitionRules, SnapToTheEndOfA) {
    // Arguments are the dragged start, A's end and the visible span. The reach grows with the
    // span, 0.25 s at 10 s, but not without limit: at 100 s it would be 2.5 s in proportion, yet
    // 1.1 s away no longer snaps while 0.9 s still does.
    EXPECT_EQ(TransitionEditor::snapped(179.6, 180, 60), 180);
    EXPECT_EQ(TransitionEditor::snapped(180.3, 180, 10), std::nullopt); // 0.25 s at a span of 10 s
    EXPECT_EQ(TransitionEditor::snapped(180.9, 180, 100), 180);
    EXPECT_EQ(TransitionEditor::snapped(181.1, 180, 100), std::nullopt);
}

TEST(TransitionRules, TypedNumbersAndTimes) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // Parts count up by sixties: 3:21,500 is 180 + 21.5, and 1:02:03 is 3600 + 120 + 3. Seconds
    // above 59 are accepted, so 3:75 is 255. An empty part in the middle is skipped, but one at
    // the end makes the text invalid. Spaces and a leading tab are ignored, a line break is not.
    // Values that are not finite are refused, and 1.000,5 fails because a thousands point is not
    // understood.
    for (const Case& c : {Case{"3:21,500", 201.5}, Case{"3::21", 201}, Case{"3:75", 255}, Case{"1:02:03", 3723},
                          Case{" 2:05 ", 125}, Case{"\t95", 95}, Case{"-3", -3}, Case{"+2,5", 2.5}, Case{"1e2", 100},
                          Case{"3:", std::nullopt}, Case{"1:2:3:4", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"nan", std::nullopt}, Case{"1e999", std::nullopt}, Case{"1.000,5", std::nullopt},
                          Case{"3\n", std::nullopt}, Case{"++2", std::nullopt}, Case{"", std::nullopt},
                          Case{"2 s", std::nullopt}})
        EXPECT_EQ(TransitionEditor::parseTime(QString::fromUtf8(c.text)), c.seconds) << c.text;
    EXPECT_EQ(TransitionEditor::parseNumber("3,5"), 3.5);
    // A plain number takes a decimal comma but no colon; times are left to parseTime.
    EXPECT_EQ(TransitionEditor::parseNumber("3:5"), std::nullopt);
}

TEST(TransitionRules, SummaryAndCrossfade) {
    // The last argument is the length of the general crossfade. It is named when A has no start
    // point of its own and the length is above 0; at 0 the songs are butted, with B at the air
    // length of 180 s, 3:00.000.
    EXPECT_EQ(TransitionEditor::summary(itemA(std::nullopt), itemB(), 2),
              "Geen eigen overgang: in Automatisch de algemene crossfade (2,00 s)");
    EXPECT_EQ(TransitionEditor::summary(itemA(std::nullopt), itemB(), 0), "B start op 3:00.000  ·  aansluitend");
    EXPECT_EQ(TransitionEditor::summary(itemA(191.5), itemB(), 0), "B start op 3:01.500  ·  gat 1,50 s");

    PlaylistItem a = itemA(184), b = itemB();
    // An older shape is put in first, to show that a new crossfade replaces it: the S-curve is
    // stored as no shape.
    a.fadeShape = FadeShape::linear;
    TransitionEditor::makeCrossfade(a, b, FadeShape::sCurve);
    // B starts at 184 and A ends at 190, an overlap of 6 s. A fades out from 184 and B fades in
    // over 6 s. On the timeline B starts at 184 − 10 = 174, or 2:54.000.
    EXPECT_EQ(a.fadeOut, 184);
    EXPECT_EQ(b.fadeIn, 6);
    EXPECT_FALSE(a.fadeShape);
    EXPECT_FALSE(b.fadeShape);
    // The general length of 2 s is passed in but has no effect here, because A has its own start
    // point.
    EXPECT_EQ(TransitionEditor::summary(a, b, 2), "B start op 2:54.000  ·  crossfade 6,00 s");
    TransitionEditor::makeCrossfade(a, b, FadeShape::equalPower);
    EXPECT_EQ(a.fadeShape, FadeShape::equalPower);
    EXPECT_EQ(b.fadeShape, FadeShape::equalPower);

    // At other speeds: A's fade-out starts at B's start in A's file, and B's fade-in lasts
    // the overlap in B's own file seconds.
    struct AtSpeed {
        std::optional<double> speedA, speedB;
        double fadeOut, fadeIn;
    };
    // The overlap of 6 s in A's file is divided by A's speed and multiplied by B's: 6 / 1.25 = 4.8
    // s as heard, times 2 is 9.6 and times 0.5 is 2.4. An empty speed counts as 1, so the first
    // case gives 12. A's fade-out stays at 184 because it is a point in A's own file.
    for (const AtSpeed& c : {AtSpeed{std::nullopt, 2.0, 184, 12}, AtSpeed{1.25, 2.0, 184, 9.6},
                             AtSpeed{1.25, 0.5, 184, 2.4}}) {
        PlaylistItem fast = itemA(184), slow = itemB();
        fast.speed = c.speedA;
        slow.speed = c.speedB;
        TransitionEditor::makeCrossfade(fast, slow, FadeShape::linear);
        EXPECT_NEAR(*fast.fadeOut, c.fadeOut, 1e-9) << c.speedA.value_or(1) << " " << *c.speedB;
        EXPECT_NEAR(*slow.fadeIn, c.fadeIn, 1e-9) << c.speedA.value_or(1) << " " << *c.speedB;
        EXPECT_EQ(TransitionEditor::kindLabel(fast, slow), "crossfade");
    }

    PlaylistItem butted = itemA(190), next = itemB();
    TransitionEditor::makeCrossfade(butted, next, FadeShape::linear); // no overlap: nothing
    EXPECT_FALSE(butted.fadeOut);
    EXPECT_FALSE(next.fadeIn);
}

// MARK: the controls and the preview

class TransitionEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the texts checked are the Dutch ones
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        // Same order as the objects depend on each other: the editor is built on the rig's station
        // and goes first.
        editor.reset();
        rig.reset();
    }
    // Keeps copies of both items, puts them in the station's playlist and opens the editor on the
    // pair. The two are seen as neighbours there, so the editor starts with A and its successor. A
    // fatal check in here ends this helper, not the test that called it.
    void open(const PlaylistItem& first, const PlaylistItem& second) {
        a = first;
        b = second;
        rig->station->setPlaylist({a, b});
        editor = std::make_unique<EditorView>(*rig->station, a, b, AuxClose{});
        editor->resize(1240, 680);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        view = editor->transitionTimeline();
    }
    // Replaces the whole text and then commits it with Return, the key the field waits for.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    DeckPlayer& preview() { return rig->station->preview(); }
    DeckPlayer& previewNext() { return rig->station->previewNext(); }

    std::unique_ptr<StationRig> rig;
    std::unique_ptr<EditorView> editor;
    // Owned by the editor; valid from open() until the editor is reset.
    TransitionEditor* view = nullptr;
    PlaylistItem a = PlaylistItem({}, {}, {}, 0), b = PlaylistItem({}, {}, {}, 0);
};

TEST_F(TransitionEditorTest, TypedFieldsCommitOnReturnOnly) {
    PlaylistItem first = itemA(std::nullopt), second = itemB();
    // The files last 1 s while the items say 200 and 150 s. The expected numbers below follow from
    // the items' own durations and points, not from the length of the sound.
    first.url = QUrl::fromLocalFile(rig->file("a", 1));
    second.url = QUrl::fromLocalFile(rig->file("b", 1));
    open(first, second);
    // The overlap counts back from A's end on the timeline: 180 − 3.5 = 176.5. A negative overlap
    // is held at 0, which puts B at 180, and 500 puts B at the earliest start, 0.
    type(view->overlapField(), "3,5");
    EXPECT_DOUBLE_EQ(editor->sB(), 176.5);
    EXPECT_EQ(view->overlapField()->text(), "3,50");
    type(view->overlapField(), "-2");
    EXPECT_DOUBLE_EQ(editor->sB(), 180);
    type(view->overlapField(), "500");
    EXPECT_DOUBLE_EQ(editor->sB(), 0);
    type(view->overlapField(), "1e999");
    // B starts at 0 and lasts 150 s, so the overlap is B's whole length, shorter than A's 180. The
    // text that could not be read changes nothing and is replaced by this value.
    EXPECT_EQ(view->overlapField()->text(), "150,00"); // reset to the overlap in force
    type(view->startField(), "3:21,500");
    EXPECT_DOUBLE_EQ(editor->sB(), 201.5);
    // 1:02:03 is 3723 s; the latest start allowed is 180 + 120 = 300.
    type(view->startField(), "1:02:03");
    EXPECT_DOUBLE_EQ(editor->sB(), 300); // limited to 120 s after A's end
    type(view->startField(), "3:");
    EXPECT_EQ(view->startField()->text(), "5:00,000");
    EXPECT_TRUE(editor->isVisible()); // Return in a field did not save and close

    // Butting and the crossfade controls.
    type(view->startField(), "174");
    EXPECT_FALSE(view->shapePicker()->isHidden());
    ASSERT_TRUE(view->buttButton()->isEnabled());
    view->buttButton()->click();
    // Stored as a point in A's file: 180 on the timeline plus cue-in 10. With no overlap left
    // there is nothing to fade, so the shape list and the crossfade button hide.
    EXPECT_EQ(editor->item().startNext, 190);
    EXPECT_FALSE(view->buttButton()->isEnabled());
    EXPECT_TRUE(view->shapePicker()->isHidden());
    EXPECT_TRUE(view->crossfadeButton()->isHidden());
}

// Dragging B's body moves B; let go near A's end, it lands exactly on it.
TEST_F(TransitionEditorTest, DraggingBSnapsOntoTheEndOfA) {
    PlaylistItem first = itemA(std::nullopt), second = itemB();
    first.url = QUrl::fromLocalFile(rig->file("a", 1));
    second.url = QUrl::fromLocalFile(rig->file("b", 1));
    open(first, second);
    editor->setSB(178);
    // Shows 170 to 190, so that both B's start at 178 and the grip point at 185 are in view.
    editor->setTransWindow(170, 20);
    // Lets the new window be laid out before the lane's width is used to turn seconds into pixels.
    QCoreApplication::processEvents();
    EditableLane* lane = view->laneB();
    const double perSecond = lane->width() / 20.0;
    const QPoint from(int(std::lround((185 - 170) * perSecond)), lane->height() / 2);
    QTest::mousePress(lane, Qt::LeftButton, {}, from);
    // Steps are measured from the point of the press, not from the previous step. The last is 1.9
    // s, which takes B from 178 to 179.9.
    for (const int step : {10, 20, int(std::lround(1.9 * perSecond))}) {
        // Built by hand so that the event carries the left button as held down; a move without it
        // would not be a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(step, 0)), lane->mapToGlobal(QPointF(from + QPoint(step, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lane, &move);
    }
    // During the drag B follows the mouse freely: it stands 0.1 s from A's end and has not snapped
    // yet. The snap is made on release.
    EXPECT_NEAR(editor->sB(), 179.9, 0.05);
    QTest::mouseRelease(lane, Qt::LeftButton, {}, from + QPoint(int(std::lround(1.9 * perSecond)), 0));
    EXPECT_EQ(editor->item().startNext, 190); // snapped: exactly A's end
    EXPECT_EQ(editor->startText(), "3:00,000");
}

// The timeline is laid out while "Nummer" shows, and shows A's end where it is.
TEST_F(TransitionEditorTest, TheEndOfALineFollowsAResizeMadeInTheOtherMode) {
    PlaylistItem first = itemA(184), second = itemB();
    first.url = QUrl::fromLocalFile(rig->file("a", 1));
    second.url = QUrl::fromLocalFile(rig->file("b", 1));
    open(first, second);
    editor->setMode(EditorView::Mode::track);
    // Two resizes while the transition timeline is hidden; the events are handled after each, so a
    // layout made at the first size cannot pass for the last one.
    for (const QSize size : {QSize(1000, 700), QSize(1920, 1200)}) {
        editor->resize(size);
        QCoreApplication::processEvents();
    }
    editor->setMode(EditorView::Mode::transition);
    QCoreApplication::processEvents();
    const QWidget* area = view->laneA()->parentWidget();
    // Shows that the hidden timeline did take the new width: the window opened at 1240, so the old
    // layout could not reach 1500.
    ASSERT_GT(area->width(), 1500);
    // The expected pixel comes from the current window and width: the distance of 180 from the
    // window's start, as a share of the visible seconds, times the width.
    const double x = (180 - editor->transStart()) / editor->transVisible() * area->width(); // A's air length 180
    EXPECT_NEAR(view->endOfALine()->geometry().x(), x, 1);
    EXPECT_TRUE(view->endOfALine()->isVisible());
}

TEST_F(TransitionEditorTest, MakeCrossfadeUsesTheChosenShape) {
    PlaylistItem first = itemA(184), second = itemB();
    first.url = QUrl::fromLocalFile(rig->file("a", 1));
    second.url = QUrl::fromLocalFile(rig->file("b", 1));
    open(first, second);
    view->shapePicker()->setCurrentIndex(0);
    // setCurrentIndex does not send activated, the signal Qt keeps for a choice by the user, so it
    // is sent here.
    emit view->shapePicker()->activated(0); // S-curve
    view->crossfadeButton()->click();
    EXPECT_EQ(editor->item().fadeOut, 184);
    EXPECT_EQ(editor->nextItem()->fadeIn, 6);
    // The S-curve is the default and is stored as no shape.
    EXPECT_FALSE(editor->item().fadeShape);
    EXPECT_EQ(view->summaryLabel()->text(), "B start op 2:54.000  ·  crossfade 6,00 s");
}

// A of 6 s with B entering at 4 s: A plays from the cursor at once, and the tick starts B
// when A reaches its start-next point.
TEST_F(TransitionEditorTest, BEntersWhereAReachesItsStartNextPoint) {
    PlaylistItem first = rig->item("a", 6), second = rig->item("b", 4);
    first.startNext = 4;
    open(first, second);
    editor->setTransCursor(2);
    view->playButton()->click();
    // The waiting start is kept as a second in A's file, not as a delay, so B follows where A
    // really is.
    EXPECT_EQ(rig->station->previewTransitionAt(), 4);
    // From the cursor at 2, A needs 2 s of sound to reach 4; the limit of 5 s leaves room for
    // loading.
    ASSERT_TRUE(rig->renderUntil([&] { return previewNext().state() == DeckPlayer::State::playing; }, 5));
    rig->render(0.5);
    // B started at A's start-next point: the two positions stay 4 s apart.
    const auto positionOf = [](DeckPlayer& deck) { return deck.renderedFilePosition().value_or(deck.position()); };
    EXPECT_NEAR(positionOf(preview()) - positionOf(previewNext()), 4, 0.02);
    // Once B has started, nothing may be left waiting, or a later tick could start it again.
    EXPECT_FALSE(rig->station->previewTransitionAt());
    EXPECT_FALSE(editor->previewIsFull());
    EXPECT_TRUE(view->stopButton()->bevelStyle().active);
    ASSERT_TRUE(view->playhead()->lineX());
}

TEST_F(TransitionEditorTest, AfterAGapBStartsByTheTimerAndStopCancelsIt) {
    PlaylistItem first = rig->item("a", 2), second = rig->item("b", 2);
    first.startNext = 2.4; // 0.4 s of silence after A
    open(first, second);
    QElapsedTimer waited;
    waited.start();
    editor->playTransition(1.5); // A plays 0.5 s, then the gap: B after 0.9 s
    EXPECT_TRUE(editor->nextStartPending());
    // A ends at 2 and does not reach 2.4, so there is no point in A to wait for; a timer takes
    // over.
    EXPECT_FALSE(rig->station->previewTransitionAt());
    // Waits in real time, because the timer runs in the event loop and not on rendered sound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewNext().state() == DeckPlayer::State::playing; }, 5000));
    // The start is due after 0.9 s; 50 ms less is accepted for the timer's precision, but not a
    // start right at A's end.
    EXPECT_GE(waited.elapsed(), 850);

    editor->playTransition(1.5);
    ASSERT_TRUE(editor->nextStartPending());
    view->stopButton()->click();
    EXPECT_FALSE(editor->nextStartPending());
    // Longer than the 0.9 s after which B was due, so a timer that survived the stop would show
    // here.
    QTest::qWait(1100);
    EXPECT_NE(previewNext().state(), DeckPlayer::State::playing);
}

TEST_F(TransitionEditorTest, FromAfterBsStartBothStartTogether) {
    PlaylistItem first = rig->item("a", 6), second = rig->item("b", 6);
    first.startNext = 3;
    second.speed = 1.25;
    open(first, second);
    // Both decks start only when both files are loaded; otherwise the one that loads first would
    // run ahead. On the timeline B entered at 3, and the 1 s since then is multiplied by its speed
    // of 1.25.
    editor->playTransition(4); // 1 s into B: 1.25 s of B's file
    ASSERT_TRUE(rig->settleUntil([&] { return !preview().isLoading() && !previewNext().isLoading(); }));
    // Rendered just long enough to move both decks; the tolerance of 0.06 s leaves room for this
    // stretch.
    rig->render(0.02);
    EXPECT_EQ(preview().state(), DeckPlayer::State::playing);
    EXPECT_EQ(previewNext().state(), DeckPlayer::State::playing);
    EXPECT_NEAR(previewNext().position(), 1.25, 0.06);
    EXPECT_NEAR(preview().position(), 4, 0.06);
}

// A at 1.25: the lead-in two timeline seconds in starts A 2.5 s into its file, and B waits
// for A's start-next point.
TEST_F(TransitionEditorTest, AFasterALeadInSeeksAIntoItsFileAtItsSpeed) {
    PlaylistItem first = rig->item("a", 6), second = rig->item("b", 4);
    first.speed = 1.25;
    // The point is in file seconds: 5 / 1.25 = 4 s on the timeline. Starting at 2 s is therefore
    // before B, at 2 × 1.25 = 2.5 s in A's file.
    first.startNext = 5; // B at 4 s of the timeline
    open(first, second);
    editor->playTransition(2);
    ASSERT_TRUE(rig->settleUntil([&] { return !preview().isLoading() && !previewNext().isLoading(); }));
    rig->render(0.02);
    EXPECT_EQ(preview().state(), DeckPlayer::State::playing);
    EXPECT_NEAR(preview().position(), 2.5, 0.06);
    EXPECT_NE(previewNext().state(), DeckPlayer::State::playing);
    // The station keeps the point as A's file second 5, not as timeline second 4, so A's speed
    // need not be counted again.
    EXPECT_EQ(rig->station->previewTransitionAt(), 5);
}

// Each mode's Ctrl+P is live only while that mode shows: never ambiguous.
TEST_F(TransitionEditorTest, CtrlPPlaysTheShownMode) {
    PlaylistItem first = rig->item("a", 4), second = rig->item("b", 4);
    first.startNext = 3;
    open(first, second);
    int ambiguous = 0;
    for (QShortcut* key : editor->findChildren<QShortcut*>())
        QObject::connect(key, &QShortcut::activatedAmbiguously, [&] { ++ambiguous; });
    // The shortcut is matched against the active window, so the editor must be active before the
    // keys are sent.
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QTest::keyClick(editor.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(previewNext().item());
    // The id shows that the second deck got B itself, and so that the transition was played and
    // not the whole file of A.
    EXPECT_EQ(previewNext().item()->id, b.id);
    EXPECT_FALSE(editor->previewIsFull());
    // From here the same key belongs to the other mode, which marks the preview as a full file.
    editor->setMode(EditorView::Mode::track);
    QTest::keyClick(editor.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(editor->previewIsFull());
    QTest::keyClick(editor.get(), Qt::Key_Period, Qt::ControlModifier);
    EXPECT_FALSE(preview().isActive());
    EXPECT_EQ(ambiguous, 0);
}

// A preview deck whose file cannot be opened drops what waited on it; the next stop
// clears the station's waiting transition.
TEST_F(TransitionEditorTest, AFailedLoadStartsNothingThatWaitedOnIt) {
    PlaylistItem first = rig->item("a", 4), second = rig->item("b", 4);
    first.startNext = 2;
    const QString broken = FreshStationCase::folder() + "/kapot.wav";
    QFile text(broken);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // A file that exists but holds no audio, so that it is the opening that fails and not the
    // search for it.
    text.write("geen audio");
    text.close();
    second.url = QUrl::fromLocalFile(broken);
    open(first, second);

    editor->playTransition(3); // after B's start: both wait until both have loaded
    // Loading also ends when it fails, so this wait ends for the broken file too.
    ASSERT_TRUE(rig->settleUntil([&] { return !preview().isLoading() && !previewNext().isLoading(); }));
    rig->render(0.1);
    // A loaded well but stays ready: its start waited for both decks, and B's failure cancels it.
    // B's deck is left empty.
    EXPECT_EQ(preview().state(), DeckPlayer::State::ready);
    EXPECT_EQ(previewNext().state(), DeckPlayer::State::empty);

    // Now A starts before B's point at 2, so the station notes that point although B cannot be
    // loaded. Stopping has to clear it, or it would stay behind for the next playback.
    editor->playTransition(0.5); // B inside A: left to the tick
    EXPECT_EQ(rig->station->previewTransitionAt(), 2);
    editor->stopPreview();
    EXPECT_FALSE(rig->station->previewTransitionAt());
    EXPECT_FALSE(preview().isActive());
}

} // namespace

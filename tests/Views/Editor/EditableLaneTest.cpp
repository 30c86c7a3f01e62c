// The editable lane: each handle's rule as a table over the lane's numbers, then drags,
// clicks and body drags with the mouse on a lane 1000 points wide showing 100 s.
#include "Views/Editor/EditableLane.h"

#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace vorn;

namespace {

using Grip = EditableLane::Grip;
using Kind = EditableLane::GripKind;

// Duration 200, cue-in 10, cue-out 180.
PlaylistItem song() {
    PlaylistItem item(QUrl::fromLocalFile("/muziek/lied.wav"), "Lied", "Artiest", 200);
    item.cueIn = 10;
    item.cueOut = 180;
    return item;
}

// A drag of `dx` points on a lane 1000 wide showing 100 s (1 point = 0.1 s × rate).
EditableLane::Step drag(Grip grip, double dx, PlaylistItem item, double rate = 1) {
    // The view starts at 0, shows 100 s over 1000 points and the lane starts at 0. The base is
    // taken from the untouched item, as at a press, so dx counts from there: −50 points is −5 s at
    // rate 1 and −10 s at rate 2.
    const EditableLane::Mapping map{item.cueIn, 0, 100, 1000, 0, rate};
    return EditableLane::applyGrip(grip, EditableLane::baseOf(item, grip), map.fileDelta(dx), item, rate);
}

TEST(EditableLaneRules, TrimHandles) {
    struct Case {
        Kind kind;
        double dx;
        double rate;
        double cueIn;
        std::optional<double> cueOut;
        std::optional<double> trimmed;
    };
    // Cue-in is held between 0 and a tenth before cue-out, so 2000 points (+200 s) stops at 179.9.
    // The trimmed amount is in timeline seconds: at rate 2 cue-in goes from 10 to 0, and −10 / 2
    // gives −5. At the end, 250 points would reach 205, past the file's 200, so cue-out becomes
    // unset; −5000 stops a tenth after cue-in.
    const Case cases[] = {
        {Kind::start, -50, 1, 5, 180, -5},     {Kind::start, -200, 1, 0, 180, -10},
        {Kind::start, 2000, 1, 179.9, 180, 169.9}, {Kind::start, -50, 2, 0, 180, -5}, // dt 10 s at rate 2
        {Kind::end, 150, 1, 10, 195, std::nullopt}, {Kind::end, 250, 1, 10, std::nullopt, std::nullopt},
        {Kind::end, 199.995, 1, 10, std::nullopt, std::nullopt}, // within a millisecond of the file's end
        {Kind::end, -5000, 1, 10, 10.1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto step = drag({c.kind}, c.dx, song(), c.rate);
        EXPECT_NEAR(step.item.cueIn, c.cueIn, 1e-9) << c.dx;
        // Presence is compared first, and the assertion ends the test on a difference, so the
        // values below are read only when both exist.
        ASSERT_EQ(step.item.cueOut.has_value(), c.cueOut.has_value()) << c.dx;
        if (c.cueOut) {
            EXPECT_NEAR(*step.item.cueOut, *c.cueOut, 1e-9) << c.dx;
        }
        ASSERT_EQ(step.trimmed.has_value(), c.trimmed.has_value());
        if (c.trimmed) {
            EXPECT_NEAR(*step.trimmed, *c.trimmed, 1e-9) << c.dx;
        }
    }
    // A file shorter than a tenth: cue-in stays at its start.
    PlaylistItem click(QUrl::fromLocalFile("/muziek/klik.wav"), "Klik", "", 0.05);
    // A tenth before the end of this file would be 0.05 − 0.1 = −0.05, so the lower limit of 0
    // must win over the upper one.
    EXPECT_EQ(drag({Kind::start}, 10, click).item.cueIn, 0);
}

TEST(EditableLaneRules, StartNextOnTheEndFollowsTheWholeDrag) {
    PlaylistItem item = song();
    // Three milliseconds off cue-out still counts as lying on it, so the two move together.
    item.startNext = 180.003;
    // Taken once, as at the press. It holds where the end was and that start-next lay on it; the
    // steps below change the item but not this.
    const EditableLane::Base base = EditableLane::baseOf(item, {Kind::end});
    const EditableLane::Mapping map{10, 0, 100, 1000, 0, 1};
    // Each distance is from the press, not from the step before: after 165, −50 gives 180 − 5 =
    // 175 and not 160. Going back and forth also shows that start-next does not come loose.
    for (const auto& [dx, end] : {std::pair{-100.0, 170.0}, std::pair{-150.0, 165.0}, std::pair{-50.0, 175.0}}) {
        item = EditableLane::applyGrip({Kind::end}, base, map.fileDelta(dx), item, 1).item;
        EXPECT_NEAR(*item.cueOut, end, 1e-9);
        EXPECT_NEAR(*item.startNext, end, 1e-9);
    }
    item = song();
    item.startNext = 179.9;
    // A tenth of a second off the end is too far to count as on it, so start-next stays, even
    // though cue-out moves to 170.
    EXPECT_EQ(drag({Kind::end}, -100, item).item.startNext, 179.9);
}

TEST(EditableLaneRules, FadeGripsAndMarkerLines) {
    struct Case {
        Kind kind;
        double dx;
        std::optional<double> value;
    };
    // A fade-in is a length from cue-in, a fade-out a place in the file: 30 points give 3 s, while
    // −100 points give 180 − 10 = 170. Both stay within the cues, so the longest fade-in is 180 −
    // 10 = 170 and the earliest fade-out is 10. A fade of 5 ms, as from 0.05 points, is stored as
    // none.
    const Case cases[] = {
        {Kind::fadeIn, 30, 3},       {Kind::fadeIn, -10, std::nullopt}, {Kind::fadeIn, 0.05, std::nullopt},
        {Kind::fadeIn, 5000, 170},   {Kind::fadeOut, -100, 170},        {Kind::fadeOut, 0, std::nullopt},
        {Kind::fadeOut, -0.05, std::nullopt}, {Kind::fadeOut, -5000, 10},
    };
    for (const Case& c : cases) {
        const PlaylistItem item = drag({c.kind}, c.dx, song()).item;
        const std::optional<double> value = c.kind == Kind::fadeIn ? item.fadeIn : item.fadeOut;
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.dx;
        if (value) {
            EXPECT_NEAR(*value, *c.value, 1e-9) << c.dx;
        }
    }
    PlaylistItem item = song();
    item.introEnd = 30;
    EXPECT_NEAR(*drag({Kind::marker, MarkerKind::intro}, 20, item).item.introEnd, 32, 1e-9);
    EXPECT_EQ(EditableLane::markerStart({Kind::marker, MarkerKind::startNext}, song()), 0); // unset
    EXPECT_EQ(EditableLane::markerStart({Kind::marker, MarkerKind::fadeIn}, song()), 0);
    item.fadeIn = 4;
    // The fade-in's length is turned into a place in the file: cue-in 10 + 4 = 14. Without a
    // fade-in the answer above is 0, not cue-in.
    EXPECT_EQ(EditableLane::markerStart({Kind::marker, MarkerKind::fadeIn}, item), 14);
}

TEST(EditableLaneRules, MappingOfANarrowLane) {
    const EditableLane::Mapping map{10, 5, 100, 0.5, 20, 2};
    // Turning points into time uses a width of at least 1: 5 + 0.5 / 1 × 100 = 55, where the real
    // width would give 105.
    EXPECT_DOUBLE_EQ(map.timeAt(0.5), 55);       // as if 1 point wide
    EXPECT_DOUBLE_EQ(map.timelineDelta(1), 100);
    EXPECT_DOUBLE_EQ(map.fileDelta(1), 200);
    // The other way round the real width is used: (10 + 20 − 5) / 100 × 0.5 = 0.125.
    EXPECT_DOUBLE_EQ(map.x(30), ((30 - 10) / 2.0 + 20 - 5) / 100 * 0.5);
}

// MARK: the lane under the mouse

class EditableLaneTest : public ::testing::Test {
protected:
    void open(bool bodyDrags = true, bool markers = true) {
        EditableLane::Callbacks callbacks;
        callbacks.onClick = [this](double t) { clicks.push_back(t); };
        callbacks.onDoubleClick = [this](double t) { doubleClicks.push_back(t); };
        // Leaving this callback empty is what turns body drags off. The one for the end of a drag
        // is set either way, so a test can check that it stays silent.
        if (bodyDrags) callbacks.onBodyDrag = [this](double d) { drags.push_back(d); };
        callbacks.onBodyDragEnded = [this] { ++ended; };
        callbacks.onTrimStart = [this](double d) { trims.push_back(d); };
        // The lane reads and writes the fixture's own item through this pair. A test that changes
        // the item directly has to call refresh() before the lane shows it.
        lane = std::make_unique<EditableLane>(
            ItemBinding{[this] { return item; }, [this](const PlaylistItem& changed) { item = changed; }}, callbacks);
        EditableLane::Fields fields;
        fields.color = Qt::cyan;
        fields.visible = 100;
        // Equal to cue-in, so at rate 1 a point x on the lane stands for x / 10 seconds of the
        // file.
        fields.laneStart = 10; // timeline = file time
        fields.showMarkers = markers;
        lane->resize(1000, 200);
        lane->setFields(fields);
        lane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lane.get()));
    }
    // Presses the handle at its centre and moves the pointer by `steps` (points, from the
    // press) before letting go, as a hand would: the handle moves along under it.
    void dragHandle(Grip grip, std::initializer_list<int> steps) {
        QWidget* handle = lane->handle(grip);
        ASSERT_NE(handle, nullptr);
        // Kept in global coordinates because the handle moves during the drag. Positions local to
        // it would shift along and the distance would come out wrong.
        const QPoint start = handle->mapToGlobal(handle->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start));
        int last = 0;
        for (const int step : steps) {
            QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(start + QPoint(step, 0))),
                             QPointF(start + QPoint(step, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            // Sent directly, so the step is handled before the next one is mapped to the handle's
            // new place.
            QApplication::sendEvent(handle, &move);
            last = step;
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start + QPoint(last, 0)));
    }
    void moveOnBody(int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 150), lane->mapToGlobal(QPointF(x, 150)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lane.get(), &move);
    }

    PlaylistItem item = song();
    std::unique_ptr<EditableLane> lane;
    std::vector<double> clicks, doubleClicks, drags, trims;
    int ended = 0;
};

TEST_F(EditableLaneTest, HandlesDragTheItem) {
    item.startNext = 180.003;
    open();
    // Both steps count from the press: cue-in ends at 10 − 5 = 5, not at 10 − 7.
    dragHandle({Kind::start}, {-20, -50});
    EXPECT_NEAR(item.cueIn, 5, 1e-9);
    double trimmed = 0;
    for (const double d : trims) trimmed += d;
    EXPECT_NEAR(trimmed, -5, 1e-9); // the changes of cue-in add up, step by step

    // The end, at 180 s, lies outside the 100 s on show, yet its handle exists and takes a drag.
    // Start-next lies 3 ms from it and goes along to 170.
    dragHandle({Kind::end}, {-60, -100});
    EXPECT_NEAR(*item.cueOut, 170, 1e-9);
    EXPECT_NEAR(*item.startNext, 170, 1e-9);

    // With no fade-out set, its handle starts at cue-out, now 170, so −10 s gives 160.
    dragHandle({Kind::fadeOut}, {-100});
    EXPECT_NEAR(*item.fadeOut, 160, 1e-9);
    // 160 + 10 is cue-out again: a fade of no length, stored as unset.
    dragHandle({Kind::fadeOut}, {100}); // back onto the end
    EXPECT_FALSE(item.fadeOut);

    dragHandle({Kind::marker, MarkerKind::startNext}, {-30});
    EXPECT_NEAR(*item.startNext, 167, 1e-9);
    EXPECT_EQ(lane->handle({Kind::marker, MarkerKind::intro}), nullptr); // no intro: no line
    EXPECT_EQ(lane->handle({Kind::start})->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(lane->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(EditableLaneTest, BodyClicksAndDrags) {
    open();
    QTest::mousePress(lane.get(), Qt::LeftButton, {}, QPoint(500, 150));
    moveOnBody(502); // within 2 points: still a click
    QTest::mouseRelease(lane.get(), Qt::LeftButton, {}, QPoint(502, 150));
    ASSERT_EQ(clicks.size(), 1u);
    // A click reports the time where the button was let go, 502 / 10 = 50.2, not where it was
    // pressed.
    EXPECT_NEAR(clicks[0], 50.2, 1e-9); // 0.1 s per point
    EXPECT_TRUE(drags.empty());

    QTest::mouseDClick(lane.get(), Qt::LeftButton, {}, QPoint(300, 150));
    ASSERT_EQ(doubleClicks.size(), 1u);
    EXPECT_NEAR(doubleClicks[0], 30, 1e-9);

    clicks.clear();
    QTest::mousePress(lane.get(), Qt::LeftButton, {}, QPoint(500, 150));
    // 501 is within the 2 points of a click and reports nothing; the other three moves report one
    // change each. They add up to 100 points or 10 s, so the first change includes the point that
    // was held back; without it the sum would be 9.9.
    for (const int x : {501, 510, 530, 600}) moveOnBody(x);
    QTest::mouseRelease(lane.get(), Qt::LeftButton, {}, QPoint(600, 150));
    double sum = 0;
    for (const double d : drags) sum += d;
    EXPECT_NEAR(sum, 10, 1e-9);
    EXPECT_EQ(drags.size(), 3u);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EditableLaneTest, WithoutBodyDragsALongDragIsAClick) {
    open(false, false);
    item.introEnd = 30;
    lane->refresh();
    EXPECT_EQ(lane->handle({Kind::marker, MarkerKind::intro}), nullptr); // markers off
    EXPECT_NE(lane->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(lane.get(), Qt::LeftButton, {}, QPoint(500, 150));
    moveOnBody(700);
    QTest::mouseRelease(lane.get(), Qt::LeftButton, {}, QPoint(700, 150));
    ASSERT_EQ(clicks.size(), 1u);
    // With no body drag to start, even 200 points is a click, at the place of release: 700 / 10 =
    // 70.
    EXPECT_NEAR(clicks[0], 70, 1e-9);
    EXPECT_EQ(ended, 0);
}

// A marker's label stays whole inside the lane while its line is in it.
TEST_F(EditableLaneTest, AMarkerLabelAtTheLanesEdgeStaysInside) {
    open();
    for (const double at : {0.0, 0.2, 50.0, 99.9, 100.0}) { // file time 0…100 across the lane
        item.introEnd = at;
        lane->refresh();
        const QWidget* tag = lane->markerTag(MarkerKind::intro);
        ASSERT_NE(tag, nullptr) << at;
        EXPECT_GE(tag->x(), 0) << at;
        // QRect's right() is the last column inside the rectangle, so a lane of 1000 points allows
        // up to 999.
        EXPECT_LE(tag->geometry().right(), lane->width() - 1) << at;
    }
    item.introEnd = 50;
    lane->refresh();
    // Away from the edges the label's centre sits 14 points right of its line: near 514 for a line
    // at 500. The tolerance of 1 takes up rounding to whole points.
    const int beside = lane->handle({Kind::marker, MarkerKind::intro})->geometry().center().x() + 14;
    EXPECT_NEAR(lane->markerTag(MarkerKind::intro)->geometry().center().x(), beside, 1);
    item.introEnd = -5; // its line is out of view: so is the label
    lane->refresh();
    EXPECT_LT(lane->markerTag(MarkerKind::intro)->geometry().right(), 0);
}

TEST_F(EditableLaneTest, AViewWindowOfNoSpanPlacesNoHandle) {
    open();
    // The span is what positions are divided by. Zero and negative spans give no usable place, and
    // NaN is tried separately because every ordering comparison with it is false.
    for (const double visible : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        EditableLane::Fields fields = lane->fields();
        fields.visible = visible;
        lane->setFields(fields);
        EXPECT_EQ(lane->handle({Kind::start}), nullptr) << visible;
        EXPECT_EQ(lane->handle({Kind::fadeOut}), nullptr) << visible;
        // repaint() draws at once, so painting is tried for each of the spans and not just for the
        // last.
        lane->repaint(); // the waveform layer draws nothing, and nothing breaks
    }
    // A usable span brings the handles back, so the lane keeps no trace of the bad ones.
    EditableLane::Fields fields = lane->fields();
    fields.visible = 100;
    lane->setFields(fields);
    EXPECT_NE(lane->handle({Kind::start}), nullptr);
}

} // namespace

// The timelines' view window, ruler and scroll zoom: their arithmetic as tables, and the
// wheel and pinch events of Qt sent to a timeline.
#include "Views/Editor/RulerView.h"
#include "Views/Editor/ScrollZoomModifier.h"
#include "Views/Editor/ViewWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <cmath>

using namespace vorn;

namespace {

TEST(ViewWindowTest, PanZoomsAboutTheAnchorAndStaysInBounds) {
    struct Case {
        double start, visible, dx, factor, fraction, width, total;
        double newStart, newVisible;
    };
    const Case cases[] = {
        {10, 60, 0, 2, 0.5, 1000, 100, 25, 30},    // a = 40 stays under the pointer
        {10, 60, 0, 0.1, 0.5, 1000, 100, -11, 102}, // at most total + 2
        {-30, 60, 0, 0.1, 0.5, 1000, 100, -51, 102}, // S held to −51 … 49
        {200, 60, 0, 0.1, 0.0, 1000, 100, 49, 102},
        {10, 1, 0, 4, 0.5, 1000, 100, 10.25, 0.5}, // at least the minimum
        {30, 60, 100, 1, 0.5, 1000, 100, 24, 60},  // dx 100 of 1000 points: 6 s earlier
        {30, 60, 1, 1, 0.5, 0, 100, -30, 60},      // width 0 counts as 1: 60 s earlier, held
        {2, 60, 1000, 1, 0.5, 1000, 100, -30, 60}, // near 0: at most half before it
    };
    for (const Case& c : cases) {
        ViewWindow window{c.start, c.visible};
        window.pan(c.dx, c.factor, c.fraction, c.width, 0.5, c.total);
        EXPECT_DOUBLE_EQ(window.visible, c.newVisible) << c.start << " " << c.factor;
        EXPECT_DOUBLE_EQ(window.start, c.newStart) << c.start << " " << c.factor;
    }
    ViewWindow wide{30, 60};
    wide.pan(100, 1, 0.5, 0, 0.5, 100000); // width 0: 6000 s earlier, then held at −30
    EXPECT_DOUBLE_EQ(wide.start, -30);
    ViewWindow far{9000, 60};
    far.pan(100, 1, 0.5, 0, 0.5, 100000);
    EXPECT_DOUBLE_EQ(far.start, 3000);
}

TEST(ViewWindowTest, FollowKeepsThePlayheadInView) {
    for (const auto& [t, start] : {std::pair{60.0, 10.0}, std::pair{65.3, 59.3}, std::pair{5.0, -1.0},
                                   std::pair{490.0, 470.0}}) {
        ViewWindow window{10, 60};
        window.follow(t, 500);
        EXPECT_NEAR(window.start, start, 1e-9) << t;
    }
}

TEST(RulerTest, StepsTicksAndLabels) {
    EXPECT_EQ(RulerView::step(700, 30), 5);
    EXPECT_EQ(RulerView::step(700, 1), 0.1);
    EXPECT_EQ(RulerView::step(700, 10000), 600);
    EXPECT_EQ(RulerView::step(0.5, 1), 120); // 70 × visible
    EXPECT_EQ(RulerView::label(75.25, 0.25), "1:15.250");
    EXPECT_EQ(RulerView::label(3600, 600), "1:00:00");

    QStringList labels;
    for (const auto& tick : RulerView::ticks(-3.2, 7, 500)) labels << tick.label; // step 1
    EXPECT_EQ(labels.mid(0, 5), QStringList({"-0:03", "-0:02", "-0:01", "0:00", "0:01"}));

    // Sums of steps land beside the tick: each is snapped to the millisecond.
    labels.clear();
    for (const auto& tick : RulerView::ticks(119.55, 1, 700)) labels << tick.label; // step 0.1
    EXPECT_TRUE(labels.contains("2:00.000"));
    EXPECT_FALSE(labels.join(' ').contains("1:60"));
    labels.clear();
    for (const auto& tick : RulerView::ticks(-1.05, 1, 700)) labels << tick.label;
    EXPECT_TRUE(labels.contains("-0:00.8"));
    EXPECT_TRUE(labels.contains("-0:00.7"));

    // The labels of ticks at the ruler's two ends lie whole inside it; the others are
    // centred under their tick.
    const QList<RulerView::Tick> edges = RulerView::ticks(0, 30, 700); // 0:00 … 0:30 at x 0 … 700
    ASSERT_EQ(edges.front().x, 0);
    ASSERT_EQ(edges.back().x, 700);
    for (const RulerView::Tick& tick : edges) {
        const QRectF box = RulerView::labelBox(tick.x, 40, 700, 18);
        EXPECT_GE(box.left(), 0) << tick.label.toStdString();
        EXPECT_LE(box.right(), 700) << tick.label.toStdString();
        EXPECT_EQ(box.width(), 40);
        if (tick.x >= 20 && tick.x <= 680) {
            EXPECT_EQ(box.center().x(), tick.x) << tick.label.toStdString();
        }
    }
    EXPECT_EQ(RulerView::labelBox(10, 80, 60, 18).left(), 0); // wider than the ruler: from its left

    EXPECT_TRUE(RulerView::ticks(0, 0, 700).isEmpty());
    EXPECT_TRUE(RulerView::ticks(0, 30, 0).isEmpty());
}

TEST(RulerTest, AHugeTimeZoomedInFarEndsAtOnce) {
    QElapsedTimer clock;
    clock.start();
    const auto ticks = RulerView::ticks(1e17, 0.5, 1700);
    EXPECT_LE(ticks.size(), 1702);
    EXPECT_LT(clock.elapsed(), 1000);
}

// MARK: wheel and pinch

class ScrollZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.resize(1000, 200);
        other.resize(300, 200);
        new ScrollZoomModifier(timeline, [this](double dx, double factor, double fraction) {
            calls.push_back({dx, factor, fraction});
        });
        timeline.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    }
    static bool wheel(QWidget& target, QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
        QWheelEvent event(QPointF(250, 100), target.mapToGlobal(QPointF(250, 100)), pixels, angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &event);
        return event.isAccepted();
    }
    struct Call {
        double dx, factor, fraction;
    };
    QWidget timeline;
    QWidget other;
    std::vector<Call> calls;
};

TEST_F(ScrollZoomTest, WheelAndPinchOverTheTimeline) {
    wheel(timeline, {}, {0, 120}); // one line of a wheel
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].factor, std::pow(1.01, 8), 1e-12);
    EXPECT_EQ(calls[0].dx, 0);
    EXPECT_DOUBLE_EQ(calls[0].fraction, 0.25);

    wheel(timeline, {12, 0}, {96, 0}); // a trackpad's horizontal stroke
    EXPECT_EQ(calls[1].dx, 12);
    EXPECT_EQ(calls[1].factor, 1);

    wheel(timeline, {12, 3}, {96, 24}, Qt::AltModifier); // with Alt: zoom by the larger delta
    EXPECT_NEAR(calls[2].factor, std::pow(1.01, 12), 1e-12);
    EXPECT_EQ(calls[2].dx, 0);

    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(500, 100),
                              QPointF(500, 100), timeline.mapToGlobal(QPointF(500, 100)), -0.1, QPointF(), 0);
    QApplication::sendEvent(&timeline, &pinch);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_NEAR(calls[3].factor, 0.9, 1e-12);

    // Elsewhere, events pass.
    other.show();
    wheel(other, {}, {0, 120});
    EXPECT_EQ(calls.size(), 4u);
}

} // namespace

// The transition timeline's numbers and texts of an item A and the item B after it.
#include "Views/Editor/Transition.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace vorn;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Duration 200, cue-in 10, cue-out 190: end 190, air length 180 at its own speed.
PlaylistItem itemA(std::optional<double> startNext, std::optional<double> speed = std::nullopt) {
    // Speed and startNext go in unchecked, NaN and out-of-range values included, so the tests
    // below show what Transition itself does with them.
    PlaylistItem item(QUrl::fromLocalFile("/muziek/a.wav"), "A", "", 200);
    item.cueIn = 10;
    item.cueOut = 190;
    item.startNext = startNext;
    item.speed = speed;
    return item;
}

// B has no cue points and no speed, so all 150 seconds count as its air length.
PlaylistItem itemB() { return PlaylistItem(QUrl::fromLocalFile("/muziek/b.wav"), "B", "", 150); }

TEST(TransitionTest, NumbersOfTheTimeline) {
    struct Case {
        std::optional<double> startNext;
        std::optional<double> speed;
        // airA, airB, sB and overlap are listening seconds, with sB counted from A's cue-in.
        // previewPoint is a position in A's file.
        double rateA, airA, sB, overlap, total, previewPoint;
    };
    // Second row: A lasts (190 - 10) / 1 = 180, B starts at 184 - 10 = 174, they overlap 180 - 174
    // = 6, and the total is 174 + 150 + 2 = 326. At speed 2 the same startNext gives 90, 87 and 3.
    // The overlap never exceeds B's 150, and the preview point stops at A's end: 250 becomes 190.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1, 180, 180, 0, 332, 190}, // B at A's end
        {184, std::nullopt, 1, 180, 174, 6, 326, 184},
        {10, std::nullopt, 1, 180, 0, 150, 182, 10},             // B ends inside A
        {184, 2, 2, 90, 87, 3, 239, 184},
        {184, 0.25, 0.5, 360, 348, 12, 500, 184},               // held to 0.5
        {184, 3, 2, 90, 87, 3, 239, 184},                       // held to 2
        {184, 0, 0.5, 360, 348, 12, 500, 184},
        {184, nan, 0.5, 360, 348, 12, 500, 184},
        {250, std::nullopt, 1, 180, 240, 0, 392, 190},          // after a pause
        {5, std::nullopt, 1, 180, -5, 150, 182, 5},             // before cue-in
    };
    for (const Case& c : cases) {
        const Transition t = Transition::of(itemA(c.startNext, c.speed), itemB());
        const std::string label = c.startNext ? std::to_string(*c.startNext) : "none";
        EXPECT_DOUBLE_EQ(t.rateA, c.rateA) << label;
        EXPECT_DOUBLE_EQ(t.airA, c.airA) << label;
        EXPECT_DOUBLE_EQ(t.sB, c.sB) << label;
        EXPECT_DOUBLE_EQ(t.overlap, c.overlap) << label;
        EXPECT_DOUBLE_EQ(t.transTotal, c.total) << label;
        EXPECT_DOUBLE_EQ(t.previewTransitionPoint, c.previewPoint) << label;
        EXPECT_DOUBLE_EQ(t.airB, 150);
    }
}

TEST(TransitionTest, WithoutBNothingOverlaps) {
    // The total still covers A and a late start point: 10 and 184 give 180 + 2, while 300 gives sB
    // 290 and so 292.
    for (const double startNext : {10.0, 184.0, 300.0}) {
        const Transition t = Transition::of(itemA(startNext), std::nullopt);
        EXPECT_EQ(t.overlap, 0);
        EXPECT_EQ(t.rateB, 1);
        EXPECT_EQ(t.transTotal, std::max(180.0, t.sB) + 2);
    }
    PlaylistItem slowB = itemB();
    slowB.speed = 0.8;
    EXPECT_DOUBLE_EQ(Transition::of(itemA(184), slowB).rateB, 0.8);
}

// NaN passes through an ordinary clamp, because every comparison with it is false. The test
// therefore asks only for finite results, not for particular ones.
TEST(TransitionTest, NumbersStayFiniteOnBrokenItems) {
    PlaylistItem a = itemA(nan, nan);
    a.duration = nan;
    a.cueIn = infinity;
    PlaylistItem b = itemB();
    b.cueOut = nan;
    const Transition t = Transition::of(a, b);
    for (const double value : {t.rateA, t.rateB, t.endA, t.airA, t.airB, t.sB, t.overlap, t.transTotal,
                               t.previewTransitionPoint})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_TRUE(std::isfinite(Transition::startNextFor(a, nan)));
}

// The reverse of sB: startNext is the cue-in plus x times the speed, held between the cue-in and
// the end plus 120. At speed 2, x 87 gives 10 + 174 = 184, and -4 would give 6 but is held to 10.
TEST(TransitionTest, MovingBWritesAsStartNext) {
    struct Case {
        std::optional<double> speed;
        double x;
        double startNext;
    };
    const Case cases[] = {
        {std::nullopt, -4, 10},       {std::nullopt, nan, 10},
        {std::nullopt, 180.0004, 190}, // within half a millisecond: exactly A's end
        {std::nullopt, 179.9, 189.9}, {std::nullopt, 500, 310}, // 120 s after the end at most
        {std::nullopt, infinity, 310}, {2, 87, 184},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Transition::startNextFor(itemA(std::nullopt, c.speed), c.x), c.startNext) << c.x;
    // EXPECT_DOUBLE_EQ tolerates a few rounding steps. The snap to A's end has to give exactly
    // 190.
    EXPECT_EQ(Transition::startNextFor(itemA(std::nullopt), 180.0004), 190.0);
}

// The overlap is rounded to hundredths, and the start is minutes, seconds and thousandths: 174 is
// 2 × 60 + 54. Negative or non-finite input reads as zero.
TEST(TransitionTest, TextsUseADecimalComma) {
    EXPECT_EQ(Transition::overlapText(6), "6,00");
    EXPECT_EQ(Transition::overlapText(3.456), "3,46");
    EXPECT_EQ(Transition::overlapText(nan), "0,00");
    EXPECT_EQ(Transition::startText(174), "2:54,000");
    EXPECT_EQ(Transition::startText(65.5), "1:05,500");
    EXPECT_EQ(Transition::startText(-3), "0:00,000");
    EXPECT_EQ(Transition::startText(infinity), "0:00,000");
}

} // namespace

// The display clocks' one beat: set for just after the next whole second of the
// application clock, and running only while a view that follows it is shown.
#include "Views/Kit/SecondBeat.h"

#include "Core/Clock.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;

TEST(SecondBeat, TheNextBeatComesJustAfterTheNextWholeSecond) {
    const QDate day(2027, 1, 1);
    struct Case {
        QTime at;
        int milliseconds;
    };
    for (const Case& c : {Case{QTime(12, 0, 0, 0), 1005}, Case{QTime(12, 0, 0, 250), 755},
                          Case{QTime(12, 0, 0, 999), 6}, Case{QTime(23, 59, 59, 500), 505}})
        EXPECT_EQ(SecondBeat::millisecondsToNextBeat(QDateTime(day, c.at)), c.milliseconds) << c.at.toString().toStdString();
}

TEST(SecondBeat, RunsWhileAFollowerIsShownAndTicksOncePerBeat) {
    ManualClock clock(QDateTime(QDate(2027, 1, 1), QTime(12, 0, 0, 400)));
    SecondBeat& beat = SecondBeat::shared();
    QWidget window;
    auto* first = new QWidget(&window);
    auto* second = new QWidget(&window);
    int firstTicks = 0, secondTicks = 0;
    beat.follow(first, [&] { ++firstTicks; });
    beat.follow(second, [&] { ++secondTicks; });
    EXPECT_FALSE(beat.running()) << "nothing shown yet";
    EXPECT_EQ(firstTicks, 0);

    window.show();
    EXPECT_EQ(firstTicks, 1) << "up to date the moment it shows";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(beat.running());
    // From here on no events run, so only the calls below tick.
    const int first0 = firstTicks, second0 = secondTicks;
    beat.beat();
    EXPECT_EQ(firstTicks, first0 + 1);
    EXPECT_EQ(secondTicks, second0 + 1);

    second->hide();
    beat.beat();
    EXPECT_EQ(firstTicks, first0 + 2);
    EXPECT_EQ(secondTicks, second0 + 1) << "a hidden follower is not ticked";
    window.hide();
    EXPECT_FALSE(beat.running()) << "no follower shown: no timer";
    second->show();
    window.show();
    EXPECT_TRUE(beat.running());
    EXPECT_EQ(secondTicks, second0 + 2);

    delete first;
    delete second;
    EXPECT_FALSE(beat.running()) << "followers that are gone leave";
}

// The real timer: each tick of a shown follower comes from one beat.
TEST(SecondBeat, TheTimerTicksTheFollowers) {
    SecondBeat& beat = SecondBeat::shared();
    QWidget view;
    int ticks = 0;
    beat.follow(&view, [&] { ++ticks; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int shown = ticks;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= shown + 2; }, 10000));
    EXPECT_TRUE(beat.running());
}

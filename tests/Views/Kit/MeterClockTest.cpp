// The meter clock is one object per process, so the order of these tests matters: the
// first runs before any level bar has started the meter beat.
#include "Audio/Engine/MeterActivity.h"
#include "Views/Kit/LayerMeters.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/MeterClock.h"
#include "Views/EventWatch.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

int mainTimers() { return int(MeterClock::shared().findChildren<QTimer*>().size()); }

// A live text that counts how often its provider is read.
LiveTextView* countingText(int& reads, QWidget* parent) {
    return new LiveTextView(12, QFont::Normal, Qt::white, Qt::AlignLeft, [&reads] {
        ++reads;
        return QStringLiteral("0:00");
    }, parent);
}

} // namespace

TEST(MeterClock, TheMainBeatRunsWhileLiveViewsAreShown) {
    MeterClock& clock = MeterClock::shared();
    EXPECT_FALSE(clock.mainBeatRunning());
    int reads = 0;
    auto window = std::make_unique<QWidget>();
    auto* first = countingText(reads, window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(clock.mainBeatRunning());
    EXPECT_EQ(mainTimers(), 1);
    auto* second = new LiveFillView(Qt::red, 0, {}, window.get());
    second->show();
    EXPECT_EQ(mainTimers(), 1); // the second view joins the running beat
    EXPECT_FALSE(clock.meterBeatRunning()); // live views never start the meter beat

    // A real tick reaches the view.
    reads = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads > 0; }, 1000));

    delete second;
    EXPECT_TRUE(clock.mainBeatRunning());
    first->hide();
    EXPECT_FALSE(clock.mainBeatRunning()); // the last removal stops it
    QApplication::processEvents(QEventLoop::AllEvents);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mainTimers(), 0);
    first->show(); // and a new one starts
    EXPECT_TRUE(clock.mainBeatRunning());
    window.reset();
    EXPECT_FALSE(clock.mainBeatRunning());
}

// Texts that run only while their deck plays: with nothing moving the beat stops, and
// the owner's refresh when a deck starts brings it back.
TEST(MeterClock, TheMainBeatStopsWhileNothingMoves) {
    MeterClock& clock = MeterClock::shared();
    bool playing = false;
    int reads = 0;
    QWidget window;
    auto* text = countingText(reads, &window);
    text->setMoving([&playing] { return playing; });
    auto* fill = new LiveFillView(Qt::red, 0, {}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.mainBeatRunning(); }, 2000));

    playing = true;
    text->refresh();
    EXPECT_TRUE(clock.mainBeatRunning());
    reads = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads > 1; }, 2000));
    playing = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.mainBeatRunning(); }, 2000));

    // A bar gliding along a playing deck keeps the beat.
    fill->resize(100, 4);
    fill->setProvider([] { return DeckPlayer::LiveProgress{0.2, 0.01}; }, Qt::red);
    EXPECT_TRUE(clock.mainBeatRunning());
    QTest::qWait(50);
    EXPECT_TRUE(clock.mainBeatRunning());
    fill->setProvider([] { return DeckPlayer::LiveProgress{0.2, 0}; }, Qt::red);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock.mainBeatRunning(); }, 2000));
}

TEST(MeterClock, OnlyViewsThatCanBeSeenAreRefreshed) {
    MeterClock& clock = MeterClock::shared();
    int inBox = 0, alone = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QWidget;
    layout->addWidget(box);
    countingText(inBox, box);
    QWidget other;
    countingText(alone, &other);
    window.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    inBox = alone = 0;
    clock.mainFrame();
    EXPECT_EQ(inBox, 1);
    EXPECT_EQ(alone, 1);

    box->hide(); // inside a hidden container
    other.showMinimized();
    QApplication::processEvents();
    inBox = alone = 0;
    clock.mainFrame();
    EXPECT_EQ(inBox, 0);
    EXPECT_EQ(alone, 0);

    box->show();
    other.showNormal();
    QApplication::processEvents();
    inBox = alone = 0;
    clock.mainFrame(); // the first tick after they show
    EXPECT_EQ(inBox, 1);
    EXPECT_EQ(alone, 1);
}

TEST(MeterClock, LevelBarsHaveTheirOwnBeatThatNeverStops) {
    MeterClock& clock = MeterClock::shared();
    std::atomic<int> reads = 0;
    std::atomic<bool> offMain = false;
    QThread* main = QThread::currentThread();
    auto bars = std::make_unique<LayerBarView>(MeterStyle::bus(), 2, [&] {
        ++reads;
        if (QThread::currentThread() != main) offMain = true;
        return std::vector<LayerBarView::Pair>{{0.5, -1}, {0.5, -1}};
    });
    bars->resize(14, 100);
    bars->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bars.get()));
    EXPECT_TRUE(clock.meterBeatRunning());
    EXPECT_FALSE(clock.mainBeatRunning()); // level bars never start the main beat
    EXPECT_GE(MeterClock::meterRate(), 1.0);

    const int before = reads;
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads > before + 3; }, 2000));
    EXPECT_TRUE(offMain); // called on the meter thread
    EXPECT_EQ(bars->shape(0).lit, QRectF(0, 50, 6, 50));

    bars->hide();
    QTest::qWait(50);
    const int hidden = reads;
    QTest::qWait(100);
    EXPECT_EQ(reads, hidden); // out of the meter set
    bars.reset();
    EXPECT_TRUE(clock.meterBeatRunning()); // removing every level bar leaves the beat running
    clock.meterFrame();                    // an empty set: nothing to do
}

TEST(MeterClock, ALevelBarDestroyedDuringTicksIsNeverTouched) {
    // Many short-lived bars against the running beat: once a bar is gone, at most the one
    // tick already under way reads its provider (and, under the sanitizers, nothing reaches
    // the destroyed view).
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    constexpr int rounds = 200;
    std::vector<std::atomic<int>> reads(rounds);
    std::vector<int> atDeletion(rounds);
    for (int round = 0; round < rounds; ++round) {
        auto* bars = new LayerBarView(MeterStyle::rtw(), 2, [&reads, round] {
            ++reads[size_t(round)];
            return std::vector<LayerBarView::Pair>{{round % 2 ? 0.3 : 0.7, 0.9}};
        }, &window);
        bars->setGeometry(0, 0, 200, 20);
        bars->show();
        QTest::qWait(round % 10 == 0 ? 20 : 0);
        delete bars;
        atDeletion[size_t(round)] = reads[size_t(round)];
    }
    QTest::qWait(100);
    for (int round = 0; round < rounds; ++round)
        EXPECT_LE(reads[size_t(round)] - atDeletion[size_t(round)], 1) << round;
}

// The meter thread sleeps once every bar is empty and has no hold, and a published level
// wakes it; a bar that keeps a hold keeps it awake.
TEST(MeterClock, TheMeterBeatRestsWhileEveryBarIsAtRest) {
    std::atomic<double> level = 0.0, hold = -1.0;
    auto bars = std::make_unique<LayerBarView>(MeterStyle::rtw(), 1, [&] {
        return std::vector<LayerBarView::Pair>{{level.load(), hold.load()}};
    });
    bars->resize(200, 20);
    bars->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bars.get()));
    ASSERT_TRUE(QTest::qWaitFor([] { return MeterClock::meterBeatResting(); }, 5000));

    level = 0.5;
    MeterActivity::levelPublished(0.5f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars->shape(0).lit.width() == 100; }, 5000));
    EXPECT_FALSE(MeterClock::meterBeatResting());

    level = 0;
    hold = 0.5;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars->shape(0).lit.width() == 0; }, 5000));
    EXPECT_FALSE(MeterClock::meterBeatResting()) << "the hold still stands";
    hold = -1;
    ASSERT_TRUE(QTest::qWaitFor([] { return MeterClock::meterBeatResting(); }, 5000));

    // A new provider may show something at once: it wakes the beat too.
    bars->setProvider([] { return std::vector<LayerBarView::Pair>{{0.25, -1}}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars->shape(0).lit.width() == 50; }, 5000));
}

// A level bar's change is drawn whether the main beat runs (its tick takes the bar's
// repaint, so both are drawn in one pass) or not (the bar posts its own).
TEST(MeterClock, ALevelBarIsRedrawnWithTheMainBeatAndWithoutIt) {
    MeterClock& clock = MeterClock::shared();
    std::atomic<double> level = 0.1;
    bool textMoves = true;
    QWidget window;
    window.resize(220, 60);
    auto* bars = new LayerBarView(MeterStyle::rtw(), 1, [&] {
        return std::vector<LayerBarView::Pair>{{level.load(), -1}};
    }, &window);
    bars->setGeometry(0, 0, 200, 20);
    int reads = 0;
    auto* text = countingText(reads, &window);
    text->setGeometry(0, 30, 100, 20);
    text->setMoving([&textMoves] { return textMoves; });
    test::EventWatch counter(*bars);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const bool beating : {true, false}) {
        SCOPED_TRACE(beating);
        textMoves = beating;
        text->refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.mainBeatRunning() == beating; }, 5000));
        EXPECT_EQ(clock.takesBarRepaints(), beating);
        for (const double next : {0.5, 0.8}) {
            const double width = bars->shape(0).lit.width();
            const int before = counter.count;
            level = next;
            MeterActivity::levelPublished(float(next));
            ASSERT_TRUE(QTest::qWaitFor([&] { return bars->shape(0).lit.width() != width; }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return counter.count > before; }, 5000)) << next;
        }
        level = 0.1;
    }
}

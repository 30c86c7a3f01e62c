#include "Core/Clock.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/ProgressBar.h"
#include "Views/Kit/Theme.h"
#include "Views/EventWatch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <map>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// A shown 200-point live fill on a stopped clock, fed by `progress`.
class LiveFillTest : public ::testing::Test {
protected:
    void SetUp() override {
        fill = new LiveFillView(Qt::red, 3, [this] { return progress; }, &panel);
        fill->setGeometry(0, 0, 200, 10);
        panel.resize(200, 10);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    void tick(DeckPlayer::LiveProgress next) {
        progress = next;
        fill->refresh();
    }

    ManualClock clock{QDateTime::fromSecsSinceEpoch(1'700'000'000)};
    DeckPlayer::LiveProgress progress;
    QWidget panel;
    LiveFillView* fill = nullptr;
};

} // namespace

TEST_F(LiveFillTest, RateChangesAboveOnePercentRestartTheAnimation) {
    tick({0.25, 0.01}); // 50 points, 2 points a second
    EXPECT_EQ(fill->animSpeed(), 2);
    EXPECT_EQ(fill->animFrom(), 50);
    EXPECT_EQ(fill->staticWidth(), -1);
    const double started = fill->animStart();

    clock.advance(1);
    EXPECT_DOUBLE_EQ(fill->currentWidth(), 52); // glides at the provider's rate
    tick({0.26, 0.0101}); // +1 %: the running animation stays
    EXPECT_EQ(fill->animStart(), started);
    tick({0.26, 0.01011}); // +1.1 %: a new one from the provider's value
    EXPECT_EQ(fill->animStart(), started + 1);
    EXPECT_DOUBLE_EQ(fill->animSpeed(), 2.022);

    // Judged against the new rate: a drop of 1 % is more than 1 % of it.
    clock.advance(1);
    const double before = fill->animStart();
    tick({0.26 + 2.022 / 200, 0.01011 * 0.99});
    EXPECT_NE(fill->animStart(), before);
}

TEST_F(LiveFillTest, SeeksBeyondOneAndAHalfPointsRestart) {
    tick({0.5, 0.01});
    clock.advance(0.5); // predicted 101 points
    const double started = fill->animStart();
    tick({0.5 + 2.0 / 200, 0.01}); // 102: one point off, absorbed
    EXPECT_EQ(fill->animStart(), started);
    tick({0.5 + 3.0 / 200, 0.01}); // 103: two points off
    EXPECT_EQ(fill->animFrom(), 103);
    EXPECT_EQ(fill->animStart(), started + 0.5);
}

TEST_F(LiveFillTest, PausedFullAndResizedBars) {
    tick({0.4, 0}); // a paused deck: a static bar at its progress
    EXPECT_EQ(fill->animSpeed(), 0);
    EXPECT_EQ(fill->staticWidth(), 80);
    tick({0.4 + 0.2 / 200, 0}); // less than half a point is not written
    EXPECT_EQ(fill->staticWidth(), 80);
    tick({0.4, 0.01}); // resuming starts one animation from the current width
    EXPECT_EQ(fill->animFrom(), 80);
    EXPECT_EQ(fill->staticWidth(), -1);

    tick({0.999, 0.01}); // within half a point of the end: static, no animation
    EXPECT_EQ(fill->animSpeed(), 0);
    EXPECT_DOUBLE_EQ(fill->staticWidth(), 199.8);
    tick({0.5, 0.01});
    tick({1.4, 0.01}); // at the end (and beyond): static and full
    EXPECT_EQ(fill->animSpeed(), 0);
    EXPECT_EQ(fill->staticWidth(), 200);
    EXPECT_EQ(fill->currentWidth(), 200);

    tick({0.5, 0.01});
    clock.advance(1);
    fill->resize(400, 10); // starts over from the provider at the new width
    EXPECT_EQ(fill->animFrom(), 200);
    EXPECT_EQ(fill->animSpeed(), 4);
    EXPECT_EQ(fill->animStart(), Clock::elapsed());

    // Nothing that is not a number reaches the geometry: a progress counts as 0, a rate as
    // standing still.
    tick({std::nan(""), 0.01});
    EXPECT_EQ(fill->animFrom(), 0);
    EXPECT_EQ(fill->animSpeed(), 4);
    tick({0.5, std::nan("")});
    EXPECT_EQ(fill->animSpeed(), 0);
    EXPECT_EQ(fill->staticWidth(), 200);
    tick({0.5, -0.01}); // a negative rate stands still as well
    EXPECT_EQ(fill->animSpeed(), 0);
}

TEST_F(LiveFillTest, RepaintsOnlyWhenTheBarMovedHalfAPixel) {
    test::EventWatch paints(*fill, QEvent::Paint);
    tick({0.5, 0.001}); // 0.2 points a second
    QApplication::processEvents();
    const int first = paints.count;
    EXPECT_GE(first, 1);
    clock.advance(1); // 0.2 points on: below half a device pixel
    fill->refresh();
    QApplication::processEvents();
    EXPECT_EQ(paints.count, first);
    clock.advance(2); // 0.6 points
    fill->refresh();
    QApplication::processEvents();
    EXPECT_EQ(paints.count, first + 1);
    EXPECT_DOUBLE_EQ(fill->drawnWidth(), 100.6);

    // A zero-width bar does nothing; clicks pass through to the panel.
    fill->resize(0, 10);
    tick({0.9, 0});
    EXPECT_DOUBLE_EQ(fill->drawnWidth(), 100.6);
    fill->resize(200, 10);
    EXPECT_EQ(panel.childAt(50, 5), nullptr);
}

// A moving bar repaints only its end; what is on screen after a run of such repaints, growing
// and shrinking, long and shorter than its two corners, is the bar drawn whole.
TEST_F(LiveFillTest, AMoveRepaintsTheBarsEndAndLeavesNothingStale) {
    panel.setAutoFillBackground(true);
    tick({0.5, 0});
    QApplication::processEvents();
    const auto onScreen = [this] { return panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    struct Move {
        double to, repaintFrom, repaintTo; // the points the repaint must cover, at most
    };
    for (const Move& move : {Move{0.505, 95, 103}, Move{0.52, 96, 106}, Move{0.3, 55, 106}, Move{0.02, 0, 63},
                             Move{0.035, 0, 9}}) {
        SCOPED_TRACE(move.to);
        const double before = fill->drawnWidth();
        test::EventWatch paints(*fill);
        tick({move.to, 0});
        QApplication::processEvents();
        ASSERT_NE(fill->drawnWidth(), before);
        ASSERT_GE(paints.count, 1);
        const QRect drawn = paints.painted.boundingRect();
        EXPECT_GE(drawn.left(), move.repaintFrom);
        EXPECT_LE(drawn.right(), move.repaintTo);
        EXPECT_LE(drawn.left(), std::min(before, fill->drawnWidth()) - 3); // the rounded end
        EXPECT_GE(drawn.right(), std::max(before, fill->drawnWidth()));
        EXPECT_EQ(onScreen(), panel.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

namespace {

// Threads of Qt's thread pool in this process, each with the times it was switched to.
// A thread that took work since an earlier look is new there or was switched to again.
std::map<QString, qint64> poolThreads() {
    std::map<QString, qint64> found;
    for (const QFileInfo& task : QDir("/proc/self/task").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(task.filePath() + "/comm");
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Thread (pooled)") continue;
        QFile status(task.filePath() + "/status");
        if (!status.open(QIODevice::ReadOnly)) continue;
        qint64 switches = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches")) switches += line.split(':').value(1).trimmed().toLongLong();
        found[task.fileName()] = switches;
    }
    return found;
}

int poolThreadsThatWorkedSince(const std::map<QString, qint64>& before) {
    int worked = 0;
    for (const auto& [thread, switches] : poolThreads()) {
        const auto earlier = before.find(thread);
        if (earlier == before.end() || earlier->second != switches) ++worked;
    }
    return worked;
}

} // namespace

// A tall see-through fill with square corners (a jingle pad's) is drawn on the painting
// thread alone, and looks as one anti-aliased rectangle would.
TEST(LiveFillView, ATallFillIsDrawnWithoutQtsThreadPool) {
    const QColor see(255, 255, 255, 56);
    double progress = 0;
    QWidget panel;
    panel.setAutoFillBackground(true);
    panel.resize(300, 400);
    auto* fill = new LiveFillView(see, 0, [&] { return DeckPlayer::LiveProgress{progress, 0}; }, &panel);
    fill->setGeometry(0, 0, 300, 400);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();
    const QImage empty = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto idle = poolThreads();
    for (int step = 1; step <= 10; ++step) {
        progress = 0.5 + step * 0.0123;
        fill->refresh();
        QApplication::processEvents();
    }
    EXPECT_EQ(poolThreadsThatWorkedSince(idle), 0);

    QImage expected = empty;
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(see);
        painter.drawRect(QRectF(0, 0, fill->drawnWidth(), 400));
    }
    EXPECT_EQ(panel.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

TEST(LiveTextView, InvalidatesTheLayoutOnlyWhenTheLengthChanges) {
    QString shown = "9:58";
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    auto* text = new LiveTextView(15, QFont::DemiBold, Qt::white, Qt::AlignRight, [&] { return shown; });
    row->addWidget(text);
    row->addStretch();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QApplication::processEvents();
    EXPECT_EQ(text->text(), "9:58");
    EXPECT_EQ(text->font().pixelSize(), 15);
    EXPECT_EQ(text->font().weight(), QFont::DemiBold);
    // A time that counts keeps its width: every digit has the same advance in the chosen
    // font (whether the font database calls the font fixed pitch or not).
    const QFontMetrics metrics(text->font());
    for (char digit = '1'; digit <= '9'; ++digit)
        EXPECT_EQ(metrics.horizontalAdvance(QChar(digit)), metrics.horizontalAdvance(QChar('0'))) << digit;
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.childAt(text->geometry().center()), nullptr); // clicks pass through
    const int fourWide = text->width();

    test::EventWatch layouts(panel, QEvent::LayoutRequest);
    test::EventWatch paints(*text, QEvent::Paint);
    shown = "9:59";
    text->refresh();
    QApplication::processEvents();
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(text->text(), "9:59");
    EXPECT_EQ(text->width(), fourWide);

    shown = "10:00";
    text->refresh();
    QApplication::processEvents();
    EXPECT_EQ(layouts.count, 1);
    EXPECT_GT(text->width(), fourWide);

    const int painted = paints.count;
    text->refresh(); // the same text does not touch the label
    QApplication::processEvents();
    EXPECT_EQ(paints.count, painted);
    EXPECT_EQ(layouts.count, 1);

    text->setProvider([] { return QStringLiteral("1:00"); }, Qt::yellow);
    EXPECT_EQ(text->text(), "1:00");
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::yellow));
}

TEST(ProgressBar, FillIsALiveFillOfTheTint) {
    ProgressBar bar;
    bar.resize(200, 8);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.setTint(Theme::playerB());
    EXPECT_EQ(bar.fill().color(), Theme::playerB());
    bar.setProgress(0.25);
    EXPECT_EQ(bar.fill().staticWidth(), 50);
    bar.setLive([] { return ProgressBar::Live{0.5, 0.1}; });
    EXPECT_EQ(bar.fill().animFrom(), 100);
    EXPECT_EQ(bar.fill().animSpeed(), 20);
    bar.setProgress(0.75); // the live provider wins
    EXPECT_EQ(bar.fill().animFrom(), 100);
    bar.setLive({});
    EXPECT_EQ(bar.fill().staticWidth(), 150);
}

/*
 * Checks the level bars from number to pixel: the scale that turns decibels into a fraction, the
 * reference setting that moves the red zone, the preset styles, and the view that draws them. The
 * view gets its values from a provider function, quantises them and repaints when the result
 * differs from the last. A small helper feeds it one set of pairs at a time; its geometry, last
 * values, paint count and pixels are then compared with figures worked out from the view's size.
 */
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/LayerMeters.h"
#include "Views/EventWatch.h"
#include "Views/Kit/MeterView.h"

#include <QApplication>
#include <QTest>
#include <atomic>
#include <cmath>
#include <mutex>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// A shown level-bar view whose provider the test sets pair by pair.
// The meter beat reads the provider on its own thread meanwhile.
struct Bars {
    // The provider returns a copy made under the lock, so a reader on another thread never sees
    // the vector while it is being replaced.
    Bars(MeterStyle style, int count, QSize size)
        : view(std::move(style), count, [this] {
              std::lock_guard lock(guard);
              return pairs;
          }) {
        view.resize(size);
        view.show();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Settles the first drawing with no pairs at all, so that a paint count started after
        // construction begins with the first tick.
        view.refresh();
        QApplication::processEvents();
    }
    // The inner block gives the mutex back before the refresh. The refresh leads to the provider,
    // which takes the same mutex, so keeping it here would block that read.
    void tick(std::vector<LayerBarView::Pair> next) {
        {
            std::lock_guard lock(guard);
            pairs = std::move(next);
        }
        view.refresh();
        QApplication::processEvents();
    }
    // The mutex and the pairs stand before the view because members are built in this order and
    // destroyed in the reverse one. The provider thus finds both alive for as long as the view
    // exists.
    std::mutex guard;
    std::vector<LayerBarView::Pair> pairs;
    LayerBarView view;
};

} // namespace

TEST(MeterScale, RtwFractionIsPiecewiseLinear) {
    struct Case {
        double db;
        double fraction;
    };
    for (const Case c : {Case{-70, 0}, Case{-60, 0}, Case{-50, 0.06}, Case{-40, 0.12}, Case{-30, 0.26},
                         Case{-20, 0.40}, Case{-10, 0.7}, Case{-3, 0.91}, Case{0, 1}, Case{3, 1},
                         Case{std::nan(""), 0}, Case{-INFINITY, 0}, Case{INFINITY, 1}})
        EXPECT_NEAR(MeterScale::rtwFraction(c.db), c.fraction, 1e-12) << c.db;
}

TEST(MeterReference, ReadsTheSettingAndMovesTheRedZone) {
    EXPECT_EQ(MeterReference::dBFS(), 0);
    ASSERT_EQ(MeterStyle::rtw().zones.size(), 2u);
    EXPECT_NEAR(MeterStyle::rtw().zones[1].from, 0.91, 1e-12);

    Settings::setNumber("pgm.refDBFS", -18);
    EXPECT_EQ(MeterReference::dBFS(), -18);
    // The red zone now starts nine above the reference, at -9: 0.40 + 11 * 0.03 = 0.73. With
    // reference 0 it starts at -3, which is 0.91. The style is asked for again each time, since
    // the border is worked out when rtw() is called.
    EXPECT_NEAR(MeterStyle::rtw().zones[1].from, 0.73, 1e-12);
    Settings::setText("pgm.refDBFS", "laag"); // not a number: the digital scale
    EXPECT_EQ(MeterReference::dBFS(), 0);
    EXPECT_NEAR(MeterStyle::rtw().zones[1].from, 0.91, 1e-12);
}

TEST(MeterReference, PresetsInTheirOrderWithTypographicMinus) {
    // The names are translated, so the language is fixed before they are read.
    AppLanguage::shared().set("nl");
    const auto& presets = MeterReference::presets();
    ASSERT_EQ(presets.size(), 4u);
    EXPECT_EQ(presets[0].dBFS, 0);
    EXPECT_EQ(presets[0].name, QString::fromUtf8("0 dBFS · digitale schaal (standaard)"));
    EXPECT_EQ(presets[1].dBFS, -9);
    EXPECT_EQ(presets[1].name, QString::fromUtf8("−9 dBFS · DIN-PPM, volle uitsturing (+6 dBu bij EBU R68)"));
    EXPECT_EQ(presets[2].dBFS, -18);
    EXPECT_EQ(presets[2].name, QString::fromUtf8("−18 dBFS · EBU R68, 0 dBu"));
    EXPECT_EQ(presets[3].dBFS, -20);
    EXPECT_EQ(presets[3].name, QString::fromUtf8("−20 dBFS · SMPTE, +4 dBu"));
    // The minus sign and the middle dot look much like other characters in an editor, so their
    // code points are checked apart from the strings. In the second name they stand at index 0 and
    // 8.
    EXPECT_EQ(presets[1].name.at(0), QChar(0x2212));
    EXPECT_EQ(presets[1].name.at(8), QChar(0x00B7));
}

TEST(MeterStyle, ThePresetsWhole) {
    const MeterStyle& bus = MeterStyle::bus();
    EXPECT_FALSE(bus.horizontal);
    EXPECT_EQ(bus.segment, 0);
    EXPECT_EQ(bus.gap, 2);
    EXPECT_FALSE(bus.showHold);
    ASSERT_EQ(bus.zones.size(), 3u);
    const QColor unlit = QColor::fromRgbF(0, 0, 0, 0.5f);
    const std::vector<std::pair<double, QColor>> busZones{
        {0, QColor(52, 199, 89)}, {0.75, QColor(255, 204, 0)}, {0.9, QColor(255, 59, 48)}};
    // The three zones differ in their lit colour alone; unlit they share one half-transparent
    // black.
    for (size_t i = 0; i < busZones.size(); ++i) {
        EXPECT_EQ(bus.zones[i].from, busZones[i].first);
        EXPECT_EQ(bus.zones[i].on, busZones[i].second);
        EXPECT_EQ(bus.zones[i].off, unlit);
    }

    const MeterStyle rtw = MeterStyle::rtw();
    EXPECT_TRUE(rtw.horizontal);
    EXPECT_EQ(rtw.segment, 4);
    EXPECT_EQ(rtw.gap, 3);
    EXPECT_TRUE(rtw.showHold);
    EXPECT_EQ(rtw.zones[0].from, 0);
    EXPECT_EQ(rtw.zones[0].on, RTW::amber());
    EXPECT_EQ(rtw.zones[0].off, RTW::amberDim());
    EXPECT_EQ(rtw.zones[1].on, RTW::red());
    EXPECT_EQ(rtw.zones[1].off, RTW::redDim());
    EXPECT_EQ(RTW::amber(), QColor::fromRgbF(1, 0.62f, 0.1f));
    EXPECT_EQ(RTW::amberDim(), QColor::fromRgbF(0.3f, 0.18f, 0.03f));
    EXPECT_EQ(RTW::red(), QColor::fromRgbF(1, 0.18f, 0.12f));
    EXPECT_EQ(RTW::redDim(), QColor::fromRgbF(0.3f, 0.06f, 0.04f));

    // The loudness borders lie at the target plus 1 and plus 4, read at each use.
    MeterStyle loudness = MeterStyle::loudness();
    EXPECT_TRUE(loudness.horizontal);
    EXPECT_EQ(loudness.segment, 4);
    EXPECT_EQ(loudness.gap, 0);
    EXPECT_FALSE(loudness.showHold);
    ASSERT_EQ(loudness.zones.size(), 3u);
    EXPECT_EQ(loudness.zones[0].on, QColor::fromRgbF(0.25f, 0.8f, 0.55f));
    EXPECT_EQ(loudness.zones[0].off, QColor::fromRgbF(0.05f, 0.18f, 0.12f));
    // Without a lufsTarget set, the borders lie at -9 and -6, which places the target at -10. With
    // -23 below they move to -22 and -19.
    EXPECT_NEAR(loudness.zones[1].from, MeterScale::rtwFraction(-9), 1e-12);
    EXPECT_EQ(loudness.zones[1].on, RTW::amber());
    EXPECT_NEAR(loudness.zones[2].from, MeterScale::rtwFraction(-6), 1e-12);
    EXPECT_EQ(loudness.zones[2].off, RTW::redDim());
    Settings::setNumber("lufsTarget", -23);
    // Fetched again, because the style taken earlier keeps the borders of the old target.
    loudness = MeterStyle::loudness();
    EXPECT_NEAR(loudness.zones[1].from, MeterScale::rtwFraction(-22), 1e-12);
    EXPECT_NEAR(loudness.zones[2].from, MeterScale::rtwFraction(-19), 1e-12);

    // The zone at a fraction: the last that begins at or before it, else the first.
    EXPECT_EQ(&bus.zone(0.8), &bus.zones[1]);
    EXPECT_EQ(&bus.zone(0.9), &bus.zones[2]);
    EXPECT_EQ(&bus.zone(-1), &bus.zones[0]);
    EXPECT_EQ(&bus.zone(std::nan("")), &bus.zones[0]);
}

TEST(LayerBarView, HoldSnapsToTheCellGrid) {
    Bars bars(MeterStyle::rtw(), 2, {300, 23}); // two bars of 10 points with a 3-point gap
    bars.tick({{0.25, 0.5}, {1.3, -1}});
    const auto top = bars.view.shape(0);
    EXPECT_EQ(top.bar, QRectF(0, 0, 300, 10));
    EXPECT_EQ(top.lit, QRectF(0, 0, 75, 10));
    ASSERT_TRUE(top.holdShown);
    EXPECT_EQ(top.hold, QRectF(148, 0, 3, 10)); // 150 snaps to 152; the marker covers 148 to 151
    EXPECT_EQ(top.holdColor, RTW::amber());
    const auto bottom = bars.view.shape(1);
    EXPECT_EQ(bottom.lit, QRectF(0, 13, 300, 10)); // 1.3 is drawn as 1
    EXPECT_FALSE(bottom.holdShown);

    // In the red zone the marker takes red; a hold below one cell or not a number hides it.
    bars.tick({{0, 0.99}, {0, 1.0 / 300}});
    EXPECT_EQ(bars.view.shape(0).lit.width(), 0);
    EXPECT_EQ(bars.view.shape(0).holdColor, RTW::red());
    EXPECT_FALSE(bars.view.shape(1).holdShown);
    // Level and hold are judged apart: the second pair has a level that is not finite and draws
    // nothing, yet its hold at 0.5 still shows. Infinity is not treated like 1.3 above, which
    // fills the bar.
    bars.tick({{std::nan(""), std::nan("")}, {INFINITY, 0.5}});
    EXPECT_EQ(bars.view.shape(0).lit.width(), 0);
    EXPECT_FALSE(bars.view.shape(0).holdShown);
    EXPECT_EQ(bars.view.shape(1).lit.width(), 0);
    EXPECT_TRUE(bars.view.shape(1).holdShown);

    // What is drawn: lit cells, the gaps between them, unlit cells, the red zone's unlit cells.
    bars.tick({{0.5, -1}, {0, -1}});
    const QImage drawn = bars.view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(9, 5).rgb(), RTW::amber().rgb());
    EXPECT_NE(drawn.pixelColor(11, 5).rgb(), RTW::amber().rgb()); // the 1-point gap after the third cell
    // Cells start at multiples of 4 and are 3 points wide, so x 201 and x 290 fall inside the
    // cells from 200 and from 288, not in a gap.
    EXPECT_EQ(drawn.pixelColor(201, 5).rgb(), RTW::amberDim().rgb());
    EXPECT_EQ(drawn.pixelColor(290, 5).rgb(), RTW::redDim().rgb());
}

TEST(LayerBarView, DrawsOnlyWhenTheQuantisedValuesChange) {
    Bars bars(MeterStyle::bus(), 2, {14, 100});
    test::EventWatch paints(bars.view);
    bars.tick({{0.5, -1}, {0.25, -1}});
    EXPECT_EQ(paints.count, 1);
    bars.tick({{0.5, -1}, {0.25, -1}});
    // On a height of 100, the level 0.501 is 50.1 points and 0.2501 is 25.01, which come down to
    // the 50 and 25 already drawn. Without that rounding, noise in the signal would cause a
    // repaint on each beat.
    bars.tick({{0.501, -1}, {0.2501, -1}}); // the same half points
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(bars.view.lastValues(), (std::vector<LayerBarView::Pair>{{50, -1}, {25, -1}}));

    // Vertical bars fill from the bottom; one pair for two bars moves only the first.
    EXPECT_EQ(bars.view.shape(0).lit, QRectF(0, 50, 6, 50));
    EXPECT_EQ(bars.view.shape(1).lit, QRectF(8, 75, 6, 25));
    bars.tick({{1, -1}});
    EXPECT_EQ(paints.count, 2);
    EXPECT_EQ(bars.view.shape(0).lit, QRectF(0, 0, 6, 100));
    EXPECT_EQ(bars.view.shape(1).lit, QRectF(8, 75, 6, 25));
    bars.tick({{1, -1}, {0, -1}, {1, -1}}); // extra pairs are ignored
    EXPECT_EQ(bars.view.shape(1).lit.height(), 0);

    const QImage drawn = bars.view.grab().toImage();
    // The first bar is full, so each zone keeps its own colour: y 98 is at 0.02 of the height, y 5
    // at 0.95 and y 20 at 0.8. The bar does not change colour as a whole.
    EXPECT_EQ(drawn.pixelColor(3, 98).rgb(), QColor(52, 199, 89).rgb());
    EXPECT_EQ(drawn.pixelColor(3, 5).rgb(), QColor(255, 59, 48).rgb());
    EXPECT_EQ(drawn.pixelColor(3, 20).rgb(), QColor(255, 204, 0).rgb());
}

TEST(LayerBarView, UnbuiltAndEmptyViewsIgnoreRefreshes) {
    // Atomic, because the provider may be called from the thread of the meter beat while the test
    // reads the count.
    std::atomic<int> calls = 0;
    QWidget panel;
    panel.resize(100, 100);
    auto* unbuilt = new LayerBarView(MeterStyle::bus(), 2, [&] {
        ++calls;
        return std::vector<LayerBarView::Pair>{{1, 1}};
    }, &panel);
    // Neither shown nor given a size by the test yet, so there is nothing to draw and the provider
    // must not be asked.
    unbuilt->refresh();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(unbuilt->isBuilt());
    unbuilt->setGeometry(0, 0, 0, 50); // a zero width never builds
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    unbuilt->refresh();
    EXPECT_EQ(calls, 0);
    unbuilt->setGeometry(0, 0, 14, 50); // the build draws the current values at once
    EXPECT_TRUE(unbuilt->isBuilt());
    // One pair for two bars gives one entry. Its level and hold of 1 are both kept in points, 50
    // for a view 50 high.
    EXPECT_EQ(unbuilt->lastValues(), (std::vector<LayerBarView::Pair>{{50, 50}}));

    // A negative count becomes 0 bars. The provider is an empty function, and calling one throws,
    // so refresh() has to pass it by. Painting, and asking for a bar that is not there, must work
    // as well and give an empty shape.
    LayerBarView none(MeterStyle::rtw(), -3, {});
    EXPECT_EQ(none.barCount(), 0);
    none.resize(100, 10);
    none.show();
    none.refresh();
    none.grab();
    EXPECT_EQ(none.shape(0).lit, QRectF());
}

TEST(LayerBarView, ClicksReachTheViewBeneath) {
    QWidget panel;
    panel.resize(100, 100);
    auto* bars = new LayerBarView(MeterStyle::bus(), 2, {}, &panel);
    bars->setGeometry(0, 0, 100, 100);
    panel.show();
    // childAt() skips widgets that are transparent for the mouse. The bars cover the whole panel,
    // so finding no child at its middle means that a click goes to the panel itself.
    EXPECT_EQ(panel.childAt(50, 50), nullptr);
}

// The meter takes the bus preset: vertical, three zones and two bars side by side, which are 6
// points wide each in its fixed width of 14.
TEST(MeterView, ShowsItsBusTableEntryAsTwoBusBars) {
    MeterView meter(BusID::cart3);
    EXPECT_EQ(meter.barCount(), 2);
    EXPECT_EQ(meter.style().zones.size(), 3u);
    EXPECT_FALSE(meter.style().horizontal);
}

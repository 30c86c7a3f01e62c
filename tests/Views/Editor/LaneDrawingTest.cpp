// The waveform column rule, the overlap band and the drawn lane's picture cache.
#include "Views/Editor/LaneWaveform.h"
#include "Views/Editor/OverlapShading.h"

#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <numbers>

using namespace vorn;

namespace {

constexpr double W = 1000, H = 218; // 1 point = 0.1 s; waveform area 200 high
constexpr double amplitude = (100 - 3) * 0.75;
constexpr double mid = 18 + 100;

// Duration 200 s of peaks at `peak`; cue-in 10, end 180, 100 s across the lane.
LaneWaveform::Value lane(float peak = 1.0f) {
    LaneWaveform::Value value;
    WaveformData wave;
    wave.id = QUuid::createUuid();
    wave.peaks = QList<float>(20000, peak);
    wave.duration = 200;
    value.wave = wave;
    value.color = Qt::cyan;
    value.visible = 100;
    value.cueIn = 10;
    value.laneStart = 10; // the timeline counts file seconds
    value.end = 180;
    return value;
}

// The bar of column c in a set, as a fraction of a full-scale bar; nothing without one.
std::optional<double> barAt(const QList<QRectF>& bars, double column) {
    for (const QRectF& bar : bars)
        if (bar.x() == column) return (mid - bar.y()) / amplitude;
    return std::nullopt;
}

TEST(LaneWaveformTest, FadeInGainFollowsTheShape) {
    for (const auto& [shape, expected] : {std::pair{FadeShape::linear, 0.25},
                                          std::pair{FadeShape::sCurve, 0.5 - 0.5 * std::cos(std::numbers::pi / 4)},
                                          std::pair{FadeShape::equalPower, std::sin(std::numbers::pi / 8)}}) {
        LaneWaveform::Value value = lane();
        value.fadeIn = 4;
        value.shape = shape;
        const auto drawing = LaneWaveform::draw(value, W, H);
        EXPECT_NEAR(*barAt(drawing.main, 110), expected, 1e-9) << toString(shape).toStdString(); // cue-in + 1 s
        EXPECT_NEAR(*barAt(drawing.main, 150), 1.0, 1e-9);                                    // after the fade
        EXPECT_EQ(drawing.fadeInCurve.size(), 41);
        EXPECT_TRUE(drawing.fadeOutCurve.isEmpty());
    }
}

TEST(LaneWaveformTest, GainAndFadeOutScaleTheBars) {
    LaneWaveform::Value value = lane(0.25f);
    value.gainDB = 12; // draws as a factor of 2
    EXPECT_NEAR(*barAt(LaneWaveform::draw(value, W, H).main, 500), 0.5, 1e-6);
    value.gainDB = -20;
    EXPECT_NEAR(*barAt(LaneWaveform::draw(value, W, H).main, 500), 0.025, 1e-6);
    value = lane(1.0f);
    value.gainDB = 12; // never past a full bar
    EXPECT_NEAR(*barAt(LaneWaveform::draw(value, W, H).main, 500), 1.0, 1e-9);

    value = lane();
    value.viewStart = 100;
    value.fadeOut = 170; // linear over 10 s: halfway at 175 (column 750)
    value.shape = FadeShape::linear;
    const auto drawing = LaneWaveform::draw(value, W, H);
    EXPECT_NEAR(*barAt(drawing.main, 750), 0.5, 1e-9);
    EXPECT_EQ(drawing.fadeOutCurve.size(), 41);
    EXPECT_DOUBLE_EQ(drawing.fadeOutCurve.first().y(), 20);
    EXPECT_DOUBLE_EQ(drawing.fadeOutCurve.last().y(), H - 2);
    value.fadeOut = 180; // at the end: no fade-out
    EXPECT_TRUE(LaneWaveform::draw(value, W, H).fadeOutCurve.isEmpty());
}

TEST(LaneWaveformTest, ColumnsInsideOutsideAndIntro) {
    LaneWaveform::Value value = lane();
    value.cueIn = value.laneStart = 10.05; // column 100 covers 10.0 … 10.1: it straddles cue-in
    auto drawing = LaneWaveform::draw(value, W, H);
    EXPECT_TRUE(barAt(drawing.outside, 100));
    EXPECT_FALSE(barAt(drawing.main, 100));
    EXPECT_TRUE(barAt(drawing.main, 101));
    EXPECT_TRUE(drawing.intro.isEmpty()); // no intro
    EXPECT_NEAR(*barAt(drawing.outside, 50), 1.0, 1e-9);

    value = lane();
    value.intro = 30;
    drawing = LaneWaveform::draw(value, W, H);
    EXPECT_TRUE(barAt(drawing.intro, 299));
    EXPECT_TRUE(barAt(drawing.main, 300));
    value.intro = 500; // past the end: every inside column
    EXPECT_TRUE(LaneWaveform::draw(value, W, H).main.isEmpty());
    value.intro = 5; // before cue-in: none
    EXPECT_TRUE(LaneWaveform::draw(value, W, H).intro.isEmpty());

    // Far from both cue edges, outside columns are left out unless the whole file is asked.
    value = lane();
    value.cueIn = value.laneStart = 100;
    value.end = 120;
    value.visible = 200; // cue-in at column 1000, the end at 1200
    EXPECT_FALSE(barAt(LaneWaveform::draw(value, 2000, H).outside, 550));
    EXPECT_TRUE(barAt(LaneWaveform::draw(value, 2000, H).outside, 650));
    EXPECT_TRUE(barAt(LaneWaveform::draw(value, 2000, H).outside, 1550));
    EXPECT_FALSE(barAt(LaneWaveform::draw(value, 2000, H).outside, 1650));
    value.showFullFile = true;
    EXPECT_TRUE(barAt(LaneWaveform::draw(value, 2000, H).outside, 550));
}

TEST(LaneWaveformTest, EdgesOfTheFileAndBrokenInput) {
    LaneWaveform::Value value = lane();
    value.viewStart = -10; // columns before file time 0 and past the waveform's end draw nothing
    value.visible = 300;
    auto drawing = LaneWaveform::draw(value, W, H);
    EXPECT_FALSE(barAt(drawing.outside, 0));
    EXPECT_TRUE(barAt(drawing.outside, 40));
    EXPECT_FALSE(barAt(drawing.outside, 900)); // 260 s into a 200 s file

    value = lane();
    value.wave->peaks.clear(); // only 1-point bars
    drawing = LaneWaveform::draw(value, W, H);
    ASSERT_FALSE(drawing.main.isEmpty());
    for (const QRectF& bar : drawing.main) EXPECT_EQ(bar.height(), 1);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& broken : std::vector<std::function<void(LaneWaveform::Value&)>>{
             [](LaneWaveform::Value& v) { v.visible = 0; }, [nan](LaneWaveform::Value& v) { v.visible = nan; },
             [](LaneWaveform::Value& v) { v.rate = 0; }, [nan](LaneWaveform::Value& v) { v.cueIn = nan; },
             [nan](LaneWaveform::Value& v) { v.wave->duration = nan; }}) {
        LaneWaveform::Value v = lane();
        broken(v);
        const auto nothing = LaneWaveform::draw(v, W, H);
        for (const QList<QRectF>* set : {&nothing.outside, &nothing.main, &nothing.intro})
            for (const QRectF& bar : *set) EXPECT_TRUE(std::isfinite(bar.y()) && std::isfinite(bar.height()));
    }
    EXPECT_TRUE(LaneWaveform::draw(lane(), 0, H).main.isEmpty());
    EXPECT_TRUE(LaneWaveform::draw(lane(), -5, H).main.isEmpty());
}

TEST(LaneWaveformTest, RepaintsOverTheLaneReuseThePicture) {
    LaneWaveform layer;
    layer.resize(1000, 218);
    const LaneWaveform::Value value = lane();
    layer.setValue(value);
    layer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layer));
    layer.repaint();
    const int drawn = layer.renders();
    EXPECT_GE(drawn, 1);
    layer.repaint();
    layer.repaint(QRect(400, 0, 3, 218)); // a playhead's strip
    EXPECT_EQ(layer.renders(), drawn);
    layer.setValue(value); // an equal value: nothing new
    layer.repaint();
    EXPECT_EQ(layer.renders(), drawn);
    LaneWaveform::Value moved = value;
    moved.cueIn = 12;
    layer.setValue(moved);
    layer.repaint();
    EXPECT_EQ(layer.renders(), drawn + 1);
}

TEST(OverlapShadingTest, BandAndLabel) {
    EXPECT_EQ(OverlapShading::label("crossfade", 2.004), "↔ crossfade 2,00 s");
    EXPECT_EQ(OverlapShading::label("gat", 3.5), "↔ gat 3,50 s");
    OverlapShading::Value value{100, 0.0004, false, 90, 30, "crossfade", Qt::green};
    EXPECT_FALSE(OverlapShading::layout(value, 1200, 370).drawn);
    value.overlap = 0.0006;
    auto placed = OverlapShading::layout(value, 1200, 370);
    ASSERT_TRUE(placed.drawn);
    EXPECT_EQ(placed.band, QRectF(400, 22, 1, 348));
    EXPECT_EQ(placed.labelAt, QPointF(400, 350)); // a narrow band: the label at its left edge
    value.overlap = 10; // 400 points wide
    placed = OverlapShading::layout(value, 1200, 370);
    EXPECT_EQ(placed.labelAt, QPointF(540, 350));
    value.visible = 0;
    EXPECT_FALSE(OverlapShading::layout(value, 1200, 370).drawn);
}

} // namespace

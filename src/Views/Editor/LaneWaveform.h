#pragma once

#include "Audio/Analysis/WaveformData.h"
#include "Core/FadeShape.h"

#include <QColor>
#include <QList>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace vorn {

// One item's waveform in its lane: the cue range tinted, one bar per pixel column scaled
// by the item's gain and fades, the intro in the guide colour, the file outside the cue
// range dimmed, dashed guides and the fade curves. Drawn again only when its value or
// size changes; repaints over it (a playhead, a cursor) reuse the drawn picture.
class LaneWaveform : public QWidget {
    Q_OBJECT
public:
    struct Value {
        std::optional<WaveformData> wave;
        QColor color;
        double viewStart = 0;
        double visible = 1;
        double laneStart = 0;
        double rate = 1;
        double cueIn = 0;
        double end = 0;
        double fadeIn = 0;
        std::optional<double> fadeOut;
        double gainDB = 0;
        FadeShape shape = FadeShape::sCurve;
        bool showFullFile = false;
        std::optional<double> intro;
        bool operator==(const Value&) const = default;
    };

    // What the column rule gives for a lane of W × H points.
    struct Drawing {
        QList<QRectF> outside;
        QList<QRectF> main;
        QList<QRectF> intro;
        QPolygonF fadeInCurve;
        QPolygonF fadeOutCurve;
        QRectF tint;
        QLineF guides[2];
        bool hasGuides = false;
    };
    static Drawing draw(const Value& value, double width, double height);

    explicit LaneWaveform(QWidget* parent = nullptr);
    void setValue(const Value& value);
    const Value& value() const { return shown; }
    int renders() const { return renderCount; } // how often the picture was drawn anew

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void drawPicture();

    Value shown;
    QImage picture; // kept between drawings of one size
    QSize pictureSize;
    double pictureRatio = 0;
    bool stale = true;
    int renderCount = 0;
};

} // namespace vorn

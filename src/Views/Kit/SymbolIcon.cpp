/*
 * Turns a symbol name and a colour into an icon. The table gives each name a theme icon name and a
 * drawing function; icon() takes the theme's icon if there is one, then an icon drawn earlier, and
 * otherwise draws the symbol in four sizes and keeps the result. The drawing functions get a
 * painter with a round pen in the wanted colour and no brush, and place their points as fractions
 * of the given square, so one function serves every size. Two caches, one for theme lookups and
 * one for drawn icons, live for the whole run.
 */
#include "Views/Kit/SymbolIcon.h"

#include <QCache>
#include <QHash>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vorn {

namespace {

// A symbol's two sources: the icon theme is asked for themeName first, and draw is called only if
// that finds nothing. draw is a plain function pointer, so a lambda in the table fits only without
// captures.
struct Symbol {
    const char* themeName;
    void (*draw)(QPainter&, const QRectF&);
};

void drawBook(QPainter& painter, const QRectF& r) {
    // Two open pages with a spine.
    QPainterPath path;
    // The outline runs from the top of the spine over the left page and back over the right one.
    // The halves mirror each other around mid: 0.08 from the left edge answers 0.08 from the
    // right.
    const double mid = r.center().x();
    path.moveTo(mid, r.top() + r.height() * 0.22);
    path.cubicTo(mid - r.width() * 0.18, r.top() + r.height() * 0.12, mid - r.width() * 0.32, r.top() + r.height() * 0.14,
                 r.left() + r.width() * 0.08, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.08, r.bottom() - r.height() * 0.12);
    path.cubicTo(mid - r.width() * 0.32, r.bottom() - r.height() * 0.2, mid - r.width() * 0.18, r.bottom() - r.height() * 0.2,
                 mid, r.bottom() - r.height() * 0.1);
    path.cubicTo(mid + r.width() * 0.18, r.bottom() - r.height() * 0.2, mid + r.width() * 0.32, r.bottom() - r.height() * 0.2,
                 r.right() - r.width() * 0.08, r.bottom() - r.height() * 0.12);
    path.lineTo(r.right() - r.width() * 0.08, r.top() + r.height() * 0.2);
    path.cubicTo(mid + r.width() * 0.32, r.top() + r.height() * 0.14, mid + r.width() * 0.18, r.top() + r.height() * 0.12,
                 mid, r.top() + r.height() * 0.22);
    // The outline has come back to the top of the spine, so a single line down parts the pages.
    path.lineTo(mid, r.bottom() - r.height() * 0.1);
    painter.drawPath(path);
}

void drawChevronDown(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.38);
    path.lineTo(r.center().x(), r.top() + r.height() * 0.64);
    path.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.38);
    painter.drawPath(path);
}

// The corners go top left, top right, bottom left, bottom right, so the two long sides cross in
// the centre and make two triangles out of one closed path.
void drawHourglass(QPainter& painter, const QRectF& r) {
    const double left = r.left() + r.width() * 0.28, right = r.right() - r.width() * 0.28;
    const double top = r.top() + r.height() * 0.16, bottom = r.bottom() - r.height() * 0.16;
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right, top);
    path.lineTo(left, bottom);
    path.lineTo(right, bottom);
    path.closeSubpath();
    painter.drawPath(path);
}

void drawSpeakerWaves(QPainter& painter, const QRectF& r) {
    QPainterPath speaker;
    const double mid = r.center().y();
    speaker.moveTo(r.left() + r.width() * 0.12, mid - r.height() * 0.12);
    speaker.lineTo(r.left() + r.width() * 0.28, mid - r.height() * 0.12);
    speaker.lineTo(r.left() + r.width() * 0.46, mid - r.height() * 0.3);
    speaker.lineTo(r.left() + r.width() * 0.46, mid + r.height() * 0.3);
    speaker.lineTo(r.left() + r.width() * 0.28, mid + r.height() * 0.12);
    speaker.lineTo(r.left() + r.width() * 0.12, mid + r.height() * 0.12);
    speaker.closeSubpath();
    // The speaker is filled and the brush is taken away again: with a brush, drawPath() would also
    // fill the area between each arc and its chord.
    painter.setBrush(painter.pen().color());
    painter.drawPath(speaker);
    painter.setBrush(Qt::NoBrush);
    // Both waves are arcs of ellipses around the speaker's right edge at 0.46. With 0.38 the outer
    // one reaches 0.84 of the width.
    for (const double size : {0.22, 0.38}) {
        const QRectF wave(r.left() + r.width() * 0.46 - r.width() * size, mid - r.height() * size,
                          2 * r.width() * size, 2 * r.height() * size);
        QPainterPath arc;
        // Moves to the arc's start first, as arcTo() would otherwise join it to the path's origin
        // with a line. Path angles are in degrees, unlike the sixteenths of drawArc(): from 45
        // below to 45 above the right-hand direction.
        arc.arcMoveTo(wave, -45);
        arc.arcTo(wave, -45, 90);
        painter.drawPath(arc);
    }
}

// drawChevronDown() mirrored top to bottom: its heights 0.38 and 0.64 become 0.62 and 0.36.
void drawChevronUp(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.62);
    path.lineTo(r.center().x(), r.top() + r.height() * 0.36);
    path.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.62);
    painter.drawPath(path);
}

void drawPlus(QPainter& painter, const QRectF& r) {
    const QPointF c = r.center();
    // Both strokes take their length from the width, so they are equal; in a 48 square each arm is
    // 14.4 long.
    const double arm = r.width() * 0.3;
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

void drawArrowClockwise(QPainter& painter, const QRectF& r) {
    // Most of a circle, with the arrow head at its open end.
    const QRectF ring = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, and a negative
    // sweep runs clockwise. From 100 degrees, just left of the top, 300 degrees clockwise end at
    // 160, which leaves a gap of 60 at the upper left.
    painter.drawArc(ring, 100 * 16, -300 * 16);
    const QPointF tip(ring.center().x() + ring.width() * 0.08, ring.top());
    QPainterPath head;
    head.moveTo(tip.x() - r.width() * 0.12, tip.y() - r.height() * 0.12);
    head.lineTo(tip);
    head.lineTo(tip.x() - r.width() * 0.12, tip.y() + r.height() * 0.12);
    painter.drawPath(head);
}

void drawTrash(QPainter& painter, const QRectF& r) {
    const double w = r.width(), h = r.height();
    painter.drawLine(QPointF(r.left() + w * 0.2, r.top() + h * 0.28), QPointF(r.right() - w * 0.2, r.top() + h * 0.28));
    painter.drawLine(QPointF(r.left() + w * 0.4, r.top() + h * 0.18), QPointF(r.right() - w * 0.4, r.top() + h * 0.18));
    QPainterPath can;
    can.moveTo(r.left() + w * 0.28, r.top() + h * 0.34);
    can.lineTo(r.left() + w * 0.33, r.bottom() - h * 0.16);
    can.lineTo(r.right() - w * 0.33, r.bottom() - h * 0.16);
    can.lineTo(r.right() - w * 0.28, r.top() + h * 0.34);
    painter.drawPath(can);
}

void drawPuzzlePiece(QPainter& painter, const QRectF& r) {
    // A square piece with a knob on top and one on the right.
    const double w = r.width(), h = r.height();
    // The body spans 0.16 to 0.7 across and 0.3 to 0.84 down. That leaves room for the knobs,
    // whose centres lie 0.08 outside it with a radius of 0.1, so each overlaps the edge by 0.02.
    const QRectF body(r.left() + w * 0.16, r.top() + h * 0.3, w * 0.54, h * 0.54);
    painter.drawRect(body);
    painter.drawEllipse(QPointF(body.center().x(), body.top() - h * 0.08), w * 0.1, h * 0.1);
    painter.drawEllipse(QPointF(body.right() + w * 0.08, body.center().y()), w * 0.1, h * 0.1);
}

// Filled shapes take the pen's colour as their brush.
void fillWith(QPainter& painter, const QPainterPath& path) {
    // The pen stays on, so a filled shape also gets its outline and grows by half the pen's width:
    // 2 pixels at size 48, where the pen is 4. Restoring takes the brush away again, so strokes
    // and arcs drawn afterwards stay hollow.
    painter.save();
    painter.setBrush(painter.pen().color());
    painter.drawPath(path);
    painter.restore();
}

// Maps fractions of the square to a point, with y growing downwards: (0.5, 0.25) in a 48 square at
// the origin is (24, 12).
QPointF at(const QRectF& r, double x, double y) { return {r.left() + r.width() * x, r.top() + r.height() * y}; }

QPainterPath polygon(const QRectF& r, std::initializer_list<std::pair<double, double>> points) {
    QPainterPath path;
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) path.moveTo(at(r, x, y));
        else path.lineTo(at(r, x, y));
        first = false;
    }
    path.closeSubpath();
    return path;
}

void drawPlay(QPainter& painter, const QRectF& r) { fillWith(painter, polygon(r, {{0.3, 0.2}, {0.8, 0.5}, {0.3, 0.8}})); }

void drawGoBackward(QPainter& painter, const QRectF& r) {
    const QRectF ring = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    // Starts at 100 degrees and sweeps 260 anticlockwise to 360, which is three o'clock, so the
    // upper right quarter stays open. The head's tip at (0.36, 0.2) points left, the way the arc
    // runs there.
    painter.drawArc(ring, 100 * 16, 260 * 16);
    fillWith(painter, polygon(r, {{0.5, 0.06}, {0.36, 0.2}, {0.52, 0.32}}));
}

// One drawing for both zoom symbols. The lens spans 0.14 to 0.62, so its centre is 0.38 and the
// strokes of the sign cross there.
void drawZoom(QPainter& painter, const QRectF& r, bool plus) {
    painter.drawEllipse(QRectF(at(r, 0.14, 0.14), at(r, 0.62, 0.62)));
    painter.drawLine(at(r, 0.56, 0.56), at(r, 0.86, 0.86));
    painter.drawLine(at(r, 0.27, 0.38), at(r, 0.49, 0.38));
    if (plus) painter.drawLine(at(r, 0.38, 0.27), at(r, 0.38, 0.49));
}

void drawMerge(QPainter& painter, const QRectF& r) {
    painter.drawLine(at(r, 0.25, 0.15), at(r, 0.5, 0.5));
    painter.drawLine(at(r, 0.75, 0.15), at(r, 0.5, 0.5));
    painter.drawLine(at(r, 0.5, 0.5), at(r, 0.5, 0.88));
}

void drawTriangleDown(QPainter& painter, const QRectF& r) { fillWith(painter, polygon(r, {{0.1, 0.2}, {0.9, 0.2}, {0.5, 0.85}})); }

void drawPause(QPainter& painter, const QRectF& r) {
    QPainterPath bars;
    bars.addRect(QRectF(at(r, 0.28, 0.2), at(r, 0.42, 0.8)));
    bars.addRect(QRectF(at(r, 0.58, 0.2), at(r, 0.72, 0.8)));
    fillWith(painter, bars);
}

void drawStop(QPainter& painter, const QRectF& r) {
    QPainterPath square;
    square.addRoundedRect(QRectF(at(r, 0.25, 0.25), at(r, 0.75, 0.75)), r.width() * 0.05, r.width() * 0.05);
    fillWith(painter, square);
}

void drawForward(QPainter& painter, const QRectF& r) {
    QPainterPath both = polygon(r, {{0.12, 0.25}, {0.5, 0.5}, {0.12, 0.75}});
    both.addPath(polygon(r, {{0.5, 0.25}, {0.88, 0.5}, {0.5, 0.75}}));
    fillWith(painter, both);
}

void drawSpeakerWave(QPainter& painter, const QRectF& r) {
    // The six corners of this speaker also appear in drawSpeakerSlash() and drawSpeakerOneWave();
    // the three icons match only while the points agree.
    fillWith(painter, polygon(r, {{0.15, 0.38}, {0.32, 0.38}, {0.52, 0.2}, {0.52, 0.8}, {0.32, 0.62}, {0.15, 0.62}}));
    painter.drawArc(QRectF(at(r, 0.45, 0.32), at(r, 0.75, 0.68)), -60 * 16, 120 * 16);
}

void drawHeadphones(QPainter& painter, const QRectF& r) {
    // Half a turn from three o'clock over the top; it ends at height 0.5, where the cups begin.
    painter.drawArc(QRectF(at(r, 0.18, 0.18), at(r, 0.82, 0.82)), 0, 180 * 16);
    QPainterPath cups;
    cups.addRoundedRect(QRectF(at(r, 0.14, 0.5), at(r, 0.32, 0.82)), r.width() * 0.04, r.width() * 0.04);
    cups.addRoundedRect(QRectF(at(r, 0.68, 0.5), at(r, 0.86, 0.82)), r.width() * 0.04, r.width() * 0.04);
    fillWith(painter, cups);
}

void drawLink(QPainter& painter, const QRectF& r) {
    painter.save();
    // After these two calls the centre is the origin and the x axis points to the upper right, so
    // the links can be laid out as if flat. drawLinkPlus() draws on after this function and needs
    // the restore() below to get the usual axes back.
    painter.translate(r.center());
    painter.rotate(-45);
    const double w = r.width() * 0.3, h = r.height() * 0.2;
    // With w as the unit the links run from -1.2 to 0.2 and from -0.2 to 1.2, so they overlap by
    // 0.4 around the centre. A radius of half the height makes the ends round.
    painter.drawRoundedRect(QRectF(-w * 1.2, -h / 2, w * 1.4, h), h / 2, h / 2);
    painter.drawRoundedRect(QRectF(-w * 0.2, -h / 2, w * 1.4, h), h / 2, h / 2);
    painter.restore();
}

void drawLinkPlus(QPainter& painter, const QRectF& r) {
    // The link is drawn in the upper left 0.8 of the square, which leaves the lower right corner
    // to the plus centred on (0.78, 0.8).
    drawLink(painter, QRectF(r.topLeft(), r.size() * 0.8));
    painter.drawLine(at(r, 0.62, 0.8), at(r, 0.94, 0.8));
    painter.drawLine(at(r, 0.78, 0.64), at(r, 0.78, 0.96));
}

void drawTextPlus(QPainter& painter, const QRectF& r) {
    // The third line stops at 0.5 instead of 0.86 to leave the corner to the plus.
    for (const auto& [y, end] : {std::pair{0.22, 0.86}, std::pair{0.42, 0.86}, std::pair{0.62, 0.5}})
        painter.drawLine(at(r, 0.1, y), at(r, end, y));
    painter.drawLine(at(r, 0.6, 0.78), at(r, 0.92, 0.78));
    painter.drawLine(at(r, 0.76, 0.62), at(r, 0.76, 0.94));
}

void drawWarning(QPainter& painter, const QRectF& r) {
    fillWith(painter, polygon(r, {{0.5, 0.12}, {0.92, 0.86}, {0.08, 0.86}}));
    painter.save();
    // The triangle already has the icon's colour, so the mark on it is black to stand out. Its pen
    // is a twelfth of the width, with a floor of 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, r.width() / 12)));
    painter.drawLine(at(r, 0.5, 0.4), at(r, 0.5, 0.62));
    painter.drawPoint(at(r, 0.5, 0.74));
    painter.restore();
}

void drawAntenna(QPainter& painter, const QRectF& r) {
    QPainterPath dot;
    dot.addEllipse(at(r, 0.5, 0.5), r.width() * 0.07, r.width() * 0.07);
    fillWith(painter, dot);
    // For each of the two rings, 135 to 225 degrees is the left side and -45 to 45 the right; top
    // and bottom stay open.
    for (const double spread : {0.2, 0.36}) {
        const QRectF arc(at(r, 0.5 - spread, 0.5 - spread), at(r, 0.5 + spread, 0.5 + spread));
        painter.drawArc(arc, 135 * 16, 90 * 16);
        painter.drawArc(arc, -45 * 16, 90 * 16);
    }
}

void drawFolder(QPainter& painter, const QRectF& r) {
    painter.drawPath(polygon(r, {{0.1, 0.25}, {0.4, 0.25}, {0.48, 0.35}, {0.9, 0.35}, {0.9, 0.8}, {0.1, 0.8}}));
}

void drawClockBadge(QPainter& painter, const QRectF& r) {
    // The face is moved left to make room for the badge, so its centre is (0.46, 0.5), where both
    // hands start.
    painter.drawEllipse(QRectF(at(r, 0.12, 0.16), at(r, 0.8, 0.84)));
    painter.drawLine(at(r, 0.46, 0.5), at(r, 0.46, 0.3));
    painter.drawLine(at(r, 0.46, 0.5), at(r, 0.6, 0.58));
    QPainterPath dot;
    dot.addEllipse(at(r, 0.8, 0.22), r.width() * 0.12, r.width() * 0.12);
    fillWith(painter, dot);
}

void drawSpeakerSlash(QPainter& painter, const QRectF& r) {
    fillWith(painter, polygon(r, {{0.15, 0.38}, {0.32, 0.38}, {0.52, 0.2}, {0.52, 0.8}, {0.32, 0.62}, {0.15, 0.62}}));
    painter.drawLine(at(r, 0.1, 0.12), at(r, 0.9, 0.88));
}

void drawCar(QPainter& painter, const QRectF& r) {
    QPainterPath body = polygon(r, {{0.1, 0.5}, {0.25, 0.28}, {0.75, 0.28}, {0.9, 0.5}, {0.9, 0.72}, {0.1, 0.72}});
    fillWith(painter, body);
    QPainterPath wheels;
    wheels.addEllipse(at(r, 0.28, 0.76), r.width() * 0.09, r.width() * 0.09);
    wheels.addEllipse(at(r, 0.72, 0.76), r.width() * 0.09, r.width() * 0.09);
    fillWith(painter, wheels);
}

void drawForwardEnd(QPainter& painter, const QRectF& r) {
    fillWith(painter, polygon(r, {{0.2, 0.22}, {0.66, 0.5}, {0.2, 0.78}}));
    QPainterPath bar;
    bar.addRect(QRectF(at(r, 0.7, 0.22), at(r, 0.8, 0.78)));
    fillWith(painter, bar);
}

// drawForwardEnd() mirrored left to right, each x becoming 1 - x: the tip goes from 0.66 to 0.34.
void drawBackwardEnd(QPainter& painter, const QRectF& r) {
    fillWith(painter, polygon(r, {{0.8, 0.22}, {0.34, 0.5}, {0.8, 0.78}}));
    QPainterPath bar;
    bar.addRect(QRectF(at(r, 0.2, 0.22), at(r, 0.3, 0.78)));
    fillWith(painter, bar);
}

void drawBooks(QPainter& painter, const QRectF& r) {
    painter.drawRect(QRectF(at(r, 0.14, 0.2), at(r, 0.32, 0.82)));
    painter.drawRect(QRectF(at(r, 0.36, 0.14), at(r, 0.54, 0.82)));
    painter.drawPath(polygon(r, {{0.6, 0.24}, {0.74, 0.2}, {0.88, 0.78}, {0.74, 0.82}}));
}

void drawWand(QPainter& painter, const QRectF& r) {
    painter.drawLine(at(r, 0.15, 0.85), at(r, 0.62, 0.38));
    for (const auto& [x, y] : {std::pair{0.72, 0.18}, std::pair{0.86, 0.42}, std::pair{0.5, 0.14}}) {
        painter.drawLine(at(r, x - 0.06, y), at(r, x + 0.06, y));
        painter.drawLine(at(r, x, y - 0.06), at(r, x, y + 0.06));
    }
}

void drawSliders(QPainter& painter, const QRectF& r) {
    // Each pair is a track's height and the place of its knob along it; the table uses this
    // drawing for slider.vertical.3 as well.
    for (const auto& [y, knob] : {std::pair{0.28, 0.65}, std::pair{0.5, 0.35}, std::pair{0.72, 0.55}}) {
        painter.drawLine(at(r, 0.14, y), at(r, 0.86, y));
        QPainterPath dot;
        dot.addEllipse(at(r, knob, y), r.width() * 0.07, r.width() * 0.07);
        fillWith(painter, dot);
    }
}

void drawGear(QPainter& painter, const QRectF& r) {
    painter.drawEllipse(at(r, 0.5, 0.5), r.width() * 0.12, r.width() * 0.12);
    painter.drawEllipse(at(r, 0.5, 0.5), r.width() * 0.26, r.width() * 0.26);
    for (int tooth = 0; tooth < 8; ++tooth) {
        // Eight teeth, an eighth of a turn apart: tooth 0 points right and, as y grows downwards,
        // tooth 2 points down.
        const double angle = tooth * M_PI / 4;
        painter.drawLine(r.center() + QPointF(std::cos(angle), std::sin(angle)) * r.width() * 0.26,
                         r.center() + QPointF(std::cos(angle), std::sin(angle)) * r.width() * 0.38);
    }
}

void drawGrid(QPainter& painter, const QRectF& r) {
    // Cells start at 0.14, 0.39 and 0.64 and are 0.2 wide, which leaves 0.05 between them and ends
    // the grid at 0.84.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            painter.drawRect(QRectF(at(r, 0.14 + col * 0.25, 0.14 + row * 0.25), QSizeF(r.width() * 0.2, r.height() * 0.2)));
}

void drawSpeakerOneWave(QPainter& painter, const QRectF& r) {
    painter.drawPath(polygon(r, {{0.15, 0.38}, {0.32, 0.38}, {0.52, 0.2}, {0.52, 0.8}, {0.32, 0.62}, {0.15, 0.62}}));
    painter.drawArc(QRectF(at(r, 0.45, 0.32), at(r, 0.75, 0.68)), -60 * 16, 120 * 16);
}

void drawStopCircle(QPainter& painter, const QRectF& r) {
    painter.drawEllipse(QRectF(at(r, 0.12, 0.12), at(r, 0.88, 0.88)));
    painter.drawRect(QRectF(at(r, 0.36, 0.36), at(r, 0.64, 0.64)));
}

void drawWindows(QPainter& painter, const QRectF& r) {
    painter.drawRect(QRectF(at(r, 0.1, 0.3), at(r, 0.62, 0.82)));
    painter.drawRect(QRectF(at(r, 0.38, 0.14), at(r, 0.9, 0.56)));
}

void drawBackInWindow(QPainter& painter, const QRectF& r) {
    painter.drawRect(QRectF(at(r, 0.1, 0.18), at(r, 0.9, 0.82)));
    QPainterPath inset;
    inset.addRect(QRectF(at(r, 0.2, 0.3), at(r, 0.5, 0.7)));
    fillWith(painter, inset);
}

void drawStack(QPainter& painter, const QRectF& r) {
    painter.drawRect(QRectF(at(r, 0.16, 0.34), at(r, 0.74, 0.86)));
    // Of the rear sheet only the top and right edges are drawn. It is the front one moved by 0.1
    // to the right and 0.1 up: 0.74 becomes 0.84 and 0.34 becomes 0.24.
    painter.drawLine(at(r, 0.26, 0.24), at(r, 0.84, 0.24));
    painter.drawLine(at(r, 0.84, 0.24), at(r, 0.84, 0.76));
}

void drawRepeat(QPainter& painter, const QRectF& r) {
    // Runs from 30 to 330 degrees, so the gap of 60 lies around the right end, with the head at
    // its upper side.
    painter.drawArc(QRectF(at(r, 0.14, 0.24), at(r, 0.86, 0.76)), 30 * 16, 300 * 16);
    fillWith(painter, polygon(r, {{0.8, 0.18}, {0.92, 0.36}, {0.7, 0.38}}));
}

void drawInfoCircleFill(QPainter& painter, const QRectF& r) {
    // A filled disc with the letter i cut out of it.
    const QRectF disc = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
    QPainterPath path;
    path.addEllipse(disc);
    // The stem goes from 0.42 to 0.76 and the dot from 0.216 to 0.384, so they do not touch. Under
    // the odd-even rule an overlap of the two would be filled again.
    const double stem = r.width() * 0.12;
    path.addRect(QRectF(r.center().x() - stem / 2, r.top() + r.height() * 0.42, stem, r.height() * 0.34));
    path.addEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.3), stem * 0.7, stem * 0.7);
    path.setFillRule(Qt::OddEvenFill);
    // The brush takes the pen's colour before the pen is switched off, as setPen(Qt::NoPen)
    // replaces the pen by a black one. Neither is restored: icon() makes a new painter for each
    // size and calls one drawing function on it.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPath(path);
}

void drawEllipsisCircle(QPainter& painter, const QRectF& r) {
    // A ring with three dots: something is under way.
    painter.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    // Kept before the pen goes, as the dots need the colour and the pen's own is lost with
    // Qt::NoPen.
    const QColor colour = painter.pen().color();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const double x : {0.32, 0.5, 0.68})
        painter.drawEllipse(QPointF(r.left() + r.width() * x, r.center().y()), r.width() * 0.055, r.width() * 0.055);
}

void drawSquareOnSquare(QPainter& painter, const QRectF& r) {
    painter.drawRoundedRect(QRectF(at(r, 0.14, 0.14), at(r, 0.64, 0.64)), r.width() * 0.06, r.width() * 0.06);
    painter.drawRoundedRect(QRectF(at(r, 0.36, 0.36), at(r, 0.86, 0.86)), r.width() * 0.06, r.width() * 0.06);
}

void drawWarningOutline(QPainter& painter, const QRectF& r) {
    painter.drawPath(polygon(r, {{0.5, 0.12}, {0.92, 0.86}, {0.08, 0.86}}));
    // No fill lies under the mark here, so it can keep the icon's own colour, unlike in
    // drawWarning().
    painter.drawLine(at(r, 0.5, 0.4), at(r, 0.5, 0.62));
    painter.drawPoint(at(r, 0.5, 0.74));
}

void drawWaveform(QPainter& painter, const QRectF& r) {
    // Vertical bars of a sound's outline.
    const double heights[] = {0.2, 0.44, 0.64, 0.36, 0.56, 0.28, 0.14};
    // The count is that of heights. The bars stand 0.12 apart from 0.14 to 0.86 and are centred on
    // 0.5: the tallest, 0.64, goes from 0.18 to 0.82.
    for (int i = 0; i < 7; ++i) {
        const double x = 0.14 + i * 0.12, half = heights[i] / 2;
        painter.drawLine(at(r, x, 0.5 - half), at(r, x, 0.5 + half));
    }
}

void drawMetronome(QPainter& painter, const QRectF& r) {
    painter.drawPath(polygon(r, {{0.38, 0.12}, {0.62, 0.12}, {0.8, 0.88}, {0.2, 0.88}}));
    painter.drawLine(at(r, 0.5, 0.72), at(r, 0.74, 0.26));
    painter.drawLine(at(r, 0.26, 0.72), at(r, 0.74, 0.72));
}

void drawMagnifyingGlass(QPainter& painter, const QRectF& r) {
    painter.drawEllipse(QRectF(at(r, 0.14, 0.14), at(r, 0.62, 0.62)));
    painter.drawLine(at(r, 0.56, 0.56), at(r, 0.86, 0.86));
}

void drawSquareAndArrowDown(QPainter& painter, const QRectF& r) {
    // An open tray with an arrow coming down into it.
    QPainterPath tray;
    // The rim is open between 0.34 and 0.66, where the arrow passes at 0.5; its tip at 0.66 stays
    // above the floor at 0.88.
    tray.moveTo(at(r, 0.34, 0.4));
    tray.lineTo(at(r, 0.16, 0.4));
    tray.lineTo(at(r, 0.16, 0.88));
    tray.lineTo(at(r, 0.84, 0.88));
    tray.lineTo(at(r, 0.84, 0.4));
    tray.lineTo(at(r, 0.66, 0.4));
    painter.drawPath(tray);
    painter.drawLine(at(r, 0.5, 0.1), at(r, 0.5, 0.66));
    painter.drawLine(at(r, 0.36, 0.52), at(r, 0.5, 0.66));
    painter.drawLine(at(r, 0.64, 0.52), at(r, 0.5, 0.66));
}

void drawInfoCircle(QPainter& painter, const QRectF& r) {
    // A ring with the letter i inside.
    painter.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    painter.drawLine(at(r, 0.5, 0.45), at(r, 0.5, 0.72));
    QPainterPath dot;
    dot.addEllipse(at(r, 0.5, 0.31), r.width() * 0.06, r.width() * 0.06);
    fillWith(painter, dot);
}

void drawClock(QPainter& painter, const QRectF& r) {
    painter.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    painter.drawLine(at(r, 0.5, 0.5), at(r, 0.5, 0.26));
    painter.drawLine(at(r, 0.5, 0.5), at(r, 0.67, 0.6));
}

void drawCarOutline(QPainter& painter, const QRectF& r) {
    painter.drawPath(polygon(r, {{0.1, 0.5}, {0.25, 0.28}, {0.75, 0.28}, {0.9, 0.5}, {0.9, 0.7}, {0.1, 0.7}}));
    painter.drawEllipse(at(r, 0.28, 0.76), r.width() * 0.08, r.width() * 0.08);
    painter.drawEllipse(at(r, 0.72, 0.76), r.width() * 0.08, r.width() * 0.08);
}

void drawCounterClockwise(QPainter& painter, const QRectF& r) {
    // Most of a circle, open at the top right, with its head at the upper end.
    const QRectF ring = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    painter.drawArc(ring, 100 * 16, 260 * 16);
    fillWith(painter, polygon(r, {{0.36, 0.06}, {0.5, 0.2}, {0.34, 0.32}}));
}

void drawXmarkCircleFill(QPainter& painter, const QRectF& r) {
    // A filled disc with a cross cut out of it.
    const QColor colour = painter.pen().color();
    QPainterPath disc;
    disc.addEllipse(r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08));
    // subtracted() works on areas, and a line has none, so the stroker first turns the cross into
    // a shape 0.1 wide. What is cut out stays transparent and shows the background.
    QPainterPathStroker stroke;
    stroke.setWidth(r.width() * 0.1);
    stroke.setCapStyle(Qt::RoundCap);
    QPainterPath cross;
    cross.moveTo(at(r, 0.34, 0.34));
    cross.lineTo(at(r, 0.66, 0.66));
    // A second moveTo() keeps the two arms apart; a lineTo() would join them along the right side.
    cross.moveTo(at(r, 0.66, 0.34));
    cross.lineTo(at(r, 0.34, 0.66));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(disc.subtracted(stroke.createStroke(cross)));
    painter.restore();
}

void drawCheckmark(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(at(r, 0.2, 0.52));
    path.lineTo(at(r, 0.42, 0.74));
    path.lineTo(at(r, 0.82, 0.28));
    painter.drawPath(path);
}

void drawWaveformECG(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(at(r, 0.06, 0.52));
    path.lineTo(at(r, 0.3, 0.52));
    path.lineTo(at(r, 0.4, 0.2));
    path.lineTo(at(r, 0.52, 0.82));
    path.lineTo(at(r, 0.62, 0.38));
    path.lineTo(at(r, 0.7, 0.52));
    path.lineTo(at(r, 0.94, 0.52));
    painter.drawPath(path);
}

void drawMicFill(QPainter& painter, const QRectF& r) {
    QPainterPath head;
    // The capsule is 0.28 wide, so a radius of 0.14 rounds its ends fully.
    head.addRoundedRect(QRectF(at(r, 0.36, 0.1), at(r, 0.64, 0.6)), r.width() * 0.14, r.width() * 0.14);
    fillWith(painter, head);
    painter.drawArc(QRectF(at(r, 0.24, 0.3), at(r, 0.76, 0.72)), 180 * 16, 180 * 16);
    painter.drawLine(at(r, 0.5, 0.72), at(r, 0.5, 0.88));
    painter.drawLine(at(r, 0.36, 0.88), at(r, 0.64, 0.88));
}

void drawRecordCircle(QPainter& painter, const QRectF& r) {
    painter.drawEllipse(QRectF(at(r, 0.12, 0.12), at(r, 0.88, 0.88)));
    QPainterPath dot;
    dot.addEllipse(QRectF(at(r, 0.3, 0.3), at(r, 0.7, 0.7)));
    fillWith(painter, dot);
}

void drawMusicNoteList(QPainter& painter, const QRectF& r) {
    for (const double y : {0.22, 0.4, 0.58}) painter.drawLine(at(r, 0.08, y), at(r, 0.5, y));
    painter.drawLine(at(r, 0.74, 0.2), at(r, 0.74, 0.72));
    painter.drawLine(at(r, 0.74, 0.2), at(r, 0.9, 0.26));
    QPainterPath note;
    // The head reaches 0.75 on the right and so touches the stem at 0.74.
    note.addEllipse(at(r, 0.66, 0.76), r.width() * 0.09, r.width() * 0.07);
    fillWith(painter, note);
}

void drawMinus(QPainter& painter, const QRectF& r) {
    painter.drawLine(at(r, 0.2, 0.5), at(r, 0.8, 0.5));
}

void drawCheckmarkCircleFill(QPainter& painter, const QRectF& r) {
    // A filled disc with a tick cut out of it.
    QPainterPath disc;
    disc.addEllipse(r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08));
    QPainterPathStroker stroke;
    stroke.setWidth(r.width() * 0.1);
    stroke.setCapStyle(Qt::RoundCap);
    stroke.setJoinStyle(Qt::RoundJoin);
    QPainterPath tick;
    tick.moveTo(at(r, 0.3, 0.52));
    tick.lineTo(at(r, 0.45, 0.66));
    tick.lineTo(at(r, 0.7, 0.36));
    painter.save();
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPath(disc.subtracted(stroke.createStroke(tick)));
    painter.restore();
}

void drawSquaresPlus(QPainter& painter, const QRectF& r) {
    // A square with a plus, over the corner of a second one behind it.
    painter.drawPolyline(QPolygonF({at(r, 0.14, 0.66), at(r, 0.14, 0.14), at(r, 0.66, 0.14)}));
    // Lies over the open corner of the rear square, of which only the left and top edges are
    // drawn, so no line runs through the front one. The plus is centred on 0.58, the middle of 0.3
    // and 0.86.
    painter.drawRoundedRect(QRectF(at(r, 0.3, 0.3), at(r, 0.86, 0.86)), r.width() * 0.06, r.width() * 0.06);
    painter.drawLine(at(r, 0.58, 0.44), at(r, 0.58, 0.72));
    painter.drawLine(at(r, 0.44, 0.58), at(r, 0.72, 0.58));
}

void drawMusicNote(QPainter& painter, const QRectF& r) {
    painter.drawLine(at(r, 0.6, 0.16), at(r, 0.6, 0.72));
    painter.drawLine(at(r, 0.6, 0.16), at(r, 0.8, 0.26));
    QPainterPath head;
    head.addEllipse(at(r, 0.48, 0.74), r.width() * 0.13, r.width() * 0.1);
    fillWith(painter, head);
}

void drawBulletList(QPainter& painter, const QRectF& r) {
    for (const double y : {0.26, 0.5, 0.74}) {
        // With the round cap of icon()'s pen a point becomes a round dot as wide as the pen, 4
        // pixels at size 48.
        painter.drawPoint(at(r, 0.18, y));
        painter.drawLine(at(r, 0.36, y), at(r, 0.86, y));
    }
}

// The symbols by name, built at the first call and constant afterwards, so iterators into it stay
// valid. Several names may share one drawing or one theme name: keyboard and pianokeys both use
// drawGrid(), link and link.badge.plus both ask for insert-link.
const QHash<QString, Symbol>& table() {
    static const QHash<QString, Symbol> symbols{
        {QStringLiteral("book"), {"help-contents", drawBook}},
        {QStringLiteral("chevron.down"), {"go-down", drawChevronDown}},
        {QStringLiteral("hourglass"), {"appointment-soon", drawHourglass}},
        {QStringLiteral("speaker.wave.2.fill"), {"audio-volume-high", drawSpeakerWaves}},
        {QStringLiteral("arrowtriangle.down.fill"), {"pan-down-symbolic", drawTriangleDown}},
        {QStringLiteral("gobackward.5"), {"media-seek-backward", drawGoBackward}},
        {QStringLiteral("plus.magnifyingglass"), {"zoom-in", [](QPainter& p, const QRectF& r) { drawZoom(p, r, true); }}},
        {QStringLiteral("minus.magnifyingglass"), {"zoom-out", [](QPainter& p, const QRectF& r) { drawZoom(p, r, false); }}},
        {QStringLiteral("arrow.triangle.merge"), {"merge", drawMerge}},
        {QStringLiteral("chevron.up"), {"go-up", drawChevronUp}},
        {QStringLiteral("plus"), {"list-add", drawPlus}},
        {QStringLiteral("arrow.clockwise"), {"view-refresh", drawArrowClockwise}},
        {QStringLiteral("trash"), {"user-trash", drawTrash}},
        {QStringLiteral("puzzlepiece.extension"), {"application-x-addon", drawPuzzlePiece}},
        {QStringLiteral("info.circle.fill"), {"dialog-information", drawInfoCircleFill}},
        {QStringLiteral("ellipsis.circle"), {"view-more-horizontal", drawEllipsisCircle}},
        {QStringLiteral("play.fill"), {"media-playback-start", drawPlay}},
        {QStringLiteral("pause.fill"), {"media-playback-pause", drawPause}},
        {QStringLiteral("stop.fill"), {"media-playback-stop", drawStop}},
        {QStringLiteral("forward.fill"), {"media-skip-forward", drawForward}},
        {QStringLiteral("speaker.wave.1.fill"), {"audio-volume-low", drawSpeakerWave}},
        {QStringLiteral("headphones"), {"audio-headphones", drawHeadphones}},
        {QStringLiteral("link"), {"insert-link", drawLink}},
        {QStringLiteral("link.badge.plus"), {"insert-link", drawLinkPlus}},
        {QStringLiteral("text.badge.plus"), {"list-add", drawTextPlus}},
        {QStringLiteral("exclamationmark.triangle.fill"), {"dialog-warning", drawWarning}},
        {QStringLiteral("antenna.radiowaves.left.and.right"), {"network-wireless", drawAntenna}},
        {QStringLiteral("folder"), {"folder", drawFolder}},
        {QStringLiteral("clock.badge"), {"appointment-soon", drawClockBadge}},
        {QStringLiteral("speaker.slash.fill"), {"audio-volume-muted", drawSpeakerSlash}},
        {QStringLiteral("car.fill"), {"", drawCar}},
        {QStringLiteral("forward.end.fill"), {"media-skip-forward", drawForwardEnd}},
        {QStringLiteral("backward.end"), {"media-skip-backward", drawBackwardEnd}},
        {QStringLiteral("books.vertical"), {"accessories-dictionary", drawBooks}},
        {QStringLiteral("wand.and.stars"), {"tools-wizard", drawWand}},
        {QStringLiteral("slider.horizontal.3"), {"preferences-system", drawSliders}},
        {QStringLiteral("gearshape"), {"preferences-other", drawGear}},
        {QStringLiteral("square.grid.3x3"), {"view-grid", drawGrid}},
        {QStringLiteral("speaker.wave.1"), {"audio-volume-low", drawSpeakerOneWave}},
        {QStringLiteral("stop.circle"), {"process-stop", drawStopCircle}},
        {QStringLiteral("macwindow.on.rectangle"), {"window-new", drawWindows}},
        {QStringLiteral("rectangle.inset.filled.and.person.filled"), {"view-restore", drawBackInWindow}},
        {QStringLiteral("square.stack"), {"view-list", drawStack}},
        {QStringLiteral("repeat"), {"media-playlist-repeat", drawRepeat}},
        {QStringLiteral("magnifyingglass"), {"edit-find", drawMagnifyingGlass}},
        {QStringLiteral("info.circle"), {"help-about", drawInfoCircle}},
        {QStringLiteral("clock"), {"chronometer", drawClock}},
        {QStringLiteral("car"), {"", drawCarOutline}},
        {QStringLiteral("arrow.counterclockwise"), {"edit-undo", drawCounterClockwise}},
        {QStringLiteral("xmark.circle.fill"), {"edit-clear", drawXmarkCircleFill}},
        {QStringLiteral("checkmark"), {"", drawCheckmark}},
        {QStringLiteral("waveform.path.ecg"), {"", drawWaveformECG}},
        {QStringLiteral("mic.fill"), {"audio-input-microphone", drawMicFill}},
        {QStringLiteral("record.circle"), {"media-record", drawRecordCircle}},
        {QStringLiteral("music.note.list"), {"", drawMusicNoteList}},
        {QStringLiteral("square.on.square"), {"edit-copy", drawSquareOnSquare}},
        {QStringLiteral("exclamationmark.triangle"), {"", drawWarningOutline}},
        {QStringLiteral("waveform"), {"", drawWaveform}},
        {QStringLiteral("metronome"), {"", drawMetronome}},
        {QStringLiteral("square.and.arrow.down"), {"document-import", drawSquareAndArrowDown}},
        {QStringLiteral("minus"), {"list-remove", drawMinus}},
        {QStringLiteral("checkmark.circle.fill"), {"", drawCheckmarkCircleFill}},
        {QStringLiteral("plus.square.on.square"), {"edit-copy", drawSquaresPlus}},
        {QStringLiteral("music.note"), {"audio-x-generic", drawMusicNote}},
        {QStringLiteral("hifispeaker.2"), {"audio-speakers", drawSpeakerWaves}},
        {QStringLiteral("dot.radiowaves.left.and.right"), {"network-wireless", drawAntenna}},
        {QStringLiteral("keyboard"), {"input-keyboard", drawGrid}},
        {QStringLiteral("pianokeys"), {"audio-midi", drawGrid}},
        {QStringLiteral("slider.vertical.3"), {"", drawSliders}},
        {QStringLiteral("network"), {"network-wired", drawLink}},
        {QStringLiteral("list.bullet"), {"view-list", drawBulletList}},
        {QStringLiteral("waveform.badge.magnifyingglass"), {"", drawWaveform}},
    };
    return symbols;
}

// The drawn icons, one per symbol and colour. Handing out the same icon again matters
// beyond the drawing it saves: Qt keeps the sizes an icon is painted at in its pixmap
// cache under the icon's own key, so a fresh icon per paint fills that cache with
// copies. Bounded, as colours may come from the user's settings.
QCache<QString, QIcon>& drawnIcons() {
    // Main thread; kept for the whole run (its pixmaps must not outlive the application).
    static auto* const cache = new QCache<QString, QIcon>(SymbolIcon::drawnIconLimit);
    return *cache;
}

// The icon theme's icon of a name, looked up once per theme: Qt keeps what a theme has,
// but looks for a name it lacks on disk again at every lookup, in every paint.
QIcon themedIcon(const char* name) {
    // Main thread; kept for the whole run (its pixmaps must not outlive the application).
    static auto* const looked = new QHash<QString, QIcon>;
    // The theme's name is part of the key, so after a change of theme the same name is looked up
    // anew instead of giving the old theme's icon.
    const QString key = QIcon::themeName() + u'/' + QLatin1String(name);
    auto found = looked->constFind(key);
    // A null icon is stored as well, so a name the theme lacks is searched for only once.
    if (found == looked->cend()) found = looked->insert(key, QIcon::fromTheme(QString::fromLatin1(name)));
    return *found;
}

} // namespace

QString SymbolIcon::themeName(const QString& symbol) {
    const auto found = table().constFind(symbol);
    return found == table().cend() ? QString() : QString::fromLatin1(found->themeName);
}

QIcon SymbolIcon::icon(const QString& symbol, const QColor& colour) {
    const auto found = table().constFind(symbol);
    // An unknown symbol gives a null icon, and nothing is stored for it.
    if (found == table().cend()) return {};
    const QIcon themed = themedIcon(found->themeName);
    // The theme's icon keeps its own look: colour is not applied to it.
    if (!themed.isNull()) return themed;
    // The colour goes in with its alpha, so two degrees of transparency are two icons: book in
    // opaque white becomes book##ffffffff, the second # coming from name().
    const QString key = symbol + u'#' + colour.name(QColor::HexArgb);
    if (const QIcon* kept = drawnIcons().object(key)) return *kept;
    QIcon drawn;
    // A new pixmap and painter for each size, so pen or brush changes left by a drawing function
    // do not reach the next size.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The stroke grows with the size: 16 / 12 gives about 1.33, 48 / 12 gives 4. The floor of
        // 1.2 would only count below 14.4 pixels, smaller than any size drawn here.
        painter.setPen(QPen(colour, std::max(1.2, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        found->draw(painter, QRectF(0, 0, size, size));
        // Ends painting before the pixmap is handed over, so the icon gets the finished drawing
        // and no painter is still active on it.
        painter.end();
        drawn.addPixmap(pixmap);
    }
    // The cache owns this copy. At the default cost of 1 each, the limit counts icons, and beyond
    // it those unused for longest are deleted.
    drawnIcons().insert(key, new QIcon(drawn));
    return drawn;
}

// Counts the drawn icons only; theme icons are in a cache of their own.
int SymbolIcon::drawnIconsKept() { return int(drawnIcons().count()); }

} // namespace vorn

/*
 * Draws a decibel ruler as labelled ticks into a cached image and copies that image on every
 * paint. The cache is rebuilt from paintEvent() when it is missing or no longer matches the
 * widget's size or pixel ratio; a new reference just throws it away. A rebuild runs one way:
 * ticks() chooses the marks, fit() finds a label size and places for them, and redraw() paints
 * both.
 */
#include "Views/Meter/RTWScale.h"

#include "Views/Kit/LayerMeters.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn {

// The marks come out from low to high, which fit() relies on for its neighbours and its top label.
// With ref -18 the mark -40 lands at -58 dBFS and +18 at 0, so both stay, while +20 would land at
// 2 and is dropped.
std::vector<RTWScale::Tick> RTWScale::ticks(double ref) {
    std::vector<Tick> result;
    if (!std::isfinite(ref) || ref >= 0) {
        for (const int mark : {-60, -40, -30, -20, -15, -10, -6, -3, 0})
            result.push_back({double(mark), QString::number(mark)});
        return result;
    }
    for (const int mark : {-40, -30, -20, -10, -5, 0, 3, 6, 9, 12, 15, 18, 20}) {
        const double at = ref + mark;
        // The slack above 0 keeps a mark whose sum with a fractional reference ends a rounding
        // error over the top.
        if (at < -60 || at > 0.001) continue;
        result.push_back({at, (mark > 0 ? QStringLiteral("+") : QString()) + QString::number(mark)});
    }
    return result;
}

// The limits lie 0.01 under -3 and -9 so the ticks at those levels are red themselves: with ref
// -18 the mark +9 is at -9 and red, +6 at -12 is not.
bool RTWScale::isRed(double dbfs, double ref) { return dbfs >= (ref >= 0 ? -3.01 : -9.01); }

QColor RTWScale::color(double dbfs, double ref) {
    return isRed(dbfs, ref) ? RTW::red() : QColor::fromRgbF(0.75f, 0.75f, 0.75f);
}

RTWScale::Anchor RTWScale::anchor(double dbfs) {
    if (dbfs >= -0.01) return Anchor::trailing;
    if (dbfs <= -60) return Anchor::leading;
    return Anchor::centre;
}

RTWScale::RTWScale(double reference, QWidget* parent) : QWidget(parent), ref(reference) {
    setObjectName(QStringLiteral("rtwScale"));
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RTWScale::setReference(double reference) {
    if (reference == ref) return;
    ref = reference;
    // A null image makes the next paint redraw; until then shownLabels() still gives the old
    // labels.
    drawn = QPixmap();
    update();
}

namespace {

// Used for measuring in fit() and for drawing in redraw(), so the measured widths are those of the
// drawn text.
QFont labelFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

RTWScale::LabelLayout RTWScale::fit(const std::vector<Tick>& marks, double w) {
    LabelLayout layout;
    const auto placeAt = [&](int pixelSize) {
        const QFontMetricsF metrics(labelFont(pixelSize));
        layout.pixelSize = pixelSize;
        layout.places.clear();
        for (const Tick& tick : marks) {
            const double x = MeterScale::rtwFraction(tick.dbfs) * w;
            const double labelWidth = metrics.horizontalAdvance(tick.label);
            double left = x - labelWidth / 2;
            if (anchor(tick.dbfs) == Anchor::trailing) left = x - labelWidth;
            if (anchor(tick.dbfs) == Anchor::leading) left = x;
            // The inner max keeps the upper bound at 0 or more when a label is wider than the
            // scale: std::clamp is undefined for crossed bounds.
            left = std::clamp(left, 0.0, std::max(0.0, w - labelWidth)); // never cut off at an end
            layout.places.push_back(QRectF(left, 3, labelWidth, metrics.height()));
        }
    };
    const auto room = [](const QRectF& place) { return place.adjusted(-1.5, 0, 1.5, 0); };
    // Labels that would touch move apart, each at most half its width from where it hangs, so
    // it still sits at its tick.
    const auto spreadOut = [&] {
        std::vector<QRectF> wanted = layout.places;
        auto& places = layout.places;
        // Push right, pull the last one back inside, then push left from there. Two labels 20 wide
        // at 0 and 15 pass: the second moves to 23, which is 8 of the 10 allowed. From 10 it would
        // have to move 13, and the size fails.
        for (size_t i = 1; i < places.size(); ++i)
            if (places[i].left() < places[i - 1].right() + 3) places[i].moveLeft(places[i - 1].right() + 3);
        if (!places.empty() && places.back().right() > w) places.back().moveRight(w);
        for (size_t i = places.size(); i-- > 1;)
            if (places[i - 1].right() + 3 > places[i].left()) places[i - 1].moveRight(places[i].left() - 3);
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].left() < -1e-9 || std::fabs(places[i].left() - wanted[i].left()) > places[i].width() / 2 + 1e-9) {
                // The unshifted places come back because the fallback after the smallest size
                // works from them.
                places = wanted;
                return false;
            }
        return true;
    };
    for (int size = largestLabel; size >= smallestLabel; --size) {
        placeAt(size);
        if (spreadOut()) {
            layout.shown.assign(marks.size(), true);
            return layout;
        }
    }
    std::vector<size_t> order;
    for (size_t i = marks.size(); i-- > 0;) order.push_back(i);
    // The labels placed first win their room: the last tick and the "0", then the rest from right
    // to left.
    std::stable_partition(order.begin(), order.end(), [&](size_t i) {
        return i + 1 == marks.size() || marks[i].label == QLatin1String("0");
    });
    layout.shown.assign(marks.size(), false);
    std::vector<QRectF> taken;
    for (const size_t i : order) {
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const QRectF& other) { return room(other).intersects(room(layout.places[i])); }))
            continue;
        layout.shown[i] = true;
        taken.push_back(layout.places[i]);
    }
    return layout;
}

QStringList RTWScale::shownLabels() const { return drawnLabels; }

void RTWScale::redraw() {
    const qreal scale = devicePixelRatioF();
    drawn = QPixmap(size() * scale);
    // With the ratio set, the painter works in widget coordinates while the image holds device
    // pixels.
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const std::vector<Tick> marks = ticks(ref);
    for (const Tick& tick : marks) {
        const double x = MeterScale::rtwFraction(tick.dbfs) * w;
        painter.setPen(QPen(color(tick.dbfs, ref), tick.label == QLatin1String("0") ? 2 : 1));
        // Inside the image at both ends: a tick on an edge keeps its full width.
        const double lineX = std::clamp(x, 1.0, w - 1.0);
        painter.drawLine(QPointF(lineX, 0), QPointF(lineX, 3));
    }
    const LabelLayout layout = fit(marks, w);
    painter.setFont(labelFont(layout.pixelSize));
    drawnLabels.clear();
    for (size_t i = 0; i < marks.size(); ++i) {
        if (!layout.shown[i]) continue;
        painter.setPen(color(marks[i].dbfs, ref));
        painter.drawText(layout.places[i], Qt::AlignLeft | Qt::AlignTop, marks[i].label);
        drawnLabels << marks[i].label;
    }
}

void RTWScale::paintEvent(QPaintEvent*) {
    if (drawn.isNull() || drawn.deviceIndependentSize() != QSizeF(size()) ||
        drawn.devicePixelRatio() != devicePixelRatioF())
        redraw();
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawn);
}

} // namespace vorn

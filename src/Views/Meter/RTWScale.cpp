#include "Views/Meter/RTWScale.h"

#include "Views/Kit/LayerMeters.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn {

std::vector<RTWScale::Tick> RTWScale::ticks(double ref) {
    std::vector<Tick> result;
    if (!std::isfinite(ref) || ref >= 0) {
        for (const int mark : {-60, -40, -30, -20, -15, -10, -6, -3, 0})
            result.push_back({double(mark), QString::number(mark)});
        return result;
    }
    for (const int mark : {-40, -30, -20, -10, -5, 0, 3, 6, 9, 12, 15, 18, 20}) {
        const double at = ref + mark;
        if (at < -60 || at > 0.001) continue;
        result.push_back({at, (mark > 0 ? QStringLiteral("+") : QString()) + QString::number(mark)});
    }
    return result;
}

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
    drawn = QPixmap();
    update();
}

void RTWScale::redraw() {
    const qreal scale = devicePixelRatioF();
    drawn = QPixmap(size() * scale);
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double w = width();
    const std::vector<Tick> marks = ticks(ref);
    std::vector<QRectF> places;
    for (const Tick& tick : marks) {
        const double x = MeterScale::rtwFraction(tick.dbfs) * w;
        painter.setPen(QPen(color(tick.dbfs, ref), tick.label == QLatin1String("0") ? 2 : 1));
        // Inside the image at both ends: a tick on an edge keeps its full width.
        const double lineX = std::clamp(x, 1.0, w - 1.0);
        painter.drawLine(QPointF(lineX, 0), QPointF(lineX, 3));
        const double labelWidth = metrics.horizontalAdvance(tick.label);
        double left = x - labelWidth / 2;
        if (anchor(tick.dbfs) == Anchor::trailing) left = x - labelWidth;
        if (anchor(tick.dbfs) == Anchor::leading) left = x;
        left = std::clamp(left, 0.0, std::max(0.0, w - labelWidth)); // never cut off at an end
        places.push_back(QRectF(left, 3, labelWidth, height() - 3));
    }
    // Where the scale is too narrow for every label, the top one and the reference's keep
    // theirs and the others give way from the right, so no two labels run into each other.
    std::vector<size_t> order;
    for (size_t i = marks.size(); i-- > 0;) order.push_back(i);
    std::stable_partition(order.begin(), order.end(), [&](size_t i) {
        return i + 1 == marks.size() || marks[i].label == QLatin1String("0");
    });
    std::vector<QRectF> drawn;
    for (const size_t i : order) {
        const QRectF room = places[i].adjusted(-2, 0, 2, 0);
        if (std::any_of(drawn.begin(), drawn.end(),
                        [&](const QRectF& other) { return other.intersects(room); }))
            continue;
        painter.setPen(color(marks[i].dbfs, ref));
        painter.drawText(places[i], Qt::AlignLeft | Qt::AlignTop, marks[i].label);
        drawn.push_back(places[i]);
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

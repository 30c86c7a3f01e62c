/*
 * Paints a level meter: setDB() stores the level, and paintEvent() derives width and colour from
 * it through fill() and zone().
 */
#include "Views/Editor/LevelBar.h"

#include "Views/Kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vorn {

LevelBar::LevelBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void LevelBar::setDB(double value) {
    if (value == level) return;
    // Zones are compared by the address of the colour that zone() returns. A step from −90 to −70
    // leaves the fill at 0 and the zone the same, so no repaint is asked for.
    const bool moved = fill(value) != fill(level) || &zone(value) != &zone(level);
    level = value;
    if (moved) update();
}

double LevelBar::fill(double db) {
    // Linear in decibels: −15 gives 45 / 60, so three quarters of the bar.
    const double value = std::min((db + 60) / 60, 1.0);
    return value >= 0 ? value : 0; // a NaN fails the test too
}

const QColor& LevelBar::zone(double db) {
    if (db > -6) return Theme::onAir();
    if (db > -18) return Theme::warn();
    return Theme::ready();
}

void LevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF whole = rect();
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawRoundedRect(whole, 3, 3);
    const double width = whole.width() * fill(level);
    if (width <= 0) return;
    painter.setBrush(zone(level));
    painter.drawRoundedRect(QRectF(whole.left(), whole.top(), width, whole.height()), 3, 3);
}

} // namespace vorn

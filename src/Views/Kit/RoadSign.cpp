/*
 * Draws the road's name on a rounded plate whose two colours follow from its first letter, in a
 * fixed size computed from the text.
 */
#include "Views/Kit/RoadSign.h"

#include <QPainter>

namespace vorn {

namespace {

// Only a capital A counts: A2 is a motorway here, while N201, a2 and an empty text are not.
bool isMotorway(const QString& road) { return road.startsWith(u'A'); }

} // namespace

RoadSign::RoadSign(const QString& road, QWidget* parent) : QWidget(parent), text(road) {
    QFont sign;
    sign.setPixelSize(14);
    sign.setWeight(QFont::Black);
    setFont(sign);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor RoadSign::background(const QString& road) {
    return isMotorway(road) ? QColor::fromRgbF(0.78f, 0.06f, 0.18f) : QColor::fromRgbF(0.96f, 0.77f, 0.09f);
}

QColor RoadSign::foreground(const QString& road) {
    return isMotorway(road) ? QColor(Qt::white) : QColor(Qt::black);
}

QSize RoadSign::sizeHint() const {
    const QFontMetrics metrics(font());
    // The 12 is the 6 left free at each side when painting; a short name still gets a width of 52.
    return {std::max(52, metrics.horizontalAdvance(text) + 12), std::max(24, metrics.height())};
}

void RoadSign::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(text));
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
    painter.setPen(foreground(text));
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace vorn

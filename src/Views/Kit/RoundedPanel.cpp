/*
 * Fills its whole rectangle with one brush and no pen, so no rim is drawn and the corners outside
 * the rounding stay unpainted.
 */
#include "Views/Kit/RoundedPanel.h"

#include <QPainter>

namespace vorn {

RoundedPanel::RoundedPanel(const QColor& color, double cornerRadius, QWidget* parent)
    : QWidget(parent), face(color), radius(cornerRadius) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace vorn

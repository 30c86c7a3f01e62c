/*
 * Paints a rounded panel that looks sunken, by filling it from darker at the top to lighter at the
 * bottom and drawing an edge that does the same.
 */
#include "Views/Kit/InsetBox.h"

#include "Views/Kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

InsetBox::InsetBox(double cornerRadius, QWidget* parent) : QWidget(parent), radius(cornerRadius) {}

void InsetBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, grey(0.02));
    fill.setColorAt(1, grey(0.10));
    painter.fillPath(shape, fill);

    QLinearGradient edge(bounds.topLeft(), bounds.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.90f));
    edge.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.18f));
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1 wide and centred on the path, so half a point inwards keeps the edge line whole
    // and crisp.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace vorn

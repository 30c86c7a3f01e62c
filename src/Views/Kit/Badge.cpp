#include "Views/Kit/Badge.h"

#include <QPainter>

namespace vorn {

QFont Badge::textFont() {
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

QSize Badge::size(const QString& text) {
    const QFontMetrics metrics(textFont());
    return {metrics.horizontalAdvance(text) + 12, metrics.height() + 4};
}

void Badge::paint(QPainter& painter, const QRectF& area, const QString& text, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(area, 3, 3);
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    painter.drawText(area.adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

Badge::Badge(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), label(text), fill(color) {
    setFont(textFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString& text) {
    label = text;
    updateGeometry();
    update();
}

void Badge::setColor(const QColor& color) {
    fill = color;
    update();
}

QSize Badge::sizeHint() const { return size(label); }

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), label, fill);
}

} // namespace vorn

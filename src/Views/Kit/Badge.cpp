#include "Views/Kit/Badge.h"

#include <QPainter>

namespace vorn {

namespace {

QFont badgeFont() {
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

} // namespace

Badge::Badge(const QString& text, const QColor& color, QWidget* parent) : QWidget(parent), label(text), fill(color) {
    setFont(badgeFont());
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

QSize Badge::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(label) + 12, metrics.height() + 4};
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(6, 2, -6, -2), Qt::AlignCenter | Qt::TextSingleLine, label);
}

} // namespace vorn

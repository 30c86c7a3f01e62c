#include "Views/Kit/Badge.h"

#include <QPainter>

namespace vorn {

namespace {

QFont badgeFont(Badge::Style style) {
    QFont font;
    font.setPixelSize(10);
    font.setWeight(style == Badge::Style::tinted ? QFont::Black : QFont::Bold);
    return font;
}

// Padding left and right, top and bottom; corner radius.
constexpr int sidePadding = 6;
int endPadding(Badge::Style style) { return style == Badge::Style::tinted ? 3 : 2; }
double cornerRadius(Badge::Style style) { return style == Badge::Style::tinted ? 4 : 3; }

} // namespace

Badge::Badge(const QString& text, const QColor& color, QWidget* parent) : Badge(text, color, Style::solid, parent) {}

Badge::Badge(const QString& text, const QColor& color, Style style, QWidget* parent)
    : QWidget(parent), label(text), fill(color), look(style) {
    setFont(badgeFont(style));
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
    return {metrics.horizontalAdvance(label) + 2 * sidePadding, metrics.height() + 2 * endPadding(look)};
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor background = fill;
    if (look == Style::tinted) background.setAlphaF(0.18f);
    painter.setBrush(background);
    const double radius = cornerRadius(look);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(look == Style::tinted ? fill : QColor(Qt::white));
    const int ends = endPadding(look);
    painter.drawText(rect().adjusted(sidePadding, ends, -sidePadding, -ends), Qt::AlignCenter | Qt::TextSingleLine,
                     label);
}

} // namespace vorn

/*
 * Measures and paints small rounded labels, either as a widget or straight into another view's
 * painter. The static functions hold all the drawing; the widget keeps text, colour and style and
 * hands them over from sizeHint and paintEvent. Measuring and painting take font and padding from
 * the same helpers, so both change together.
 */
#include "Views/Kit/Badge.h"

#include <QPainter>

namespace vorn {

namespace {

// Padding left and right, top and bottom; corner radius.
constexpr int sidePadding = 6;
int endPadding(Badge::Style style) { return style == Badge::Style::tinted ? 3 : 2; }
double cornerRadius(Badge::Style style) { return style == Badge::Style::tinted ? 4 : 3; }

} // namespace

QFont Badge::textFont(Style style) {
    QFont font;
    font.setPixelSize(10);
    font.setWeight(style == Style::tinted ? QFont::Black : QFont::Bold);
    return font;
}

// A solid text 30 pixels wide gives 30 + 2 * 6 = 42 pixels of width, and the height is the font's
// plus 2 * 2.
QSize Badge::size(const QString& text, Style style) {
    const QFontMetrics metrics(textFont(style));
    return {metrics.horizontalAdvance(text) + 2 * sidePadding, metrics.height() + 2 * endPadding(style)};
}

void Badge::paint(QPainter& painter, const QRectF& area, const QString& text, const QColor& color, Style style) {
    // The save and restore pair gives a list row its own pen, brush, font and hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor background = color;
    if (style == Style::tinted) background.setAlphaF(0.18f);
    painter.setBrush(background);
    const double radius = cornerRadius(style);
    painter.drawRoundedRect(area, radius, radius);
    painter.setFont(textFont(style));
    painter.setPen(style == Style::tinted ? color : QColor(Qt::white));
    const int ends = endPadding(style);
    painter.drawText(area.adjusted(sidePadding, ends, -sidePadding, -ends), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

Badge::Badge(const QString& text, const QColor& color, QWidget* parent) : Badge(text, color, Style::solid, parent) {}

Badge::Badge(const QString& text, const QColor& color, Style style, QWidget* parent)
    : QWidget(parent), label(text), fill(color), look(style) {
    setFont(textFont(style));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Badge::setText(const QString& text) {
    label = text;
    // The size hint depends on the text, so the layout must ask again; a new colour needs only a
    // repaint.
    updateGeometry();
    update();
}

void Badge::setColor(const QColor& color) {
    fill = color;
    update();
}

QSize Badge::sizeHint() const { return size(label, look); }

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), label, fill, look);
}

} // namespace vorn

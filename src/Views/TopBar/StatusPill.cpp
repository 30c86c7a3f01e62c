/*
 * Paints a button as a rounded pill with symbol and text centred as one group, and works out the
 * size that takes. Measuring and painting both count a symbol as tall as the font plus a gap of 4,
 * and must stay in step.
 */
#include "Views/TopBar/StatusPill.h"

#include "Views/Kit/SymbolIcon.h"

#include <QPainter>

namespace vorn {

StatusPill::StatusPill(Look look, QWidget* parent) : QAbstractButton(parent), shape(std::move(look)) {
    setFont(shape.font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void StatusPill::setLook(const Look& look) {
    // Compared before shape is overwritten. Only these three enter the size hint; a change of
    // colour needs no new layout.
    const bool resized = look.font != shape.font || look.padding != shape.padding || look.symbol != shape.symbol;
    shape = look;
    setFont(shape.font);
    if (resized) updateGeometry();
    update();
}

void StatusPill::setFillOpacity(double opacity) {
    if (opacity == fillAlpha) return;
    fillAlpha = opacity;
    update();
}

QSize StatusPill::sizeHint() const {
    // A default QSize is invalid, so the size follows the content until a fixed face is set.
    if (fixedFace.isValid()) return fixedFace;
    const QFontMetrics metrics(font());
    const int symbol = shape.symbol.isEmpty() ? 0 : metrics.height() + 4;
    return {metrics.horizontalAdvance(text()) + symbol + shape.padding.left() + shape.padding.right(),
            metrics.height() + shape.padding.top() + shape.padding.bottom()};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = shape.fill;
    // Multiplies the look's own alpha: a fill of 0.5 at opacity 0.6 is painted at 0.3, and
    // shape.fill keeps its value.
    fill.setAlphaF(float(fill.alphaF() * fillAlpha));
    painter.setPen(shape.rim.alpha() > 0 ? QPen(shape.rim, 1) : Qt::NoPen);
    painter.setBrush(fill);
    // Half a pixel inwards keeps the rim, 1 wide, within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), shape.radius, shape.radius);

    const QFontMetrics metrics(font());
    const int symbol = shape.symbol.isEmpty() ? 0 : metrics.height();
    const int total = metrics.horizontalAdvance(text()) + (symbol ? symbol + 4 : 0);
    int x = (width() - total) / 2;
    if (symbol) {
        SymbolIcon::icon(shape.symbol, shape.text).paint(&painter, QRect(x, (height() - symbol) / 2, symbol, symbol));
        x += symbol + 4;
    }
    painter.setPen(shape.text);
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

} // namespace vorn

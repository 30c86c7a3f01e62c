/*
 * Draws the tinted band and its label from one stored value. setValue stores it and asks for a
 * repaint; paintEvent then passes it with the widget's size to layout, which turns timeline
 * seconds into pixels, and gets the text from label. Both helpers are static and work from their
 * arguments, so geometry and wording can be checked without painting.
 */
#include "Views/Editor/OverlapShading.h"

#include "Views/Kit/Theme.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vorn {

QString OverlapShading::label(const QString& kind, double overlap) {
    // A number that is not finite shows as 0,00. The C locale gives a decimal point on any system,
    // which then becomes the comma.
    const QString seconds = QLocale::c().toString(std::isfinite(overlap) ? overlap : 0.0, 'f', 2);
    return QStringLiteral("↔ ") + kind + QLatin1Char(' ') + QString(seconds).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" s");
}

OverlapShading::Layout OverlapShading::layout(const Value& value, double width, double height) {
    Layout made;
    // Written as !(a > b) so that NaN fails too; the Layout that goes back then has drawn false.
    if (!(value.overlap > 0.0005) || !std::isfinite(value.overlap) || !(value.visible > 0) ||
        !std::isfinite(value.visible) || !std::isfinite(value.start) || !std::isfinite(value.viewStart) ||
        !(width > 0))
        return made;
    // With start 12, viewStart 10, visible 20, overlap 4 and width 800, x is 80 and w 160, so the
    // label starts at 100. Bands narrower than 120 keep it at their left edge.
    const double x = (value.start - value.viewStart) / value.visible * width;
    const double w = value.overlap / value.visible * width;
    made.drawn = true;
    made.band = QRectF(x, 22, std::max(w, 1.0), std::max(height - 22, 0.0));
    made.labelAt = QPointF(x + std::max(w / 2 - 60, 0.0), height - 20);
    return made;
}

OverlapShading::OverlapShading(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverlapShading::setValue(const Value& value) {
    if (value == shown) return;
    shown = value;
    update();
}

void OverlapShading::paintEvent(QPaintEvent*) {
    const Layout placed = layout(shown, width(), height());
    if (!placed.drawn) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = shown.color, edge = shown.color;
    fill.setAlphaF(0.1f);
    edge.setAlphaF(0.8f);
    painter.fillRect(placed.band, fill);
    painter.fillRect(QRectF(placed.band.left(), placed.band.top(), 1, placed.band.height()), edge);
    painter.fillRect(QRectF(placed.band.right() - 1, placed.band.top(), 1, placed.band.height()), edge);

    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QString text = label(shown.kind, shown.overlap);
    const QSizeF textSize = painter.fontMetrics().size(Qt::TextSingleLine, text);
    const QRectF box(placed.labelAt, QSizeF(textSize.width() + 12, textSize.height() + 4));
    QColor ground = Theme::background();
    ground.setAlphaF(0.85f);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 4, 4);
    painter.fillPath(rounded, ground);
    painter.setPen(shown.color);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace vorn

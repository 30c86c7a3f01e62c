/*
 * Computes and paints the bevelled push button. makeBody turns the style and the pressed and
 * enabled states into a plain set of colours, opacities and text; paintEvent fetches a fresh one
 * each time and draws shadow, face, edge, icon and label in that order. Nothing is cached, so a
 * changed style needs only new geometry and a repaint. sizeHint reserves the margins that
 * paintEvent takes away, so their numbers must change together.
 */
#include "Views/Kit/BevelButtonStyle.h"

#include "Views/Kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vorn {

namespace {

constexpr double cornerRadius = 3;

QFont bevelFont() {
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    font.setCapitalization(QFont::MixedCase);
    return font;
}

} // namespace

BevelButtonStyle::BevelBody BevelButtonStyle::makeBody(const QString& label, bool pressed, bool enabled) const {
    BevelBody body;
    body.label = uppercase ? label.toUpper() : label;
    // An active face ignores the tint and, below, also the greying of a disabled button: it fades
    // through the overall opacity alone.
    body.face = active ? grey(0.86) : tint;
    // At 60 % a saturated face still reads as a lit button; disabled, it loses its colour too.
    if (!enabled && !active) {
        const QColor rgb = tint.toRgb();
        const double light = 0.30 * rgb.redF() + 0.59 * rgb.greenF() + 0.11 * rgb.blueF();
        // Pure red has a lightness of 0.30 and becomes that grey; white would give 1.0 and is
        // capped at 0.40. The tint's alpha is kept.
        body.face = grey(std::min(light, 0.40), rgb.alphaF());
    }
    // Released, the shading runs from +0.18 to -0.18; pressed, it turns round, with the stronger
    // -0.25 at the top.
    body.gradientTop = shade(body.face, pressed ? -0.25 : 0.18);
    body.gradientBottom = shade(body.face, pressed ? -0.05 : -0.18);
    if (active) body.labelColor = Qt::black;
    else body.labelColor = QColor::fromRgbF(1, 1, 1, enabled ? 0.95f : 0.40f);
    body.highlightOpacity = pressed ? 0.05 : 0.25;
    body.shadowOpacity = pressed ? 0.0 : 0.45;
    body.opacity = enabled ? 1.0 : 0.6;
    body.minHeight = minHeight;
    return body;
}

BevelButton::BevelButton(const QString& text, BevelButtonStyle style, QWidget* parent)
    : QPushButton(text, parent), look(std::move(style)) {
    setFont(bevelFont());
    setFlat(true);
}

void BevelButton::setBevelStyle(const BevelButtonStyle& style) {
    look = style;
    // Both uppercase and minHeight enter the size hint.
    updateGeometry();
    update();
}

QSize BevelButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const QString label = look.uppercase ? text().toUpper() : text();
    // The label gets the face less 12 points a side, and the face is a point narrower than
    // the button: 25 points besides the label, or the label shows cut short.
    const int w = metrics.horizontalAdvance(label) + 25 + (icon().isNull() ? 0 : iconSize().width() + 4);
    const int h = std::max(int(std::ceil(look.minHeight)), metrics.height() + 8);
    return {w, h};
}

void BevelButton::paintEvent(QPaintEvent*) {
    const BevelButtonStyle::BevelBody b = body();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(b.opacity);
    // Leave a point at the bottom for the shadow.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0, -0.5, -1.5);

    if (b.shadowOpacity > 0) {
        QPainterPath shadow;
        // Must be filled before the face, which is painted over it and leaves a rim at the bottom
        // and sides.
        shadow.addRoundedRect(face.translated(0, 1).adjusted(-0.5, 0, 0.5, 0.75), cornerRadius, cornerRadius);
        painter.fillPath(shadow, QColor::fromRgbF(0, 0, 0, float(b.shadowOpacity)));
    }
    QPainterPath shape;
    shape.addRoundedRect(face, cornerRadius, cornerRadius);
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, b.gradientTop);
    gradient.setColorAt(1, b.gradientBottom);
    painter.fillPath(shape, gradient);

    QLinearGradient edge(face.topLeft(), face.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(b.highlightOpacity)));
    edge.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.60f));
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so the pen of width 1 stays within the face instead of straddling its
    // outline.
    painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    QRectF labelRect = face.adjusted(12, 0, -12, 0);
    if (!icon().isNull()) {
        const QSize s = iconSize();
        const QFontMetrics metrics(font());
        // Icon and label are centred as one group: 16 for the icon, 4 between and 40 of text make
        // 60, so the icon starts 30 left of the centre.
        const double total = s.width() + (b.label.isEmpty() ? 0 : 4 + metrics.horizontalAdvance(b.label));
        // In a narrow button the group starts 4 in from the face's left edge, and the label alone
        // gives way.
        const double x = std::max(face.center().x() - total / 2, face.left() + 4);
        icon().paint(&painter, QRect(int(x), int(face.center().y() - s.height() / 2.0), s.width(), s.height()));
        labelRect.setLeft(x + s.width() + 4);
        labelRect.setRight(face.right() - 4);
    }
    painter.setPen(b.labelColor);
    painter.setFont(font());
    // A button squeezed below its label's width shows the label cut short, never overflowing.
    const QFontMetrics metrics(font());
    const bool fits = metrics.horizontalAdvance(b.label) <= labelRect.width();
    const QString shown = fits ? b.label : metrics.elidedText(b.label, Qt::ElideRight, int(labelRect.width()));
    painter.drawText(labelRect, (icon().isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     shown);
}

} // namespace vorn

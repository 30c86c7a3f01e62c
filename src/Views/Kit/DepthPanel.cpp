#include "Views/Kit/DepthPanel.h"

#include "Views/Kit/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

DepthPanel::DepthPanel(const QColor& color, double cornerRadius, std::optional<QColor> glow, QWidget* parent)
    : QWidget(parent), face(color), radius(cornerRadius), glowColor(std::move(glow)) {
    applyShadow();
}

void DepthPanel::setColor(const QColor& color) {
    face = color;
    update();
}

void DepthPanel::setGlow(std::optional<QColor> glow) {
    glowColor = std::move(glow);
    applyShadow();
}

DepthPanel::Shadow DepthPanel::shadowFor(const std::optional<QColor>& glow) {
    if (glow) {
        QColor colour = *glow;
        colour.setAlphaF(0.6f);
        return {colour, 6, {0, 2}};
    }
    return {QColor::fromRgbF(0, 0, 0, 0.55f), 3, {0, 2}};
}

DepthPanel::Shadow DepthPanel::shadow() const { return shadowFor(glowColor); }

void DepthPanel::applyShadow() {
    const Shadow s = shadow();
    auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setColor(s.color);
    // Qt's blur radius is a full kernel width where the panel's radius is a spread: twice it.
    effect->setBlurRadius(s.radius * 2);
    effect->setOffset(s.offset);
}

void DepthPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);

    QLinearGradient faceGradient(bounds.topLeft(), bounds.bottomLeft());
    faceGradient.setColorAt(0, shade(face, 0.16));
    faceGradient.setColorAt(0.5, face);
    faceGradient.setColorAt(1, shade(face, -0.28));
    painter.fillPath(shape, faceGradient);

    QLinearGradient gloss(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.10f));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(shape, gloss);

    QLinearGradient edge(bounds.topLeft(), bounds.bottomLeft());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.28f));
    edge.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.55f));
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace vorn

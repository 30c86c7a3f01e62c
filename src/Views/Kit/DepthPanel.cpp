/*
 * Paints a raised rounded panel and keeps the shadow or glow beneath it in step. The panel draws
 * only its face, through drawnFace; the shadow belongs to a separate DropShadow widget, which
 * applyShadow feeds with colour, spread, offset, corner radius and opacity. faceAt recomputes the
 * painted gradient at one height, so its figures have to match those in paintFace.
 */
#include "Views/Kit/DepthPanel.h"

#include "Views/Kit/DropShadow.h"
#include "Views/Kit/Theme.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vorn {

DepthPanel::DepthPanel(const QColor& color, double cornerRadius, std::optional<QColor> glow, QWidget* parent)
    : QWidget(parent), face(color), radius(cornerRadius), glowColor(std::move(glow)),
      shadowWidget(new DropShadow(this, {})) {
    applyShadow();
}

void DepthPanel::setColor(const QColor& color) {
    face = color;
    // Needed although the shadow's colour stays the same: whether the face is opaque decides if
    // the shadow under it may be left out.
    applyShadow();
    update();
}

void DepthPanel::setGlow(std::optional<QColor> glow) {
    glowColor = std::move(glow);
    // The panel itself needs no update() here, as the glow is not part of its face.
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

QColor DepthPanel::faceAt(double y) const {
    // A panel without height counts as its middle, where the plain face colour shows.
    const double t = height() > 0 ? std::clamp(y / height(), 0.0, 1.0) : 0.5;
    const auto mix = [](const QColor& a, const QColor& b, double f) {
        const QColor p = a.toRgb(), q = b.toRgb();
        const auto m = [f](float x, float z) { return float(double(x) + (double(z) - double(x)) * f); };
        return QColor::fromRgbF(m(p.redF(), q.redF()), m(p.greenF(), q.greenF()), m(p.blueF(), q.blueF()));
    };
    // At y 25 of 100, t is 0.25: the colour is halfway between shade(face, 0.16) and face, and the
    // gloss below is 0.10 * 0.5 = 0.05.
    const QColor gradient = t < 0.5 ? mix(shade(face, 0.16), face, t / 0.5) : mix(face, shade(face, -0.28), (t - 0.5) / 0.5);
    const double gloss = t < 0.5 ? 0.10 * (1 - t / 0.5) : 0;
    return mix(gradient, Qt::white, gloss);
}

DepthPanel::Shadow DepthPanel::shadow() const { return shadowFor(glowColor); }

void DepthPanel::applyShadow() {
    const Shadow s = shadow();
    shadowWidget->setLook({s.color, s.radius, s.offset, radius, face.alpha() == 255});
}

void DepthPanel::paintEvent(QPaintEvent* event) {
    QPainter target(this);
    // Colour and radius are hashed here, with size and pixel ratio passed beside them; anything
    // else paintFace comes to depend on must join them, or drawnFace cannot tell that it changed.
    const size_t look = qHashMulti(0, face.rgba64(), radius);
    drawnFace.draw(target, event->rect(), size(), devicePixelRatioF(), look, [this](QPainter& painter) {
        paintFace(painter);
    });
}

void DepthPanel::paintFace(QPainter& painter) const {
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

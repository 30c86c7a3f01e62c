#pragma once

#include "Views/Kit/PaintCache.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace vorn {

class DropShadow;

// A raised surface: a shaded face with a gloss on its upper half, a light-to-dark edge and a
// shadow below, or a coloured glow in place of the shadow. Children are laid out by the caller.
class DepthPanel : public QWidget {
    Q_OBJECT
public:
    DepthPanel(const QColor& color, double cornerRadius, std::optional<QColor> glow = std::nullopt,
               QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setGlow(std::optional<QColor> glow);

    struct Shadow {
        QColor color;
        double radius;
        QPointF offset;
    };
    // The face as drawn at a height inside the panel, gloss included: what text there sits on.
    QColor faceAt(double y) const;
    Shadow shadow() const;
    static Shadow shadowFor(const std::optional<QColor>& glow);
    const DropShadow& underlay() const { return *shadowWidget; }
    const PaintCache& faceCache() const { return drawnFace; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyShadow();
    void paintFace(QPainter& painter) const;

    QColor face;
    double radius;
    std::optional<QColor> glowColor;
    DropShadow* shadowWidget;
    PaintCache drawnFace;
};

} // namespace vorn

#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace vorn {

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
    Shadow shadow() const;
    static Shadow shadowFor(const std::optional<QColor>& glow);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void applyShadow();

    QColor face;
    double radius;
    std::optional<QColor> glowColor;
};

} // namespace vorn

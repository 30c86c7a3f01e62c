#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

namespace vorn {

// The bevelled look of the transport and tool buttons. A lit (`active`) button has a light
// grey face and a black label; pressing changes the gradient, the edge and the shadow.
struct BevelButtonStyle {
    QColor tint;
    bool active = false;
    bool uppercase = false;
    double minHeight = 28;

    // Everything one state of a button is drawn with.
    struct BevelBody {
        QString label;
        QColor face;
        QColor gradientTop;
        QColor gradientBottom;
        QColor labelColor;
        double highlightOpacity; // white at the top of the edge
        double shadowOpacity;    // black, blur 1.5, 1 point down
        double opacity;          // of the whole button
        double minHeight;
    };
    BevelBody makeBody(const QString& label, bool pressed, bool enabled) const;
};

// A push button drawn in a BevelButtonStyle; its whole rectangle takes clicks.
class BevelButton : public QPushButton {
    Q_OBJECT
public:
    BevelButton(const QString& text, BevelButtonStyle style, QWidget* parent = nullptr);

    void setBevelStyle(const BevelButtonStyle& style);
    const BevelButtonStyle& bevelStyle() const { return look; }
    BevelButtonStyle::BevelBody body() const { return look.makeBody(text(), isDown(), isEnabled()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    BevelButtonStyle look;
};

} // namespace vorn

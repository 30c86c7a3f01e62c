#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace vorn {

// A soft shadow under a widget, drawn by a sibling stacked just below it from an image made
// once per size and look. A graphics effect would render the whole widget again and blur it
// on every repaint of any child (each meter frame); this copies the exposed part of a cached
// image. It follows the widget's geometry, visibility, stacking and parent.
class DropShadow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor color;
        double radius = 0; // how far the shadow spreads
        QPointF offset;
        double cornerRadius = 0;
        // The widget's rounded shape is opaque: the shadow under its inside is never seen,
        // so a repaint there (a meter frame) leaves the shadow out.
        bool opaqueTarget = false;
        bool operator==(const Look&) const = default;
    };

    DropShadow(QWidget* target, Look look);

    void setLook(const Look& look);
    const Look& look() const { return shape; }
    int margin() const;
    int renders() const { return renderCount; }

    // The shadow of a rounded rectangle of the given size, the rectangle placed `margin`
    // points in from the image's top left corner and moved by the offset.
    static QImage render(QSize targetSize, const Look& look, int margin, qreal devicePixelRatio);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void adopt();
    void maskCoveredPart();

    QPointer<QWidget> target;
    Look shape;
    QImage cache;
    QSize cacheSize;
    qreal cacheRatio = 0;
    int renderCount = 0;
};

} // namespace vorn

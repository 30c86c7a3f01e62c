#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <functional>

class QPainter;

namespace vorn {

// The drawing of a face that changes only with its size and look, kept as a pixmap, so a
// repaint of what lies on it (a meter frame, a running time) copies only the exposed part
// instead of filling gradients again. The look is a key the owner computes from its colours.
class PaintCache {
public:
    void draw(QPainter& target, const QRect& exposed, QSize size, qreal devicePixelRatio, size_t look,
              const std::function<void(QPainter&)>& paint);
    int renders() const { return renderCount; }

private:
    QPixmap pixmap;
    QSize cachedSize;
    qreal cachedRatio = 0;
    size_t cachedLook = 0;
    int renderCount = 0;
};

} // namespace vorn

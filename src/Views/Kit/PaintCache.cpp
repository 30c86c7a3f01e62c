/*
 * Renders the face into a pixmap at device resolution when its size, ratio or look changes, and
 * otherwise only copies.
 */
#include "Views/Kit/PaintCache.h"

#include <QPainter>

namespace vorn {

void PaintCache::draw(QPainter& target, const QRect& exposed, QSize size, qreal devicePixelRatio, size_t look,
                      const std::function<void(QPainter&)>& paint) {
    if (size.isEmpty()) return;
    if (pixmap.isNull() || size != cachedSize || devicePixelRatio != cachedRatio || look != cachedLook) {
        pixmap = QPixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter);
        cachedSize = size;
        cachedRatio = devicePixelRatio;
        cachedLook = look;
        ++renderCount;
    }
    const QRect part = exposed.intersected(QRect(QPoint(), size));
    if (part.isEmpty()) return;
    // The source counts device pixels: at ratio 2 a part at (10, 5) of 20 by 10 is read from (20,
    // 10), 40 by 20.
    const QRectF source(QPointF(part.topLeft()) * devicePixelRatio, QSizeF(part.size()) * devicePixelRatio);
    target.drawPixmap(QRectF(part), pixmap, source);
}

} // namespace vorn

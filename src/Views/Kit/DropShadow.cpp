/*
 * Renders a blurred rounded rectangle and copies it to the screen behind a target widget. The
 * shadow is a sibling of its target: the event filter sees the target's moves, resizes, visibility
 * and stacking changes and lets follow copy them, while a parent change goes through adopt first.
 * paintEvent renders anew when the size or pixel ratio differs or setLook has dropped the image.
 * Geometry, mask and image all count on the same margin.
 */
#include "Views/Kit/DropShadow.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

namespace {

// Three passes of a box blur come close to a Gaussian; each pass spreads by `half` pixels.
int boxHalfWidth(double radius, qreal ratio) { return std::max(1, int(std::lround(radius * ratio / 2))); }

// Blurs in place, rows then columns, three times over. The running sum makes the cost per sample
// independent of the blur width, and samples outside the image count as zero.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int half) {
    std::vector<float> line(size_t(std::max(width, height)));
    const float scale = 1.0f / float(2 * half + 1);
    auto pass = [&](int count, int length, auto at) {
        for (int n = 0; n < count; ++n) {
            float sum = 0;
            for (int i = -half; i <= half; ++i) sum += (i >= 0 && i < length) ? at(n, i) : 0;
            for (int i = 0; i < length; ++i) {
                line[size_t(i)] = sum * scale;
                // With half 3 and i 10 the window covers 7 to 13; for the next i it drops 7 and
                // takes in 14.
                const int out = i - half, in = i + half + 1;
                if (out >= 0) sum -= at(n, out);
                if (in < length) sum += at(n, in);
            }
            // Results wait in the line buffer until now because the sum still has to subtract
            // unblurred samples.
            for (int i = 0; i < length; ++i) at(n, i) = line[size_t(i)];
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) -> float& { return alpha[size_t(y) * size_t(width) + size_t(x)]; });
        pass(width, height, [&](int x, int y) -> float& { return alpha[size_t(y) * size_t(width) + size_t(x)]; });
    }
}

} // namespace

DropShadow::DropShadow(QWidget* shadowed, Look look) : QWidget(shadowed->parentWidget()), target(shadowed), shape(std::move(look)) {
    // The shadow reaches beyond its target and would otherwise take clicks meant for the widgets
    // around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // As a child of the target's parent, the shadow would outlive the target without this.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    adopt();
}

void DropShadow::setLook(const Look& look) {
    if (look == shape) return;
    shape = look;
    cache = QImage();
    follow();
    // follow renews the mask only with a new geometry, but the corner radius or opaqueTarget can
    // change while the margin stays the same.
    maskCoveredPart();
    update();
}

// Radius 6 and offset (0, 2) give a half width of 3, so 3 * 3 + 2 + 1 = 12 points on every side.
int DropShadow::margin() const {
    const int half = boxHalfWidth(shape.radius, 1);
    return 3 * half + int(std::ceil(std::max(std::fabs(shape.offset.x()), std::fabs(shape.offset.y())))) + 1;
}

QImage DropShadow::render(QSize targetSize, const Look& look, int margin, qreal ratio) {
    const QSize outer = (targetSize + QSize(2 * margin, 2 * margin)) * ratio;
    if (outer.isEmpty()) return {};
    QImage mask(outer, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin) + look.offset, QSizeF(targetSize)), look.cornerRadius,
                            look.cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    const int w = outer.width(), h = outer.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < w; ++x) alpha[size_t(y) * size_t(w) + size_t(x)] = row[x] / 255.0f;
    }
    boxBlurAlpha(alpha, w, h, boxHalfWidth(look.radius, ratio));

    QImage image(outer, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(look.color.alphaF());
    const float r = float(look.color.redF()), g = float(look.color.greenF()), b = float(look.color.blueF());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)] * opacity, 0.0f, 1.0f);
            // The format is premultiplied: full red at half alpha is stored as 128, 0, 0 with
            // alpha 128.
            row[x] = qRgba(int(std::lround(r * a * 255)), int(std::lround(g * a * 255)), int(std::lround(b * a * 255)),
                           int(std::lround(a * 255)));
        }
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target) {
        switch (event->type()) {
        case QEvent::ParentChange:
            adopt();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::adopt() {
    if (!target) return;
    QWidget* parent = target->parentWidget();
    // setParent hides the widget, so follow must run afterwards to show and stack it again.
    if (parent != parentWidget()) setParent(parent);
    follow();
}

void DropShadow::follow() {
    if (!target || !parentWidget() || target->isWindow()) {
        hide();
        return;
    }
    const int m = margin();
    const QRect wanted = target->geometry().adjusted(-m, -m, m, m);
    if (geometry() != wanted) {
        setGeometry(wanted);
        maskCoveredPart();
    }
    // isHidden is false for a shown target whose parent is not on screen yet, so the shadow will
    // appear along with it.
    const bool shown = !target->isHidden() && shape.color.alpha() > 0;
    if (shown != isVisible()) setVisible(shown);
    const QObjectList& stack = parentWidget()->children();
    // Later children lie above earlier ones, so the shadow belongs directly before the target;
    // already there, it is not moved.
    if (stack.indexOf(this) + 1 != stack.indexOf(target)) stackUnder(target);
}

// The shape's inside, less its rounded corners and a pixel of anti-aliased edge, in the
// shadow's own coordinates: a cross of two rectangles.
void DropShadow::maskCoveredPart() {
    if (!shape.opaqueTarget || !target) {
        clearMask();
        return;
    }
    const int m = margin(), inset = int(std::ceil(shape.cornerRadius)) + 1;
    const QRect inside(QPoint(m, m), target->size());
    const QRegion covered = QRegion(inside.adjusted(inset, 1, -inset, -1)) | QRegion(inside.adjusted(1, inset, -1, -inset));
    setMask(QRegion(rect()) - covered);
}

void DropShadow::paintEvent(QPaintEvent* event) {
    if (!target) return;
    const qreal ratio = devicePixelRatioF();
    if (cache.isNull() || cacheSize != target->size() || cacheRatio != ratio) {
        cache = render(target->size(), shape, margin(), ratio);
        cacheSize = target->size();
        cacheRatio = ratio;
        ++renderCount;
    }
    if (cache.isNull()) return;
    QPainter painter(this);
    const QRect part = event->rect();
    // The source rectangle is in image pixels: at ratio 2, a part at (10, 0) sized 20 by 5 is read
    // from (20, 0) sized 40 by 10.
    painter.drawImage(QRectF(part), cache, QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
}

} // namespace vorn

#include "Views/Kit/SymbolIcon.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vorn {

namespace {

struct Symbol {
    const char* themeName;
    void (*draw)(QPainter&, const QRectF&);
};

void drawBook(QPainter& painter, const QRectF& r) {
    // Two open pages with a spine.
    QPainterPath path;
    const double mid = r.center().x();
    path.moveTo(mid, r.top() + r.height() * 0.22);
    path.cubicTo(mid - r.width() * 0.18, r.top() + r.height() * 0.12, mid - r.width() * 0.32, r.top() + r.height() * 0.14,
                 r.left() + r.width() * 0.08, r.top() + r.height() * 0.2);
    path.lineTo(r.left() + r.width() * 0.08, r.bottom() - r.height() * 0.12);
    path.cubicTo(mid - r.width() * 0.32, r.bottom() - r.height() * 0.2, mid - r.width() * 0.18, r.bottom() - r.height() * 0.2,
                 mid, r.bottom() - r.height() * 0.1);
    path.cubicTo(mid + r.width() * 0.18, r.bottom() - r.height() * 0.2, mid + r.width() * 0.32, r.bottom() - r.height() * 0.2,
                 r.right() - r.width() * 0.08, r.bottom() - r.height() * 0.12);
    path.lineTo(r.right() - r.width() * 0.08, r.top() + r.height() * 0.2);
    path.cubicTo(mid + r.width() * 0.32, r.top() + r.height() * 0.14, mid + r.width() * 0.18, r.top() + r.height() * 0.12,
                 mid, r.top() + r.height() * 0.22);
    path.lineTo(mid, r.bottom() - r.height() * 0.1);
    painter.drawPath(path);
}

void drawChevronDown(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.38);
    path.lineTo(r.center().x(), r.top() + r.height() * 0.64);
    path.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.38);
    painter.drawPath(path);
}

void drawChevronUp(QPainter& painter, const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.62);
    path.lineTo(r.center().x(), r.top() + r.height() * 0.36);
    path.lineTo(r.right() - r.width() * 0.22, r.top() + r.height() * 0.62);
    painter.drawPath(path);
}

void drawPlus(QPainter& painter, const QRectF& r) {
    const QPointF c = r.center();
    const double arm = r.width() * 0.3;
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

void drawArrowClockwise(QPainter& painter, const QRectF& r) {
    // Most of a circle, with the arrow head at its open end.
    const QRectF ring = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    painter.drawArc(ring, 100 * 16, -300 * 16);
    const QPointF tip(ring.center().x() + ring.width() * 0.08, ring.top());
    QPainterPath head;
    head.moveTo(tip.x() - r.width() * 0.12, tip.y() - r.height() * 0.12);
    head.lineTo(tip);
    head.lineTo(tip.x() - r.width() * 0.12, tip.y() + r.height() * 0.12);
    painter.drawPath(head);
}

void drawTrash(QPainter& painter, const QRectF& r) {
    const double w = r.width(), h = r.height();
    painter.drawLine(QPointF(r.left() + w * 0.2, r.top() + h * 0.28), QPointF(r.right() - w * 0.2, r.top() + h * 0.28));
    painter.drawLine(QPointF(r.left() + w * 0.4, r.top() + h * 0.18), QPointF(r.right() - w * 0.4, r.top() + h * 0.18));
    QPainterPath can;
    can.moveTo(r.left() + w * 0.28, r.top() + h * 0.34);
    can.lineTo(r.left() + w * 0.33, r.bottom() - h * 0.16);
    can.lineTo(r.right() - w * 0.33, r.bottom() - h * 0.16);
    can.lineTo(r.right() - w * 0.28, r.top() + h * 0.34);
    painter.drawPath(can);
}

void drawWarningTriangle(QPainter& painter, const QRectF& r) {
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top() + r.height() * 0.14);
    triangle.lineTo(r.right() - r.width() * 0.1, r.bottom() - r.height() * 0.16);
    triangle.lineTo(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.16);
    triangle.closeSubpath();
    painter.save();
    painter.setBrush(painter.pen().color());
    painter.drawPath(triangle);
    painter.setPen(QPen(Qt::black, painter.pen().widthF()));
    painter.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.4), QPointF(r.center().x(), r.top() + r.height() * 0.6));
    painter.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.72));
    painter.restore();
}

void drawPuzzlePiece(QPainter& painter, const QRectF& r) {
    // A square piece with a knob on top and one on the right.
    const double w = r.width(), h = r.height();
    const QRectF body(r.left() + w * 0.16, r.top() + h * 0.3, w * 0.54, h * 0.54);
    painter.drawRect(body);
    painter.drawEllipse(QPointF(body.center().x(), body.top() - h * 0.08), w * 0.1, h * 0.1);
    painter.drawEllipse(QPointF(body.right() + w * 0.08, body.center().y()), w * 0.1, h * 0.1);
}

void drawInfoCircleFill(QPainter& painter, const QRectF& r) {
    // A filled disc with the letter i cut out of it.
    const QRectF disc = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
    QPainterPath path;
    path.addEllipse(disc);
    const double stem = r.width() * 0.12;
    path.addRect(QRectF(r.center().x() - stem / 2, r.top() + r.height() * 0.42, stem, r.height() * 0.34));
    path.addEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.3), stem * 0.7, stem * 0.7);
    path.setFillRule(Qt::OddEvenFill);
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    painter.drawPath(path);
}

void drawEllipsisCircle(QPainter& painter, const QRectF& r) {
    // A ring with three dots: something is under way.
    painter.drawEllipse(r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1));
    const QColor colour = painter.pen().color();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const double x : {0.32, 0.5, 0.68})
        painter.drawEllipse(QPointF(r.left() + r.width() * x, r.center().y()), r.width() * 0.055, r.width() * 0.055);
}

const QHash<QString, Symbol>& table() {
    static const QHash<QString, Symbol> symbols{
        {QStringLiteral("book"), {"help-contents", drawBook}},
        {QStringLiteral("chevron.down"), {"go-down", drawChevronDown}},
        {QStringLiteral("chevron.up"), {"go-up", drawChevronUp}},
        {QStringLiteral("plus"), {"list-add", drawPlus}},
        {QStringLiteral("arrow.clockwise"), {"view-refresh", drawArrowClockwise}},
        {QStringLiteral("trash"), {"user-trash", drawTrash}},
        {QStringLiteral("exclamationmark.triangle.fill"), {"dialog-warning", drawWarningTriangle}},
        {QStringLiteral("puzzlepiece.extension"), {"application-x-addon", drawPuzzlePiece}},
        {QStringLiteral("info.circle.fill"), {"dialog-information", drawInfoCircleFill}},
        {QStringLiteral("ellipsis.circle"), {"view-more-horizontal", drawEllipsisCircle}},
    };
    return symbols;
}

} // namespace

QString SymbolIcon::themeName(const QString& symbol) {
    const auto found = table().constFind(symbol);
    return found == table().cend() ? QString() : QString::fromLatin1(found->themeName);
}

QIcon SymbolIcon::icon(const QString& symbol, const QColor& colour) {
    const auto found = table().constFind(symbol);
    if (found == table().cend()) return {};
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(found->themeName));
    if (!themed.isNull()) return themed;
    QIcon drawn;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, std::max(1.2, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        found->draw(painter, QRectF(0, 0, size, size));
        painter.end();
        drawn.addPixmap(pixmap);
    }
    return drawn;
}

} // namespace vorn

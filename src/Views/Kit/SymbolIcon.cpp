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

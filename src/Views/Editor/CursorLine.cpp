/*
 * Paints a thin vertical line with a triangle on top in a narrow overlay that lets mouse events
 * through; place() both moves it and decides whether it shows.
 */
#include "Views/Editor/CursorLine.h"

#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QPainter>
#include <cmath>

namespace vorn {

CursorLine::CursorLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(frameWidth);
}

void CursorLine::place(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 1e6) { // far outside: nothing to show
        hide();
        return;
    }
    const int height = parentWidget() ? parentWidget()->height() : this->height();
    // For x = 100 the widget's left is 95, and the line painted at 4.5 to 5.5 covers 99.5 to
    // 100.5.
    setGeometry(int(std::lround(x - frameWidth / 2.0)), 0, frameWidth, height);
    show();
}

void CursorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line = Theme::warn();
    line.setAlphaF(0.9f);
    painter.fillRect(QRectF(frameWidth / 2.0 - 0.5, 0, 1, height()), line);
    painter.drawPixmap(1, 0, SymbolIcon::icon(QStringLiteral("arrowtriangle.down.fill"), Theme::warn()).pixmap(8, 8));
}

} // namespace vorn

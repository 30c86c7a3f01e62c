/*
 * Paints time ticks and labels for the window that setWindow stores. paintEvent calls ticks, which
 * takes a spacing from step, walks the multiples of it inside the window and has label word each
 * time; labelBox then places the text. The calculations are static and work from their arguments,
 * so the same window and width give the same ruler.
 */
#include "Views/Editor/RulerView.h"

#include "Core/TimeFormat.h"
#include "Views/Editor/EditorStyle.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr double ladder[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300};

} // namespace

double RulerView::step(double width, double visible) {
    // The time that 70 pixels cover: with width 700 and visible 60 that is 6 s, so the ladder
    // gives 10 and ticks lie about 117 pixels apart. Widths under 1 count as 1, which avoids a
    // division by zero.
    const double raw = width >= 1 ? 70 / width * visible : 70 * visible;
    for (const double each : ladder)
        if (each >= raw) return each;
    return 600; // also for a raw value that is no number
}

QString RulerView::label(double t, double step) {
    if (t < 0) return QLatin1Char('-') + TimeFormat::clock(-t, step < 1);
    if (step < 1) return TimeFormat::precise(t);
    return TimeFormat::clock(t, false);
}

QList<RulerView::Tick> RulerView::ticks(double viewStart, double visible, double width) {
    QList<Tick> made;
    if (!std::isfinite(viewStart) || !(visible > 0) || !std::isfinite(visible) || !(width > 0)) return made;
    const double every = step(width, visible);
    // The first multiple of the step at or after viewStart, so ticks stay on the same times while
    // the window pans: from 3.2 with a step of 0.5 it is 3.5.
    const double first = std::ceil(viewStart / every) * every;
    const double last = viewStart + visible;
    const auto cap = qsizetype(std::min(width, 1e6)) + 2;
    for (qsizetype i = 0; i < cap; ++i) {
        // Counted by index: adding the step to a time of 10^17 s would never move it.
        const double t = std::round((first + double(i) * every) * 1000) / 1000;
        if (t > last) break;
        made.append({t, (t - viewStart) / visible * width, label(t, every)});
    }
    return made;
}

QRectF RulerView::labelBox(double x, double textWidth, double width, double height) {
    // The right end is limited first and the left last, so a text wider than the ruler starts at
    // 0.
    const double left = std::max(0.0, std::min(x - textWidth / 2, width - textWidth));
    return {left, height - 16, textWidth, 16};
}

RulerView::RulerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setFixedHeight(18);
}

void RulerView::setWindow(double viewStart, double visible) {
    if (viewStart == start && visible == span) return;
    start = viewStart;
    span = visible;
    update();
}

void RulerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, EditorStyle::header());
    ground.setColorAt(1, EditorStyle::background());
    painter.fillRect(rect(), ground);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(11);
    painter.setFont(digits);
    const QColor tickColour(255, 255, 255, 128), labelColour(255, 255, 255, 191);
    for (const Tick& tick : ticks(start, span, width())) {
        painter.setPen(QPen(tickColour, 1));
        painter.drawLine(QPointF(tick.x, 0), QPointF(tick.x, 6));
        painter.setPen(labelColour);
        const double textWidth = painter.fontMetrics().horizontalAdvance(tick.label);
        painter.drawText(labelBox(tick.x, textWidth, width(), height()), Qt::AlignCenter, tick.label);
    }
}

} // namespace vorn

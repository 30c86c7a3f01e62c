#include "Views/Kit/ProgressBar.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vorn {

namespace {

constexpr double cornerRadius = 3;

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), fillColor(Theme::progress()) {
    setToolTip(L("Dubbelklik: playhead naar deze positie"));
    setMinimumHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Until the meter clock of the player views takes over, the live fill redraws at display rate.
    frameTimer.setInterval(16);
    connect(&frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressBar::setProgress(double progress) {
    if (progress == fraction) return;
    fraction = progress;
    if (!live) update();
}

void ProgressBar::setLive(LiveProvider provider) {
    live = std::move(provider);
    updateTimer();
    update();
}

void ProgressBar::setTint(const QColor& tint) {
    fillColor = tint;
    update();
}

void ProgressBar::setMarkers(const QList<BarMarker>& markers) {
    if (markers == markerList) return;
    markerList = markers;
    update();
}

double ProgressBar::seekFraction(double x, double width) { return std::clamp(x / std::max(width, 1.0), 0.0, 1.0); }

double ProgressBar::fillWidth(double progress, double width) {
    const double w = width * progress;
    return w > 0 ? w : 0; // also a progress that is not a number
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bounds = rect();
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);

    const double shown = live ? std::clamp(live().value, 0.0, 1.0) : fraction;
    const double w = fillWidth(shown, bounds.width());
    if (w > 0) {
        painter.setBrush(fillColor);
        painter.drawRoundedRect(QRectF(0, 0, w, bounds.height()), cornerRadius, cornerRadius);
    }
    for (const BarMarker& marker : markerList)
        painter.fillRect(QRectF(bounds.width() * marker.fraction - 1, 0, 2, bounds.height()), marker.color);
}

void ProgressBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (seek) seek(seekFraction(event->position().x(), width()));
}

void ProgressBar::showEvent(QShowEvent*) { updateTimer(); }
void ProgressBar::hideEvent(QHideEvent*) { frameTimer.stop(); }

void ProgressBar::updateTimer() {
    if (live && isVisible()) frameTimer.start();
    else frameTimer.stop();
}

} // namespace vorn

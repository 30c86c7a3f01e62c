/*
 * Paints the dark track itself and stacks two child widgets on it: the live fill and, above that,
 * the marker lines. Progress and provider reach the fill through one callback, and both children
 * are fitted to the bar at a resize.
 */
#include "Views/Kit/ProgressBar.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vorn {

namespace {

constexpr double cornerRadius = 3;

} // namespace

// The marker lines above the fill; repainted only when the markers change.
class ProgressBar::MarkerLines : public QWidget {
public:
    explicit MarkerLines(ProgressBar& bar) : QWidget(&bar), owner(bar) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (owner.markers().isEmpty()) return;
        QPainter painter(this);
        // Each line is 2 wide and centred on its fraction: 0.5 of a 200 wide bar covers 99 to 101.
        for (const BarMarker& marker : owner.markers())
            painter.fillRect(QRectF(width() * marker.fraction - 1, 0, 2, height()), marker.color);
    }

private:
    ProgressBar& owner;
};

// The fill is created first, so the later sibling, the lines, lies above it; fillColor is declared
// before fillView and so is ready for it.
ProgressBar::ProgressBar(QWidget* parent)
    : QWidget(parent), fillColor(Theme::progress()), fillView(new LiveFillView(fillColor, cornerRadius, {}, this)),
      markerLines(new MarkerLines(*this)) {
    setToolTip(L("Dubbelklik: playhead naar deze positie"));
    setMinimumHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    installProvider();
}

void ProgressBar::installProvider() {
    // The callback reads live and fraction when called, so their setters only ask for a refresh;
    // the colour is handed over here, so a new tint installs it again.
    fillView->setProvider([this] { return live ? live() : Live{fraction, 0}; }, fillColor);
}

void ProgressBar::setProgress(double progress) {
    if (progress == fraction) return;
    fraction = progress;
    if (!live) fillView->refresh();
}

void ProgressBar::setLive(LiveProvider provider) {
    live = std::move(provider);
    fillView->refresh();
}

void ProgressBar::setTint(const QColor& tint) {
    fillColor = tint;
    installProvider();
}

void ProgressBar::setMarkers(const QList<BarMarker>& markers) {
    if (markers == markerList) return;
    markerList = markers;
    markerLines->update();
}

// A width of 0 divides by 1 instead; x 50 of 200 gives 0.25, and x -3 gives 0.
double ProgressBar::seekFraction(double x, double width) { return std::clamp(x / std::max(width, 1.0), 0.0, 1.0); }

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void ProgressBar::resizeEvent(QResizeEvent*) {
    fillView->setGeometry(rect());
    markerLines->setGeometry(rect());
}

void ProgressBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (seek) seek(seekFraction(event->position().x(), width()));
}

} // namespace vorn

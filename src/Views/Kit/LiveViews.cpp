#include "Views/Kit/LiveViews.h"

#include "Core/Clock.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// At two spans a row (a full stretch and the anti-aliased end), Qt's raster engine keeps a
// fill of this many rows on the painting thread.
constexpr int fillBandRows = 32;

} // namespace

// ---- the live fill -------------------------------------------------------------------

LiveFillView::LiveFillView(const QColor& color, double cornerRadius, Provider source, QWidget* parent)
    : QWidget(parent), provider(std::move(source)), fillColor(color), radius(cornerRadius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

LiveFillView::~LiveFillView() { MeterClock::shared().remove(this); }

void LiveFillView::setProvider(Provider source, const QColor& color) {
    provider = std::move(source);
    if (color != fillColor) {
        fillColor = color;
        QWidget::update();
    }
    refresh();
}

void LiveFillView::refresh() {
    const LiveProgress read = provider ? provider() : LiveProgress{};
    const double W = width();
    if (W <= 0) return;
    // A value or rate that is no number (a plug-in's NaN reaching the deck) stands still at 0.
    const double value = std::isfinite(read.value) ? std::clamp(read.value, 0.0, 1.0) : 0.0;
    const double rate = std::isfinite(read.perSecond) ? read.perSecond : 0.0;
    const double target = value * W;
    const double pointsPerSecond = rate * W;

    if (pointsPerSecond > 0 && target < W - 0.5) {
        const double now = Clock::elapsed();
        if (speed == 0 || std::abs(speed - pointsPerSecond) > 0.01 * pointsPerSecond) {
            startAnimation(target, pointsPerSecond, now);
        } else {
            const double predicted = (now - start) * speed + from;
            if (std::abs(predicted - target) > 1.5) startAnimation(target, pointsPerSecond, now);
        }
    } else {
        if (speed > 0) stopAnimation();
        if (std::abs(target - written) >= 0.5) written = target;
    }
    repaintIfMoved();
    if (moving()) MeterClock::shared().wake();
}

void LiveFillView::startAnimation(double fromWidth, double pointsPerSecond, double now) {
    start = now;
    from = fromWidth;
    speed = pointsPerSecond;
    written = -1;
}

void LiveFillView::stopAnimation() { speed = 0; }

double LiveFillView::currentWidth() const {
    const double W = std::max(0.0, double(width()));
    if (speed > 0) return std::clamp(from + (Clock::elapsed() - start) * speed, 0.0, W);
    return std::clamp(written, 0.0, W);
}

void LiveFillView::repaintIfMoved() {
    const double now = currentWidth();
    if (std::abs(now - painted) * devicePixelRatioF() < 0.5) return;
    // Only the bar's end changes: the stretch between the two ends and the rounded end before
    // them, with a pixel of anti-aliasing. A bar narrower than its two corners is drawn with
    // smaller corners, so it changes as a whole.
    const double shorter = std::min(now, painted), longer = std::max(now, painted);
    const int from = shorter < 2 * radius + 2 ? 0 : int(std::floor(shorter - radius)) - 1;
    painted = now;
    QWidget::update(QRect(QPoint(from, 0), QPoint(int(std::ceil(longer)) + 1, height())));
}

void LiveFillView::paintEvent(QPaintEvent*) {
    if (painted <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor);
    if (radius > 0) {
        painter.drawRoundedRect(QRectF(0, 0, painted, height()), radius, radius);
        return;
    }
    // A tall fill drawn at once is split by Qt's raster engine over its thread pool, which
    // wakes several threads on every frame; bands of a few rows stay on this thread.
    for (int top = 0; top < height(); top += fillBandRows)
        painter.drawRect(QRectF(0, top, painted, std::min(fillBandRows, height() - top)));
}

void LiveFillView::resizeEvent(QResizeEvent*) {
    // A resized bar starts over from its provider.
    stopAnimation();
    written = -1;
    refresh();
}

void LiveFillView::showEvent(QShowEvent*) {
    MeterClock::shared().add(this);
    refresh();
}

void LiveFillView::hideEvent(QHideEvent*) { MeterClock::shared().remove(this); }

// ---- the live text -------------------------------------------------------------------

LiveTextView::LiveTextView(double size, QFont::Weight weight, const QColor& color, Qt::Alignment alignment,
                           Provider source, QWidget* parent)
    : QLabel(parent), provider(std::move(source)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    setFont(font);
    setAlignment(alignment);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setColor(color);
    setText(provider ? provider() : QString());
    fitText();
}

LiveTextView::~LiveTextView() { MeterClock::shared().remove(this); }

void LiveTextView::setProvider(Provider source, const QColor& color) {
    provider = std::move(source);
    setColor(color);
    refresh();
}

void LiveTextView::setColor(const QColor& color) {
    if (textColor == color && textColor.isValid()) return;
    textColor = color;
    QPalette shown = palette();
    shown.setColor(QPalette::WindowText, color);
    setPalette(shown);
}

void LiveTextView::setMoving(std::function<bool()> test) {
    movingTest = std::move(test);
    refresh();
}

void LiveTextView::refresh() {
    if (moving()) MeterClock::shared().wake();
    const QString next = provider ? provider() : QString();
    if (next == text()) return;
    const bool lengthChanged = next.size() != text().size();
    setText(next);
    // With a fixed size the label's own geometry update stays inside it; only a change of
    // length (a monospaced font: of width) lays the surroundings out again.
    if (lengthChanged) fitText();
}

void LiveTextView::fitText() { setFixedSize(QLabel::sizeHint()); }

void LiveTextView::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    MeterClock::shared().add(this);
    refresh();
}

void LiveTextView::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    MeterClock::shared().remove(this);
}

} // namespace vorn

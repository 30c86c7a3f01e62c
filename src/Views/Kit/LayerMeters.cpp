/*
 * Draws level bars whose values are worked out on the meter thread and painted on the main thread.
 * Layout builds the bar rectangles and two cell images, one unlit and one lit. Each refresh turns
 * the provider's readings into shapes under the render lock and asks for a repaint if they
 * changed; painting copies the shapes and lays part of the lit image over the unlit one. A change
 * of size, scale or screen rebuilds the images and forgets the last values. The styles and the dB
 * scale at the top supply the colours and zone limits.
 */
#include "Views/Kit/LayerMeters.h"

#include "Audio/Analysis/Loudness.h"
#include "Audio/Engine/MeterActivity.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"

#include <QCoreApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace vorn {

const QColor& RTW::amber() {
    static const QColor colour = QColor::fromRgbF(1, 0.62f, 0.1f);
    return colour;
}
const QColor& RTW::amberDim() {
    static const QColor colour = QColor::fromRgbF(0.3f, 0.18f, 0.03f);
    return colour;
}
const QColor& RTW::red() {
    static const QColor colour = QColor::fromRgbF(1, 0.18f, 0.12f);
    return colour;
}
const QColor& RTW::redDim() {
    static const QColor colour = QColor::fromRgbF(0.3f, 0.06f, 0.04f);
    return colour;
}

const MeterZone& MeterStyle::zone(double fraction) const {
    static const MeterZone none{0, Qt::transparent, Qt::transparent};
    if (zones.empty()) return none;
    const MeterZone* found = nullptr;
    for (const MeterZone& candidate : zones)
        if (candidate.from <= fraction) found = &candidate;
    return found ? *found : zones.front();
}

const MeterStyle& MeterStyle::bus() {
    // Fixed equivalents of the desktop's green, yellow and red: nothing here follows a theme.
    static const MeterStyle style = [] {
        const QColor unlit = QColor::fromRgbF(0, 0, 0, 0.5f);
        return MeterStyle{false, 0,
                          {{0, QColor(52, 199, 89), unlit},
                           {0.75, QColor(255, 204, 0), unlit},
                           {0.9, QColor(255, 59, 48), unlit}},
                          2, false};
    }();
    return style;
}

MeterStyle MeterStyle::rtw() {
    // With a reference of 0 or higher, red starts at -3 dB, which is 17 / 20 * 0.6 + 0.4 = 0.91 of
    // the bar. With a lower reference it starts at -9 dB, or 0.73.
    const double redFrom = MeterScale::rtwFraction(MeterReference::dBFS() >= 0 ? -3 : -9);
    return MeterStyle{true, 4, {{0, RTW::amber(), RTW::amberDim()}, {redFrom, RTW::red(), RTW::redDim()}}, 3, true};
}

MeterStyle MeterStyle::loudness() {
    // The limits move with the target: at -23, amber would start at -22 (0.372 of the bar) and red
    // at -19 (0.43).
    const double target = Loudness::target();
    return MeterStyle{true,
                      4,
                      {{0, QColor::fromRgbF(0.25f, 0.8f, 0.55f), QColor::fromRgbF(0.05f, 0.18f, 0.12f)},
                       {MeterScale::rtwFraction(target + 1), RTW::amber(), RTW::amberDim()},
                       {MeterScale::rtwFraction(target + 4), RTW::red(), RTW::redDim()}},
                      0, false};
}

// The pieces meet at -40 dB (0.12), -20 dB (0.4) and 0 dB (1), so the bar never jumps, and the top
// 20 dB take 60 percent of its length. Changing one piece means changing its neighbour's offset
// too.
double MeterScale::rtwFraction(double db) {
    if (std::isnan(db) || db < -60) return 0;
    if (db < -40) return (db + 60) / 20 * 0.12;
    if (db < -20) return (db + 40) / 20 * 0.28 + 0.12;
    if (db < 0) return (db + 20) / 20 * 0.6 + 0.4;
    return 1;
}

double MeterReference::dBFS() { return Settings::number(QStringLiteral("pgm.refDBFS"), 0); }

const std::vector<MeterReference::Preset>& MeterReference::presets() {
    static const std::vector<Preset> list{
        {0, L("0 dBFS · digitale schaal (standaard)")},
        {-9, L("−9 dBFS · DIN-PPM, volle uitsturing (+6 dBu bij EBU R68)")},
        {-18, L("−18 dBFS · EBU R68, 0 dBu")},
        {-20, L("−20 dBFS · SMPTE, +4 dBu")},
    };
    return list;
}

// ---- the level-bar view --------------------------------------------------------------

namespace {

// Half points, halves away from zero. A value that is not finite stands for nothing.
double halfPoints(double points) { return std::round(points * 2) / 2; }

// Infinities of either sign count as 0 here, not as a full bar.
double fraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

// What the main thread and the meter thread share; the meter set holds it weakly, so a
// view destroyed during a meter tick leaves that tick a valid object that draws nothing.
struct LayerBarView::Renderer : LiveRefreshing, std::enable_shared_from_this<Renderer> {
    Renderer(MeterStyle look, int bars, Provider provider)
        : style(std::move(look)), count(std::max(bars, 0)), storedProvider(std::move(provider)),
          shapes(size_t(count)) {}

    void refresh() override;
    // At rest: every bar empty and no hold marker, so only a new level can change them.
    bool moving() const override;
    void postRepaint();
    void repaintIfAsked() override;
    QRectF barRect(int i) const;
    double length() const { return style.horizontal ? builtSize.width() : builtSize.height(); }

    const MeterStyle style;
    const int count;
    mutable std::mutex renderLock; // guards everything below but the two flags and `owner`
    Provider storedProvider;
    QSizeF builtSize;         // empty: not built
    double backingScale = 2;  // of the last build
    // Held in points after rounding, not as fractions.
    std::vector<Pair> lastValues;
    std::vector<BarShape> shapes;
    std::atomic<bool> repaintWanted{false}; // the values changed since the last repaint
    // True while a queued repaint call is still on its way to the main thread.
    std::atomic<bool> repaintPosted{false};
    LayerBarView* owner = nullptr; // main thread only; cleared when the view goes
};

// Derived from builtSize, so that must be set first. Two stacked bars in a height of 100 with a
// gap of 4 are 48 high each, and the second starts at 52.
QRectF LayerBarView::Renderer::barRect(int i) const {
    const double W = builtSize.width(), H = builtSize.height(), n = count;
    if (style.horizontal) {
        const double h = std::max(0.0, (H - (n - 1) * style.gap) / n);
        return {0, (style.gap + h) * i, W, h};
    }
    const double w = std::max(0.0, (W - (n - 1) * style.gap) / n);
    return {(style.gap + w) * i, 0, w, H};
}

void LayerBarView::Renderer::refresh() {
    {
        // The provider runs with this lock held, and the mutex is not recursive: a provider that
        // calls shape(), lastValues() or setProvider() on its own view would deadlock.
        std::lock_guard lock(renderLock);
        if (builtSize.width() <= 0 || builtSize.height() <= 0) return;
        const std::vector<Pair> read = storedProvider ? storedProvider() : std::vector<Pair>{};
        const double L = length();
        std::vector<Pair> points;
        points.reserve(read.size());
        for (const Pair& pair : read) {
            const bool hasHold = std::isfinite(pair.hold) && pair.hold >= 0;
            // On a bar of 100 points, a level of 0.333 becomes 33.3 and then 33.5. Changes too
            // small to alter the rounded value therefore cause no repaint.
            points.push_back({halfPoints(fraction(pair.level) * L), hasHold ? halfPoints(fraction(pair.hold) * L) : -1});
        }
        if (points == lastValues) return;
        lastValues = points;

        // T is the marker's slot, with the marker itself one point thinner: cells of 4 give a
        // marker of 3, and solid bars give 1.
        const double T = std::max(2.0, style.segment);
        // Surplus readings are ignored, and a bar without a reading keeps its last shape.
        for (size_t i = 0; i < std::min(size_t(count), points.size()); ++i) {
            BarShape& shape = shapes[i];
            const QRectF R = barRect(int(i));
            const double F = points[i].level;
            shape.bar = R;
            shape.lit = style.horizontal ? QRectF(0, R.top(), F, R.height()) : QRectF(R.left(), R.bottom() - F, R.width(), F);
            double P = points[i].hold;
            // Snaps the marker to the cell grid. With cells of 4, a hold at 33.5 moves to 32 and
            // is drawn from 28 to 31, exactly over one cell.
            if (P > 0 && style.segment > 0) P = std::round(P / style.segment) * style.segment;
            // A hold below T would start before the bar does, so it is not shown.
            shape.holdShown = style.showHold && P >= T;
            if (shape.holdShown) {
                shape.holdColor = style.zone((P - T) / L).on;
                shape.hold = style.horizontal ? QRectF(P - T, R.top(), T - 1, R.height())
                                              : QRectF(R.left(), R.bottom() - P, R.width(), T - 1);
            }
        }
    }
    postRepaint();
}

bool LayerBarView::Renderer::moving() const {
    std::lock_guard lock(renderLock);
    return std::any_of(lastValues.begin(), lastValues.end(),
                       [](const Pair& bar) { return bar.level > 0 || bar.hold >= 0; });
}

void LayerBarView::Renderer::postRepaint() {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (owner) owner->update();
        return;
    }
    // The flag goes up before the clock is asked, so whoever runs repaintIfAsked() next finds it
    // set.
    repaintWanted.store(true, std::memory_order_seq_cst);
    if (MeterClock::shared().takesBarRepaints()) return;
    // One repaint waits at a time, however many ticks change the values before it runs.
    if (repaintPosted.exchange(true)) return;
    QMetaObject::invokeMethod(
        &MeterClock::shared(),
        [self = shared_from_this()] {
            // Cleared before the repaint, so that a change arriving from now on queues a new call
            // instead of being lost.
            self->repaintPosted.store(false);
            self->repaintIfAsked();
        },
        Qt::QueuedConnection);
}

void LayerBarView::Renderer::repaintIfAsked() {
    // Taking the flag down in the same step as reading it lets several calls lead to one update.
    if (repaintWanted.exchange(false, std::memory_order_seq_cst) && owner) owner->update();
}

LayerBarView::LayerBarView(MeterStyle style, int bars, Provider provider, QWidget* parent)
    : QWidget(parent), core(std::make_shared<Renderer>(std::move(style), bars, std::move(provider))) {
    core->owner = this;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

LayerBarView::~LayerBarView() {
    MeterClock::shared().remove(this);
    core->owner = nullptr;
}

void LayerBarView::setProvider(Provider provider) {
    {
        std::lock_guard lock(core->renderLock);
        core->storedProvider = std::move(provider);
    }
    // The beat may be asleep because the old provider was at rest, and the new one would then not
    // be read.
    MeterActivity::wake();
}

const MeterStyle& LayerBarView::style() const { return core->style; }
int LayerBarView::barCount() const { return core->count; }

LayerBarView::BarShape LayerBarView::shape(int bar) const {
    std::lock_guard lock(core->renderLock);
    return bar >= 0 && bar < core->count ? core->shapes[size_t(bar)] : BarShape{};
}

std::vector<LayerBarView::Pair> LayerBarView::lastValues() const {
    std::lock_guard lock(core->renderLock);
    return core->lastValues;
}

bool LayerBarView::isBuilt() const {
    std::lock_guard lock(core->renderLock);
    return !core->builtSize.isEmpty();
}

void LayerBarView::refresh() { core->refresh(); }

std::weak_ptr<LiveRefreshing> LayerBarView::renderer() const { return core; }

void LayerBarView::resizeEvent(QResizeEvent*) { layoutBars(); }

void LayerBarView::layoutBars() {
    const QSizeF size = this->size();
    // Before the window has a native handle its real scale is not known, so 2 is assumed;
    // showEvent() compares it with the real one and rebuilds if they differ.
    const double scale = window()->windowHandle() ? devicePixelRatioF() : 2.0;
    {
        std::lock_guard lock(core->renderLock);
        // An unchanged size stops here, so a caller that needs a rebuild at the same size must
        // first empty builtSize.
        if (size.width() <= 0 || size.height() <= 0 || size == core->builtSize) return;
        core->builtSize = size;
        core->backingScale = scale;
        rebuild();
        // rebuild() has just emptied the bars, so equal readings must not count as unchanged in
        // the next refresh.
        core->lastValues.clear();
    }
    // refresh() takes the render lock itself, so it has to run after the block above has released
    // it.
    refresh();
}

void LayerBarView::rebuild() {
    const MeterStyle& look = core->style;
    const double s = core->backingScale;
    for (int i = 0; i < core->count; ++i) {
        const QRectF R = core->barRect(i);
        BarShape& shape = core->shapes[size_t(i)];
        shape.bar = R;
        shape.lit = look.horizontal ? QRectF(R.left(), R.top(), 0, R.height()) : QRectF(R.left(), R.bottom(), R.width(), 0);
        shape.holdShown = false;
    }
    if (core->count == 0) {
        offCells = onCells = QPixmap();
        return;
    }
    // Every bar has the same size, so one pair of images serves them all.
    const QSizeF cell = core->barRect(0).size();
    // Rounding up avoids cutting off the last part of a pixel: 10.3 points at scale 2 make 21
    // pixels. The minimum of 1 keeps the painters below from opening on a null pixmap.
    const QSize pixels(std::max(1, int(std::ceil(cell.width() * s))), std::max(1, int(std::ceil(cell.height() * s))));
    offCells = QPixmap(pixels);
    onCells = QPixmap(pixels);
    for (QPixmap* image : {&offCells, &onCells}) {
        image->setDevicePixelRatio(s);
        image->fill(Qt::transparent);
    }
    QPainter off(&offCells), on(&onCells);
    const double w = cell.width(), h = cell.height();
    if (look.segment > 0 && look.horizontal) {
        // Each cell is one point narrower than the pitch, which leaves the dark line between
        // cells. A width of 10 with a pitch of 4 gives cells at 0, 4 and 8, the last cut to 2
        // points; a remainder of 1 point or less gets none.
        for (double x = 0; x + 1 < w; x += look.segment) {
            const QRectF cellRect(x, 0, std::min(x + look.segment - 1, w) - x, h);
            const MeterZone& zone = look.zone(x / w);
            off.fillRect(cellRect, zone.off);
            on.fillRect(cellRect, zone.on);
        }
        return;
    }
    off.setRenderHint(QPainter::Antialiasing);
    off.setPen(Qt::NoPen);
    // A solid bar has one unlit colour, that of the first zone, while the lit image below shows
    // every zone.
    off.setBrush(look.zones.empty() ? QColor(Qt::transparent) : look.zones.front().off);
    off.drawRoundedRect(QRectF(0, 0, w, h), 1.5, 1.5);
    for (size_t z = 0; z < look.zones.size(); ++z) {
        const double from = look.zones[z].from;
        const double to = z + 1 < look.zones.size() ? look.zones[z + 1].from : 1.0;
        // Zones count from the bottom but y grows downwards: in a height of 100, the zone from
        // 0.75 to 0.9 covers y 10 to 25.
        const QRectF stretch = look.horizontal ? QRectF(w * from, 0, w * (to - from), h)
                                               : QRectF(0, h * (1 - to), w, h * (to - from));
        on.fillRect(stretch, look.zones[z].on);
    }
}

void LayerBarView::paintEvent(QPaintEvent*) {
    std::vector<BarShape> shapes;
    bool horizontal = false;
    {
        std::lock_guard lock(core->renderLock);
        if (core->builtSize.isEmpty()) return;
        // Working on a copy lets the lock go before drawing, so a refresh on the meter thread need
        // not wait for the painter.
        shapes = core->shapes;
        horizontal = core->style.horizontal;
    }
    QPainter painter(this);
    const double s = offCells.devicePixelRatio();
    for (const BarShape& shape : shapes) {
        const QRectF& R = shape.bar;
        if (R.isEmpty()) continue;
        painter.drawPixmap(R.topLeft(), offCells);
        if (shape.lit.width() > 0 && shape.lit.height() > 0) {
            // The source is in pixels of the image and the target in points. For a vertical bar of
            // 100 with 30 lit at scale 2, it starts at y 140 and is 60 high, so the colours stay
            // in place as the level moves.
            const QRectF source = horizontal
                                      ? QRectF(0, 0, shape.lit.width() * s, R.height() * s)
                                      : QRectF(0, (R.height() - shape.lit.height()) * s, R.width() * s, shape.lit.height() * s);
            painter.drawPixmap(shape.lit, onCells, source);
        }
        if (shape.holdShown) painter.fillRect(shape.hold, shape.holdColor);
    }
}

void LayerBarView::showEvent(QShowEvent*) {
    // The clock holds the view just while it is shown; hideEvent() takes it out again.
    MeterClock::shared().add(this);
    followScreen();
    // Shown in another window or on another screen than it was built for: build again.
    bool rescaled = false;
    {
        std::lock_guard lock(core->renderLock);
        rescaled = !core->builtSize.isEmpty() && core->backingScale != devicePixelRatioF();
        if (rescaled) core->builtSize = QSizeF();
    }
    if (rescaled) layoutBars();
}

void LayerBarView::hideEvent(QHideEvent*) { MeterClock::shared().remove(this); }

void LayerBarView::followScreen() {
    // The view may have moved to another window since the last show, so the old connection goes
    // first and at most one remains.
    QObject::disconnect(screenWatch);
    QWindow* handle = window()->windowHandle();
    if (!handle) return;
    screenWatch = connect(handle, &QWindow::screenChanged, this, [this] {
        {
            std::lock_guard lock(core->renderLock);
            // The size is often the same on the new screen, and without this layoutBars() would
            // return early and keep images of the old scale.
            core->builtSize = QSizeF();
        }
        layoutBars();
    });
}

} // namespace vorn

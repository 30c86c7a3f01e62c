#include "Views/Kit/MeterClock.h"

#include "Audio/Engine/MeterActivity.h"
#include "Views/Kit/LayerMeters.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace vorn {

MeterClock& MeterClock::shared() {
    // Never destroyed: the meter thread runs for the rest of the process.
    static MeterClock* clock = new MeterClock;
    return *clock;
}

void MeterClock::add(QWidget* view) {
    if (!view) return;
    if (auto* bars = qobject_cast<LayerBarView*>(view)) {
        {
            std::lock_guard lock(meterLock);
            const bool member = std::any_of(meterViews.begin(), meterViews.end(),
                                            [bars](const MeterEntry& entry) { return entry.view == bars; });
            if (!member) meterViews.push_back({bars, bars->renderer()});
        }
        startMeterLink();
        MeterActivity::wake();
        return;
    }
    auto* live = dynamic_cast<LiveRefreshing*>(view);
    if (!live) return;
    if (std::none_of(mainViews.begin(), mainViews.end(), [view](const MainEntry& entry) { return entry.view == view; }))
        mainViews.push_back({view, live, view->window()});
    if (!mainTimer) {
        mainTimer = new QTimer(this);
        mainTimer->setTimerType(Qt::PreciseTimer);
        // 16 ms rather than 16.7: every display frame of a 60 Hz screen gets at least one tick.
        mainTimer->setInterval(16);
        connect(mainTimer, &QTimer::timeout, this, &MeterClock::mainFrame);
    }
    wake();
}

void MeterClock::wake() {
    if (!mainTimer || mainTimer->isActive()) return;
    mainBeating.store(true, std::memory_order_seq_cst);
    mainTimer->start();
}

// A bar that asks for a repaint as the beat stops either sees the beat stopped and
// posts the repaint itself, or is repainted here.
void MeterClock::stopMainBeat() {
    mainTimer->stop();
    mainBeating.store(false, std::memory_order_seq_cst);
    repaintAskedBars();
}

// The kept lists are taken out while in use: a nested call gets lists of its own.
void MeterClock::repaintAskedBars() {
    std::vector<std::shared_ptr<LiveRefreshing>> bars = std::move(askedBars);
    meterRenderers(bars);
    for (const auto& bar : bars) bar->repaintIfAsked();
    bars.clear();
    askedBars = std::move(bars);
}

// Held here, a bar destroyed on the main thread meanwhile leaves a valid renderer.
void MeterClock::meterRenderers(std::vector<std::shared_ptr<LiveRefreshing>>& bars) {
    bars.clear();
    std::lock_guard lock(meterLock);
    bars.reserve(meterViews.size());
    for (const MeterEntry& entry : meterViews)
        if (auto renderer = entry.renderer.lock()) bars.push_back(std::move(renderer));
}

void MeterClock::remove(QWidget* view) {
    if (auto* bars = qobject_cast<LayerBarView*>(view)) {
        std::lock_guard lock(meterLock);
        std::erase_if(meterViews, [bars](const MeterEntry& entry) { return entry.view == bars; });
        return;
    }
    std::erase_if(mainViews, [view](const MainEntry& entry) { return entry.view.isNull() || entry.view == view; });
    if (mainViews.empty() && mainTimer) {
        stopMainBeat();
        mainTimer->deleteLater();
        mainTimer = nullptr;
    }
}

bool MeterClock::windowCanBeSeen(const QWidget& window) {
    if (window.isMinimized()) return false;
    const QWindow* handle = window.windowHandle();
    return handle && handle->isExposed();
}

void MeterClock::mainFrame() {
    std::vector<MainEntry> views = std::move(frameViews);
    views.assign(mainViews.begin(), mainViews.end()); // a refresh may add or remove views
    std::vector<WindowSight> seen = std::move(sights);
    seen.clear();
    bool anyMoving = false;
    for (const MainEntry& entry : views) {
        if (!entry.view || !entry.window) continue;
        const QWidget* window = entry.window.data();
        auto sight = std::find_if(seen.begin(), seen.end(),
                                  [window](const WindowSight& known) { return known.window == window; });
        if (sight == seen.end()) sight = seen.insert(seen.end(), {window, windowCanBeSeen(*window)});
        // Hidden itself or in a hidden container, it is not drawn.
        if (sight->seen && entry.view->isVisible()) entry.live->refresh();
        // A view not exposed yet counts too: its window sends no event once it is.
        anyMoving = anyMoving || entry.live->moving();
    }
    views.clear();
    frameViews = std::move(views);
    sights = std::move(seen);
    repaintAskedBars();
    // Nothing moves: no beats until a view moves again or is shown. A hidden or
    // minimised window's views have left the set.
    if (!anyMoving && mainTimer) stopMainBeat();
}

bool MeterClock::meterFrame() {
    std::vector<std::shared_ptr<LiveRefreshing>> bars;
    meterRenderers(bars);
    bool atRest = true;
    for (const auto& view : bars) {
        view->refresh();
        atRest = atRest && !view->moving();
    }
    return atRest;
}

bool MeterClock::meterBeatResting() { return MeterActivity::resting(); }

double MeterClock::meterRate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0;
    return std::isfinite(rate) && rate >= 1 ? rate : 60;
}

void MeterClock::startMeterLink() {
    if (meterRunning.load(std::memory_order_acquire)) return;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / meterRate()));
    try {
        std::thread([this, period] {
            pthread_setname_np(pthread_self(), "Vorn meter"); // found by name in a profile
            auto next = std::chrono::steady_clock::now();
            for (;;) {
                next += period;
                std::this_thread::sleep_until(next);
                // After a stall, go on from now instead of catching up with a burst of ticks.
                const auto now = std::chrono::steady_clock::now();
                if (now - next > period) next = now;
                if (!meterFrame()) continue;
                // Every bar is at rest: sleep until something may move one. The frame
                // after a wake comes a period later, so the beat never runs faster.
                const uint32_t ticket = MeterActivity::beginRest();
                if (!meterFrame()) {
                    MeterActivity::endRest();
                    continue;
                }
                MeterActivity::rest(ticket);
                next = std::chrono::steady_clock::now();
            }
        }).detach();
    } catch (const std::system_error&) {
        return; // the next level-bar registration tries again
    }
    meterRunning.store(true, std::memory_order_release);
}

} // namespace vorn

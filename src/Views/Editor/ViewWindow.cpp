/*
 * Moves and scales a timeline's visible window, for scrolling and zooming by hand and for
 * following a playhead.
 */
#include "Views/Editor/ViewWindow.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Where two bounds cross, the upper one wins.
double bounded(double value, double low, double high) { return std::min(std::max(value, low), high); }

} // namespace

void ViewWindow::pan(double dx, double factor, double fraction, double width, double minVisible, double total) {
    if (!std::isfinite(dx)) dx = 0;
    if (!std::isfinite(factor) || factor <= 0) factor = 1;
    if (!std::isfinite(fraction)) fraction = 0;
    double s = std::isfinite(start) ? start : 0;
    double v = std::isfinite(visible) ? visible : minVisible;
    if (factor != 1) {
        // The time under the pointer stays put: from 100 with 40 s in view, factor 2 at fraction
        // 0.25 holds 110 and gives 20 s from 105.
        const double anchor = s + v * fraction;
        v = bounded(v / factor, minVisible, total + 2);
        s = anchor - fraction * v;
    }
    // Uses the new span, so panning matches the zoomed scale.
    if (dx != 0) s -= dx / std::max(width, 1.0) * v;
    s = bounded(s, -0.5 * v, total - 0.5 * v);
    visible = v;
    start = s;
}

void ViewWindow::follow(double t, double total) {
    if (!std::isfinite(t)) return;
    if (start <= t && t <= start + 0.92 * visible) return;
    start = bounded(t - 0.1 * visible, -0.5 * visible, total - 0.5 * visible);
}

} // namespace vorn

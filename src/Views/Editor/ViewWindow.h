#pragma once

namespace vorn {

// The view window of an editor timeline: the time at its left edge and the span across
// its width, in timeline seconds.
struct ViewWindow {
    double start = 0;
    double visible = 1;

    // Zoom by `factor` about the time under `fraction` of the width, then pan by `dx`
    // points (positive: to earlier times); at most half the window before 0 and at least
    // half of it before `total`.
    void pan(double dx, double factor, double fraction, double width, double minVisible, double total);
    // Keeps a playhead at time t in view: when it leaves the window or enters its last
    // 8 %, the window moves to put it at a tenth of the width.
    void follow(double t, double total);

    bool operator==(const ViewWindow&) const = default;
};

} // namespace vorn

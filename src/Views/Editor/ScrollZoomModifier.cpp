#include "Views/Editor/ScrollZoomModifier.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vorn {

ScrollZoomModifier::ScrollZoomModifier(QWidget& target, Handler handler)
    : QObject(&target), target(&target), handler(std::move(handler)) {
    target.setMouseTracking(true);
    target.setAttribute(Qt::WA_Hover);
    target.installEventFilter(this);
}

double ScrollZoomModifier::anchor() const {
    const double width = target ? target->width() : 1;
    return std::clamp(hover.value_or(0) / std::max(width, 1.0), 0.0, 1.0);
}

// The children of the timeline (lanes, handles) report the pointer in their own
// coordinates; the hover position is kept in the timeline's.
bool ScrollZoomModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        hover = static_cast<QEnterEvent*>(event)->position().x();
        break;
    case QEvent::HoverMove:
        hover = static_cast<QHoverEvent*>(event)->position().x();
        break;
    case QEvent::MouseMove:
        hover = static_cast<QMouseEvent*>(event)->position().x();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hover.reset();
        break;
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture) break;
        hover = gesture->position().x();
        handler(0, 1 + gesture->value(), anchor());
        event->accept();
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        hover = wheel->position().x(); // the wheel tells where the pointer is
        // Precise deltas (a trackpad, a smooth mouse) count in points; wheel notches in
        // lines of 120, each worth eight points.
        const bool precise = !wheel->pixelDelta().isNull();
        const double m = precise ? 1 : 8;
        const double dx = precise ? wheel->pixelDelta().x() : wheel->angleDelta().x() / 120.0;
        const double dy = precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
        if (wheel->modifiers() & Qt::AltModifier) {
            const double d = std::fabs(dy) < std::fabs(dx) ? dx : dy;
            handler(0, std::pow(1.01, m * d), anchor());
        } else if (std::fabs(dy) > std::fabs(dx)) {
            handler(0, std::pow(1.01, m * dy), anchor());
        } else {
            handler(dx * m, 1, anchor());
        }
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorn

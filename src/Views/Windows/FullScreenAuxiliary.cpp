#include "Views/Windows/FullScreenAuxiliary.h"

namespace vorn {

FullScreenAuxiliary::FullScreenAuxiliary(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FullScreenAuxiliary::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (applied) return;
    // After the current event: by then the view stands in its window.
    QMetaObject::invokeMethod(this, &FullScreenAuxiliary::raiseWindow, Qt::QueuedConnection);
}

void FullScreenAuxiliary::raiseWindow() {
    QWidget* frame = window();
    if (applied || !frame || frame == this) return;
    applied = true;
    if (frame->windowFlags() & Qt::WindowStaysOnTopHint) return;
    const bool shown = frame->isVisible();
    // Changing a window's flags hides it; show it again where it was. By its frame: the
    // inner rectangle, put back before the window manager told its frame, would move the
    // frame up and left by the title bar.
    const QPoint where = frame->pos();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) {
        frame->move(where);
        frame->show();
    }
}

} // namespace vorn

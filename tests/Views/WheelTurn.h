#pragma once

// A turn of the mouse wheel as the window system delivers it: to the part under the
// pointer, on to its parents for as long as it is ignored, and giving the focus to a part
// that takes the focus from the wheel.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace vorn::test {

// `notches` steps of the wheel with the pointer resting at `at` in the window: down
// (scrolling the page on) when positive, up when negative. Each step goes to whatever
// is under the pointer by then.
inline void turnWheel(QWidget& window, QPoint at, int notches) {
    for (int i = 0; i < std::abs(notches); ++i) {
        QWidget* target = window.childAt(at);
        if (!target) target = &window;
        const QPointF local = target->mapFrom(&window, at);
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system's own: sendEvent would mark it as the program's, which
        // Qt hands to the receiver alone.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(target, &wheel);
    }
}

// With the pointer over the middle of `part`.
inline void turnWheelOver(QWidget& part, int notches) {
    QWidget& window = *part.window();
    turnWheel(window, part.mapTo(&window, part.rect().center()), notches);
}

} // namespace vorn::test

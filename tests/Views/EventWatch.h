#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace vorn::test {

// Counts the events of one type an object receives while it lives; for paint events it
// also gathers the region they asked to be drawn.
class EventWatch : public QObject {
public:
    explicit EventWatch(QObject& watched, QEvent::Type watchedType = QEvent::Paint) : type(watchedType) {
        watched.installEventFilter(this);
    }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != type) return false;
        ++count;
        if (type == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QEvent::Type type;
};

} // namespace vorn::test

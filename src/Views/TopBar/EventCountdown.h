#pragma once

#include "Views/Windows/ServiceHooks.h"

#include <QColor>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

namespace vorn {

// The last 15 minutes before the next timed event, counted down; a click opens the events
// window. Hidden (taking no room) otherwise. Shown, it follows the second beat; hidden, one
// timer brings it back when the event's last 15 minutes begin. It also looks at every
// change of the scheduler's next event, which the scheduler publishes only when that
// event changes.
class EventCountdown : public QWidget {
    Q_OBJECT
public:
    explicit EventCountdown(QWidget* parent = nullptr);

    static bool visible(const std::optional<ServiceHooks::UpcomingEvent>& upcoming, const QDateTime& now);
    static qint64 remainingSeconds(const QDateTime& at, const QDateTime& now);
    static QString label(const ServiceHooks::UpcomingEvent& event); // name or kind label, and the time
    static bool urgent(qint64 remaining) { return remaining < 60; }

    void tick();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* symbol;
    QLabel* title;
    QLabel* count;
    QTimer appearance;
    bool warning = false;
};

} // namespace vorn

#include "Audio/RepeatingTimer.h"

#include <QTimer>

namespace vorn::RepeatingTimer {

Handle start(int intervalMS, std::function<void()> tick) {
    auto timer = std::make_unique<QTimer>();
    // Precise: the performance monitor measures the timer's lateness.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(intervalMS);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
    timer->start();
    return timer;
}

} // namespace vorn::RepeatingTimer

#pragma once

#include <QDateTime>
#include <functional>

namespace vorn {

// Every rule about wall time or elapsed time reads the time here, so tests can
// run hour and minute rules without waiting. The default is the system clock.
class Clock {
public:
    struct Source {
        std::function<QDateTime()> now;  // wall time
        std::function<double()> elapsed; // monotonic seconds since an arbitrary start
    };

    static QDateTime now();
    static double elapsed();

    // Replaces the time source for the whole process; an empty source restores the system clock.
    static void install(Source source);
    static void reset();
};

// A clock for tests: time stands still until advanced.
class ManualClock {
public:
    explicit ManualClock(QDateTime start);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(double seconds);
    void set(QDateTime now);

private:
    struct State;
    std::shared_ptr<State> state;
};

} // namespace vorn

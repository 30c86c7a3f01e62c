/*
 * Hands out wall time and elapsed seconds from the installed source, or from the system when none
 * is installed. ManualClock installs two functions that read its own State, so advance() and set()
 * change the time the whole process sees until its destructor resets the source.
 */
#include "Core/Clock.h"

#include <QElapsedTimer>
#include <memory>
#include <mutex>

namespace vorn {

namespace {

std::mutex sourceMutex;
std::shared_ptr<const Clock::Source> installed;

// Returns a shared copy, so the source is called outside the lock and stays alive when another
// thread replaces it meanwhile.
std::shared_ptr<const Clock::Source> current() {
    std::lock_guard lock(sourceMutex);
    return installed;
}

double systemElapsed() {
    // Starts at the first call, which therefore returns nearly 0.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(started.nsecsElapsed()) / 1e9;
}

} // namespace

QDateTime Clock::now() {
    const auto source = current();
    return source && source->now ? source->now() : QDateTime::currentDateTime();
}

double Clock::elapsed() {
    const auto source = current();
    return source && source->elapsed ? source->elapsed() : systemElapsed();
}

void Clock::install(Source source) {
    std::lock_guard lock(sourceMutex);
    installed = std::make_shared<const Source>(std::move(source));
}

void Clock::reset() {
    std::lock_guard lock(sourceMutex);
    installed.reset();
}

struct ManualClock::State {
    std::mutex mutex;
    QDateTime now;
    double elapsed = 0;
};

ManualClock::ManualClock(QDateTime start) : state(std::make_shared<State>()) {
    state->now = std::move(start);
    // The functions share ownership of State, so a call still running elsewhere can outlive the
    // ManualClock.
    auto shared = state;
    Clock::install({[shared] {
                        std::lock_guard lock(shared->mutex);
                        return shared->now;
                    },
                    [shared] {
                        std::lock_guard lock(shared->mutex);
                        return shared->elapsed;
                    }});
}

ManualClock::~ManualClock() { Clock::reset(); }

void ManualClock::advance(double seconds) {
    std::lock_guard lock(state->mutex);
    // Wall time moves in whole milliseconds: 0.0015 s adds 1 ms here and 0.0015 to elapsed.
    state->now = state->now.addMSecs(qint64(seconds * 1000.0));
    state->elapsed += seconds;
}

void ManualClock::set(QDateTime now) {
    std::lock_guard lock(state->mutex);
    // Needs the old moment, so it comes before the assignment: from 12:00:00 to 12:00:30 adds 30.
    state->elapsed += double(state->now.msecsTo(now)) / 1000.0;
    state->now = std::move(now);
}

} // namespace vorn

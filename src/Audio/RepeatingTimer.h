#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace vorn {

// A repeating main-thread timer that a service starts and drops again. Services
// take a Factory so that tests can tick them by hand: the 0.25 s and 2 s rules then
// run without waiting on the wall clock.
namespace RepeatingTimer {

// Dropping the handle stops the timer.
using Handle = std::unique_ptr<QObject>;
using Factory = std::function<Handle(int intervalMS, std::function<void()> tick)>;

// A precise QTimer on the calling thread's event loop.
Handle start(int intervalMS, std::function<void()> tick);

} // namespace RepeatingTimer

} // namespace vorn

#pragma once

#include <functional>

namespace vorn::MainThread {

bool isCurrent();
// Runs the task on the main thread's event loop, after what is already queued there.
void post(std::function<void()> task);

} // namespace vorn::MainThread

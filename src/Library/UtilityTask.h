#pragma once

#include <functional>

namespace vorn::UtilityTask {

// Runs long library work (an import, a batch analysis) on a thread of its own at a
// lowered priority, so playout and the interface keep the processor they need.
void start(std::function<void()> work);

// Runs a step on the main thread and waits for it: the library's published state
// changes there, and a batch takes its next track only after the step is done. Runs
// at once when called on the main thread. Returns without running it when the
// application is gone.
void onMainAndWait(const std::function<void()>& step);

} // namespace vorn::UtilityTask

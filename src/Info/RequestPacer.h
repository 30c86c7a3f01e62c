#pragma once

#include <mutex>
#include <optional>

namespace vorn {

// Spaces the starts of the requests to one web service. A request takes its start slot
// before it waits, so requests that wait side by side (a batch beside the playing item's
// lookup) never start inside the interval. Slots lie on the Clock::elapsed() time line.
// Any thread.
class RequestPacer {
public:
    explicit RequestPacer(double interval) : interval(interval) {}

    // The later of now plus `atLeast` and the last slot plus the interval; that slot is
    // then taken.
    double reserve(double atLeast = 0);

private:
    const double interval;
    std::mutex mutex;
    std::optional<double> lastSlot; // none yet: the distant past
};

} // namespace vorn

/*
 * Hands out start slots under a lock without ever sleeping; waiting until the slot is the caller's
 * part.
 */
#include "Info/RequestPacer.h"

#include "Core/Clock.h"

#include <algorithm>

namespace vorn {

double RequestPacer::reserve(double atLeast) {
    std::lock_guard lock(mutex);
    double slot = Clock::elapsed() + std::max(0.0, atLeast);
    if (lastSlot) slot = std::max(slot, *lastSlot + interval);
    lastSlot = slot;
    return slot;
}

} // namespace vorn

/*
 * Reads the steady clock, or a replacement source held in an atomic pointer.
 */
#include "Audio/Engine/HostClock.h"

#include <atomic>
#include <chrono>

namespace vorn::HostClock {

namespace {
std::atomic<Source> override{nullptr};
}

uint64_t now() noexcept {
    // Loaded once, so a concurrent reset to null cannot come between the test and the call.
    if (const Source source = override.load(std::memory_order_acquire)) return source();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

double mediaTime() noexcept { return double(now()) / 1e9; }

void setSource(Source source) noexcept { override.store(source, std::memory_order_release); }

} // namespace vorn::HostClock

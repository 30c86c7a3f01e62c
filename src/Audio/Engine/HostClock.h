#pragma once

#include <cstdint>

namespace vorn::HostClock {

// The monotonic clock the render path and the meters read, in nanoseconds.
// Real-time safe. Tests may replace the source to make loads and meter decay exact.
uint64_t now() noexcept;
// The same clock in seconds (the meters' media time).
double mediaTime() noexcept;

using Source = uint64_t (*)() noexcept;
void setSource(Source source) noexcept; // nullptr restores the system clock

} // namespace vorn::HostClock

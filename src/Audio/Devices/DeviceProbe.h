#pragma once

#include <QSet>
#include <cstdint>
#include <functional>

namespace vorn::DeviceProbe {

// Whether the output device answers, waiting at most 1.5 s (main thread, while routing).
bool responds(uint32_t id);
// Answers from memory at once; starts a background probe when memory has no answer.
bool knownGood(uint32_t id);
// Keeps only the given devices in memory (the device watch passes the ids present).
void forget(const QSet<uint32_t>& except);

// Tests stand in for a device that hangs or fails, which a JACK dummy server cannot
// do; the function runs on the probe's thread. An empty function restores the probe
// of the server. The memory is cleared either way.
void setProbeForTesting(std::function<bool(uint32_t)> probe);

} // namespace vorn::DeviceProbe

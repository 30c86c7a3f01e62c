#pragma once

#include <QSet>
#include <cstdint>

namespace vorn::DeviceProbe {

// Whether the output device answers, waiting at most 1.5 s (main thread, while routing).
bool responds(uint32_t id);
// Answers from memory at once; starts a background probe when memory has no answer.
bool knownGood(uint32_t id);
// Keeps only the given devices in memory (the device watch passes the ids present).
void forget(const QSet<uint32_t>& except);

} // namespace vorn::DeviceProbe

#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QUrl>
#include <optional>

namespace vorn::OnsetFinder {

// Closed range of file time in seconds.
struct TimeRange {
    double lower = 0;
    double upper = 0;
};

// The moment a voice comes in within a window around the first singing: the first
// spectral-flux peak (250–4000 Hz) whose energy stays clearly raised afterwards, in
// seconds of file time. Synchronous; nothing when there is too little audio or no
// such peak.
std::optional<double> vocalOnset(const QUrl& url, TimeRange range);
std::optional<double> vocalOnset(AudioFrameSource& source, TimeRange range);

} // namespace vorn::OnsetFinder

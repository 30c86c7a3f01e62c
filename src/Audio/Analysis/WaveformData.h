#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace vorn {

// The overview of a whole audio file: the peak level of fixed time buckets, linear
// (1.0 full scale; float files may go above). Immutable once built, cheap to copy
// (the peaks are shared) and safe to hand between threads. Two overviews are equal
// when they come from the same build.
struct WaveformData {
    QUuid id;
    QList<float> peaks;
    double duration = 0; // seconds: frames ÷ rate

    bool operator==(const WaveformData& other) const { return id == other.id; }

    // The largest bucket value covering a..b seconds; 0 without peaks.
    float peak(double from, double to) const;

    // 100 buckets per second, at least 2000 and at most 60000.
    static int bucketCount(double duration);
    // One pass over the source from its start. Nothing when it has no frames or no
    // rate, or when `cancelled` (asked between blocks) says so; a read that fails half
    // way keeps what was read, the later buckets staying 0.
    static std::optional<WaveformData> build(AudioFrameSource& source,
                                             const std::function<bool()>& cancelled = {});
};

} // namespace vorn

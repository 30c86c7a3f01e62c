#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QFuture>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>

namespace vorn::Loudness {

// Gated integrated loudness (BS.1770) and sample peak of a stretch of a file.
struct Result {
    double lufs = 0;   // LUFS
    double peakDB = 0; // dBFS, never below −180
    bool operator==(const Result&) const = default;
};

inline constexpr const char* targetKey = "lufsTarget";
inline constexpr const char* preventClippingKey = "lufsPreventClipping";
inline constexpr double defaultTarget = -10;
inline constexpr bool defaultPreventClipping = true;

// Synchronous, may run for seconds; for background threads. Times are seconds of file
// time; nothing when the file cannot be read, the stretch is 0.4 s or shorter, fewer
// than four 100 ms hops were read, every block fails the gates, or a time is not finite.
std::optional<Result> measure(const QUrl& url, double from, double to);
// The same on a source already open. `cancelled`, when given, is asked between chunks;
// a cancelled measurement gives nothing.
std::optional<Result> measure(AudioFrameSource& source, double from, double to,
                              const std::function<bool()>& cancelled = {});

// The measurement on the analysis pool, remembered for the rest of the run by file,
// stretch and the file's size and modification time. Failures are not remembered.
QFuture<std::optional<Result>> measureAsync(const QUrl& url, double from, double to);

// "path|startMs|endMs", each time in whole milliseconds truncated toward zero.
QString cacheKey(const QString& path, double from, double to);

double target();        // "lufsTarget", −10 when absent or not a number
bool preventClipping(); // "lufsPreventClipping", true when absent or not a flag

// The two K-weighting sections (high shelf, then high pass), each b0, b1, b2, a1, a2.
std::array<double, 10> kWeighting(double sampleRate);

// The playback gain in dB that brings the file to the target: the peak kept at or
// below −1 dBFS when clipping prevention is on, limited to −24 … 12, in tenths of a dB.
double normalizationGain(const Result& result);

} // namespace vorn::Loudness

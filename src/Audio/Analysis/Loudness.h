#pragma once

#include "Audio/Analysis/AudioFrameSource.h"

#include <QFuture>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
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

// The same measurement on frames handed over in order, in blocks of any size, so one
// read of a file can feed it beside other measures. The rules about too short a
// stretch are the caller's; the rest of `measure`'s rules for nothing are its own.
class Meter {
public:
    Meter(double fs, int channels);
    ~Meter();
    bool valid() const { return filter != nullptr; }
    // False when the filter fails; the meter then gives nothing.
    bool add(const float* interleaved, qint64 frames);
    std::optional<Result> result() const;

private:
    struct Filter;
    std::unique_ptr<Filter> filter;
    int channels;
    qint64 hop;
    qint64 frames = 0;
    bool failed = false;
};

// The frames [first, end) that `measure` reads, or nothing when the stretch is too
// short or a time is not finite.
std::optional<std::pair<qint64, qint64>> frameRange(double fs, qint64 lengthFrames, double from, double to);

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

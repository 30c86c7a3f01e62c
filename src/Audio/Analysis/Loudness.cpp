/*
 * Measures the loudness and peak of a stretch of audio and turns such a result into a playback
 * gain. A measurement converts seconds to frames, rejects stretches that are too short, then feeds
 * a meter chunk by chunk; the meter asks libebur128 for its figures at the end. The asynchronous
 * entry runs the same work on a thread pool behind a result cache shared by all its callers. The
 * gain step needs only a finished result and the current settings.
 */
#include "Audio/Analysis/Loudness.h"

#include "Audio/Analysis/AnalysisThreads.h"
#include "Core/Settings.h"

#include <QFileInfo>
#include <QHash>
#include <QPromise>
#include <QThreadPool>
#include <cmath>
#include <ebur128.h>
#include <mutex>
#include <numbers>

namespace vorn::Loudness {

namespace {

// Must be held for every use of the table below, which is touched both by the requesting thread
// and by pool workers.
std::mutex cacheLock;
QHash<QString, Result>& cache() {
    static QHash<QString, Result> results;
    return results;
}

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// The stored key plus what tells a replaced file from the one measured before.
QString identityKey(const QUrl& url, double from, double to) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QFileInfo info(path);
    // An empty key switches caching off for the request: nothing is looked up or stored, but the
    // measurement still runs.
    if (!info.exists()) return {};
    return cacheKey(path, from, to) + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

std::optional<Result> measure(const QUrl& url, double from, double to) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return measure(*source, from, to);
}

std::optional<std::pair<qint64, qint64>> frameRange(double fs, qint64 lengthFrames, double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to) || !(fs > 0)) return std::nullopt;
    const qint64 startFrame = qint64(std::max(from, 0.0) * fs);
    // Taking the larger time makes a reversed stretch empty rather than negative: from 5 to 3 puts
    // both ends at 5 s, and the length check turns it away.
    const qint64 endFrame = std::min(lengthFrames, qint64(std::max(from, to) * fs));
    // At 48 kHz, 19200 frames are refused and 19201 pass.
    if (endFrame - startFrame <= qint64(0.4 * fs)) return std::nullopt;
    return std::pair{startFrame, endFrame};
}

std::optional<Result> measure(AudioFrameSource& source, double from, double to,
                              const std::function<bool()>& cancelled) {
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (channels <= 0) return std::nullopt;
    const auto range = frameRange(fs, source.lengthFrames(), from, to);
    if (!range || !source.seek(range->first)) return std::nullopt;
    Meter meter(fs, channels);
    if (!meter.valid()) return std::nullopt;

    // Twenty 100 ms hops, so cancellation is asked about once per two seconds of audio; at 44.1
    // kHz a chunk is 88200 frames.
    const qint64 capacity = 20 * std::max<qint64>(1, qint64(fs / 10));
    std::vector<float> buffer(size_t(capacity) * size_t(channels));
    qint64 wanted = range->second - range->first;
    while (wanted > 0) {
        if (cancelled && cancelled()) return std::nullopt;
        const qint64 got = source.read(buffer.data(), std::min(wanted, capacity));
        // A read error ends reading; what was read before it is measured.
        if (got <= 0) break;
        if (!meter.add(buffer.data(), got)) return std::nullopt;
        wanted -= got;
    }
    return meter.result();
}

// BS.1770 filtering and gating as libebur128 implements them; the rules for when there
// is no result are ours and checked around it.
struct Meter::Filter {
    std::unique_ptr<ebur128_state, StateDeleter> state;
};

Meter::Meter(double fs, int channels) : channels(channels), hop(std::max<qint64>(1, qint64(fs / 10))) {
    // Each early return leaves the filter null, which is how valid() reports that construction
    // failed.
    if (!(fs > 0) || channels <= 0) return;
    std::unique_ptr<ebur128_state, StateDeleter> state(ebur128_init(
        unsigned(channels), (unsigned long)std::lround(fs), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
    if (!state) return;
    // Every channel counts with weight 1.0. The library's default map would weight a
    // fourth and fifth channel as surrounds (1.41) and leave out a sixth; "centre" is a
    // channel type of weight 1.0.
    for (int c = 0; c < channels; ++c)
        if (ebur128_set_channel(state.get(), unsigned(c), EBUR128_CENTER) != EBUR128_SUCCESS) return;
    filter = std::make_unique<Filter>(Filter{std::move(state)});
}

Meter::~Meter() = default;

bool Meter::add(const float* interleaved, qint64 count) {
    if (!filter || failed) return false;
    if (ebur128_add_frames_float(filter->state.get(), interleaved, size_t(count)) != EBUR128_SUCCESS) {
        failed = true;
        return false;
    }
    frames += count;
    return true;
}

std::optional<Result> Meter::result() const {
    // Whole hops are counted: at 48 kHz a hop is 4800 frames, so 19199 frames make three and give
    // nothing, while 19200 make four.
    if (!filter || failed || frames / hop < 4) return std::nullopt;
    ebur128_state* state = filter->state.get();
    double lufs = 0;
    if (ebur128_loudness_global(state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return std::nullopt; // every block below the absolute or relative gate
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_sample_peak(state, unsigned(c), &channelPeak) != EBUR128_SUCCESS) return std::nullopt;
        if (std::isfinite(channelPeak)) peak = std::max(peak, channelPeak);
    }
    return Result{lufs, 20 * std::log10(std::max(peak, 1e-9))};
}

QFuture<std::optional<Result>> measureAsync(const QUrl& url, double from, double to) {
    // QPromise can be moved but not copied; the shared pointer lets the lambda hold it and keeps
    // it alive until the worker is done.
    auto promise = std::make_shared<QPromise<std::optional<Result>>>();
    QFuture<std::optional<Result>> future = promise->future();
    promise->start();
    // Taken before measuring, so a result is filed under the size and time the file had when it
    // was requested.
    const QString key = identityKey(url, from, to);
    if (!key.isEmpty()) {
        std::lock_guard guard(cacheLock);
        const auto found = cache().constFind(key);
        if (found != cache().constEnd()) {
            promise->addResult(std::optional<Result>(*found));
            promise->finish();
            return future;
        }
    }
    // The lock is not held while measuring, so a long measurement never blocks a lookup. Two
    // requests for one key that both miss will both measure, and the later insert replaces the
    // earlier.
    AnalysisThreads::pool().start([promise, url, from, to, key] {
        std::optional<Result> result;
        if (std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url))
            result = measure(*source, from, to, [&] { return promise->isCanceled(); });
        if (result && !key.isEmpty() && !promise->isCanceled()) {
            std::lock_guard guard(cacheLock);
            cache().insert(key, *result);
        }
        // Reached on failure too, so the future then carries an empty optional and still finishes.
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

QString cacheKey(const QString& path, double from, double to) {
    // 12.3456 s becomes 12345, so times within the same millisecond share a key.
    const auto millis = [](double seconds) { return QString::number(qint64(std::trunc(seconds * 1000))); };
    return path + QLatin1Char('|') + millis(from) + QLatin1Char('|') + millis(to);
}

double target() { return Settings::number(QString::fromLatin1(targetKey), defaultTarget); }

bool preventClipping() {
    return Settings::flag(QString::fromLatin1(preventClippingKey), defaultPreventClipping);
}

std::array<double, 10> kWeighting(double fs) {
    // Slots 0–4 hold the shelf and 5–9 the high pass. The tangent fits each corner frequency to
    // the sampling rate, and dividing by a0 gives the form with a0 = 1; the high pass keeps its
    // numerator at 1, −2, 1 undivided.
    std::array<double, 10> c{};
    {
        const double K = std::tan(std::numbers::pi * 1681.974450955533 / fs);
        const double P = K / 0.7071752369554196;
        const double Vh = 1.5848647011308556;
        const double Vb = 1.2587209302325617;
        const double a0 = 1 + P + K * K;
        c[0] = (Vh + Vb * P + K * K) / a0;
        c[1] = 2 * (K * K - Vh) / a0;
        c[2] = (Vh - Vb * P + K * K) / a0;
        c[3] = 2 * (K * K - 1) / a0;
        c[4] = (1 - P + K * K) / a0;
    }
    {
        const double K = std::tan(std::numbers::pi * 38.13547087602444 / fs);
        const double P = K / 0.5003270373238773;
        const double a0 = 1 + P + K * K;
        c[5] = 1;
        c[6] = -2;
        c[7] = 1;
        c[8] = 2 * (K * K - 1) / a0;
        c[9] = (1 - P + K * K) / a0;
    }
    return c;
}

double normalizationGain(const Result& result) {
    double g = target() - result.lufs;
    // With a target of −10, a file at −14 LUFS peaking at −3 dB asks for 4 dB but gets 2, which
    // puts its peak at −1.
    if (preventClipping() && (-1 - result.peakDB) < g) g = -1 - result.peakDB;
    // NaN passes no ordinary comparison, so it is tested by name and ends at the quiet limit
    // rather than the loud one.
    if (std::isnan(g) || g < -24) g = -24;
    if (g >= 12) g = 12;
    return std::round(g * 10) / 10;
}

} // namespace vorn::Loudness

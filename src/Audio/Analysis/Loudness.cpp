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

std::optional<Result> measure(AudioFrameSource& source, double from, double to,
                              const std::function<bool()>& cancelled) {
    if (!std::isfinite(from) || !std::isfinite(to)) return std::nullopt;
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (!(fs > 0) || channels <= 0) return std::nullopt;

    const qint64 startFrame = qint64(std::max(from, 0.0) * fs);
    const qint64 endFrame = std::min(source.lengthFrames(), qint64(std::max(from, to) * fs));
    const qint64 frames = endFrame - startFrame;
    const qint64 blockFrames = qint64(0.4 * fs);
    if (frames <= blockFrames) return std::nullopt;
    if (!source.seek(startFrame)) return std::nullopt;

    const qint64 hop = std::max<qint64>(1, qint64(fs / 10));
    const qint64 capacity = 20 * hop;

    // BS.1770 filtering and gating as libebur128 implements them; the rules for when
    // there is no result are ours and checked around it.
    std::unique_ptr<ebur128_state, StateDeleter> state(ebur128_init(
        unsigned(channels), (unsigned long)std::lround(fs), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
    if (!state) return std::nullopt;
    // Every channel counts with weight 1.0. The library's default map would weight a
    // fourth and fifth channel as surrounds (1.41) and leave out a sixth; "centre" is a
    // channel type of weight 1.0.
    for (int c = 0; c < channels; ++c)
        if (ebur128_set_channel(state.get(), unsigned(c), EBUR128_CENTER) != EBUR128_SUCCESS)
            return std::nullopt;

    std::vector<float> buffer(size_t(capacity) * size_t(channels));
    qint64 wanted = frames;
    qint64 framesRead = 0;
    while (wanted > 0) {
        if (cancelled && cancelled()) return std::nullopt;
        const qint64 got = source.read(buffer.data(), std::min(wanted, capacity));
        // A read error ends reading; what was read before it is measured.
        if (got <= 0) break;
        if (ebur128_add_frames_float(state.get(), buffer.data(), size_t(got)) != EBUR128_SUCCESS)
            return std::nullopt;
        framesRead += got;
        wanted -= got;
    }
    if (framesRead / hop < 4) return std::nullopt;

    double lufs = 0;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return std::nullopt; // every block below the absolute or relative gate
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_sample_peak(state.get(), unsigned(c), &channelPeak) != EBUR128_SUCCESS)
            return std::nullopt;
        if (std::isfinite(channelPeak)) peak = std::max(peak, channelPeak);
    }
    return Result{lufs, 20 * std::log10(std::max(peak, 1e-9))};
}

QFuture<std::optional<Result>> measureAsync(const QUrl& url, double from, double to) {
    auto promise = std::make_shared<QPromise<std::optional<Result>>>();
    QFuture<std::optional<Result>> future = promise->future();
    promise->start();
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
    AnalysisThreads::pool().start([promise, url, from, to, key] {
        std::optional<Result> result;
        if (std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url))
            result = measure(*source, from, to, [&] { return promise->isCanceled(); });
        if (result && !key.isEmpty() && !promise->isCanceled()) {
            std::lock_guard guard(cacheLock);
            cache().insert(key, *result);
        }
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

QString cacheKey(const QString& path, double from, double to) {
    const auto millis = [](double seconds) { return QString::number(qint64(std::trunc(seconds * 1000))); };
    return path + QLatin1Char('|') + millis(from) + QLatin1Char('|') + millis(to);
}

double target() { return Settings::number(QString::fromLatin1(targetKey), defaultTarget); }

bool preventClipping() {
    return Settings::flag(QString::fromLatin1(preventClippingKey), defaultPreventClipping);
}

std::array<double, 10> kWeighting(double fs) {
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
    if (preventClipping() && (-1 - result.peakDB) < g) g = -1 - result.peakDB;
    if (std::isnan(g) || g < -24) g = -24;
    if (g >= 12) g = 12;
    return std::round(g * 10) / 10;
}

} // namespace vorn::Loudness

/*
 * Reduces audio to one peak per time bucket and looks those peaks up by time range. build reads
 * the source block by block and splits each block at bucket borders, taking the largest absolute
 * sample over all channels. peak converts seconds back to buckets with the ratio of bucket count
 * to duration.
 */
#include "Audio/Analysis/WaveformData.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
constexpr qint64 blockFrames = 65536;
}

float WaveformData::peak(double from, double to) const {
    const qsizetype n = peaks.size();
    if (n == 0 || !std::isfinite(from) || !std::isfinite(to)) return 0;
    const double perSecond = duration > 0 ? double(n) / duration : 1;
    const double first = std::trunc(from * perSecond);
    // Clamped while still a double, because casting an out-of-range double to an integer is
    // undefined. With 2000 buckets over 10 s, 1.001 to 1.012 s becomes 200.2 and 202.4, so buckets
    // 200 to 202 are searched.
    const qsizetype i = first < 0 ? 0 : first > double(n - 1) ? n - 1 : qsizetype(first);
    const double last = std::ceil(to * perSecond);
    // An empty or reversed range still covers bucket i.
    const qsizetype e = last >= double(n) ? n : last < double(i + 1) ? i + 1 : qsizetype(last);
    float best = 0;
    for (qsizetype k = i; k < e; ++k) best = std::max(best, peaks[k]);
    return best;
}

int WaveformData::bucketCount(double duration) {
    // 10 s gives 1000 and is raised to 2000, 180 s gives 18000, and from 600 s on it stays 60000.
    const double perHundredth = std::floor(duration * 100);
    const int n = perHundredth >= 60000 ? 60000 : int(std::max(perHundredth, 0.0));
    return n <= 2000 ? 2000 : n;
}

std::optional<WaveformData> WaveformData::build(AudioFrameSource& source,
                                                const std::function<bool()>& cancelled) {
    const double rate = source.sampleRate();
    const int channels = source.channelCount();
    const qint64 frames = source.lengthFrames();
    if (frames <= 0 || !(rate > 0) || channels <= 0) return std::nullopt;
    if (!source.seek(0)) return std::nullopt;

    WaveformData data;
    data.id = QUuid::createUuid();
    data.duration = double(frames) / rate;
    const int n = bucketCount(data.duration);
    data.peaks = QList<float>(n, 0.0f);
    float* peaks = data.peaks.data();
    // Frames per bucket, usually fractional; below 1 for very short files, where some buckets get
    // no frame and stay 0.
    const double f = double(frames) / n;

    std::vector<float> buffer(size_t(blockFrames) * size_t(channels));
    qint64 pos = 0;
    while (pos < frames) {
        if (cancelled && cancelled()) return std::nullopt;
        const qint64 l = source.read(buffer.data(), std::min(blockFrames, frames - pos));
        if (l <= 0) break; // what was filled until here is kept
        qint64 v = 0;
        while (v < l) {
            const int k = int(std::min<double>(n - 1, std::floor(double(pos + v) / f)));
            const qint64 end = qint64(std::floor(double(k + 1) * f));
            // At least one frame, or the loop could stall on rounding: with 22.05 frames per
            // bucket, frame 22 still falls in bucket 0, whose rounded end is also 22.
            const qint64 len = std::max<qint64>(1, std::min(end - pos, l) - v);
            const float* sample = buffer.data() + v * channels;
            const float* const stop = sample + std::min(len, l - v) * channels;
            float level = 0;
            for (; sample < stop; ++sample) level = std::max(level, std::fabs(*sample));
            peaks[k] = std::max(peaks[k], level);
            v += len;
        }
        pos += l;
    }
    return data;
}

} // namespace vorn

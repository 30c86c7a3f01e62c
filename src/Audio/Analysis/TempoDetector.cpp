#include "Audio/Analysis/TempoDetector.h"

#include <cmath>
#include <numbers>

namespace vorn::TempoDetector {

namespace {

struct Band {
    enum Kind { Low, Mid, High } kind;
    double frequency;
    double q;
    float weight;
};
constexpr Band bands[] = {
    {Band::Low, 150, 0.7071, 1.0f},
    {Band::Mid, 1200, 0.6, 0.8f},
    {Band::High, 4000, 0.7071, 0.6f},
};

struct Design {
    double c;
    double alpha;
};
Design design(double frequency, double q, double fs) {
    const double w0 = 2 * std::numbers::pi * frequency / fs;
    return {std::cos(w0), std::sin(w0) / (2 * q)};
}

} // namespace

BiquadCoefficients normalized(const std::array<double, 3>& b, const std::array<double, 3>& a) {
    return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
}

BiquadCoefficients lowPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({(1 - c) / 2, 1 - c, (1 - c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

BiquadCoefficients bandPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({alpha, 0, -alpha}, {1 + alpha, -2 * c, 1 - alpha});
}

BiquadCoefficients highPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({(1 + c) / 2, -(1 + c), (1 + c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

std::optional<double> measure(const QUrl& url, double from, std::optional<double> to) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return measure(*source, from, to);
}

std::optional<double> measure(AudioFrameSource& source, double from, std::optional<double> to) {
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (!(fs > 8000) || channels <= 0) return std::nullopt;
    if (!std::isfinite(from) || (to && !std::isfinite(*to))) return std::nullopt;

    const double duration = double(source.lengthFrames()) / fs;
    const double start = std::max(from, 0.0);
    const double end = std::min(to.value_or(duration), duration);
    const double span = end - start;
    if (span <= 8) return std::nullopt;

    // The opening often has no steady beat yet.
    const double skip = std::min(0.15 * span, 30.0);
    const double analysisStart = start + skip;
    const double rest = end - analysisStart;
    const double len = rest >= 120 ? 120 : rest;
    if (rest < 120 && rest <= 6) return std::nullopt;

    if (!source.seek(qint64(analysisStart * fs))) return std::nullopt;
    std::vector<float> interleaved;
    qint64 n = 0;
    if (!FrameReading::readInterleaved(source, qint64(quint32(len * fs)), interleaved, n))
        return std::nullopt;
    if (n <= qint64(6 * fs)) return std::nullopt;
    const std::vector<float> mono = FrameReading::monoSum(interleaved, n, channels);
    interleaved = {};

    const qint64 hop = std::max<qint64>(1, std::llround(fs / 200)); // 5 ms
    const qint64 H = n / hop;
    if (H < 201) return std::nullopt;
    const double envRate = fs / double(hop);

    // Onset envelope: the positive change of log energy per hop, three bands weighted.
    std::vector<float> onset(size_t(H), 0.0f);
    std::vector<float> filtered(mono.size());
    std::vector<float> energy(static_cast<size_t>(H));
    for (const Band& band : bands) {
        const BiquadCoefficients coefficients = band.kind == Band::Low ? lowPass(band.frequency, band.q, fs)
                                                : band.kind == Band::Mid
                                                    ? bandPass(band.frequency, band.q, fs)
                                                    : highPass(band.frequency, band.q, fs);
        if (!Biquad::valid(coefficients)) continue;
        Biquad filter({coefficients});
        filtered = mono;
        filter.process(filtered.data(), filtered.size());
        for (qint64 j = 0; j < H; ++j) {
            const float* samples = filtered.data() + j * hop;
            float sum = 0;
            for (qint64 s = 0; s < hop; ++s) sum += samples[s] * samples[s];
            energy[size_t(j)] = std::log(1.0f + 10000.0f * sum / float(hop));
        }
        for (qint64 j = 1; j < H; ++j)
            onset[size_t(j)] += std::max(energy[size_t(j)] - energy[size_t(j - 1)], 0.0f) * band.weight;
    }

    // Subtract the local mean over half a second, so only rises above the running level count.
    const qint64 w = std::max<qint64>(1, qint64(0.5 * envRate));
    const qint64 h = w / 2;
    std::vector<double> prefix(size_t(H) + 1, 0.0);
    for (qint64 i = 0; i < H; ++i) prefix[size_t(i + 1)] = prefix[size_t(i)] + onset[size_t(i)];
    std::vector<float> nov(static_cast<size_t>(H));
    for (qint64 i = 0; i < H; ++i) {
        const qint64 lo = std::max<qint64>(i - h, 0);
        const qint64 hi = std::min(i + h + 1, H);
        const float mean = float((prefix[size_t(hi)] - prefix[size_t(lo)]) / double(hi - lo));
        nov[size_t(i)] = std::max(onset[size_t(i)] - mean, 0.0f);
    }

    const double perMinute = envRate * 60;
    const qint64 minLag = qint64(perMinute / 200);
    const qint64 maxLag = qint64(std::ceil(perMinute / 55));
    const qint64 maxAC = std::min(4 * maxLag + 2, H - 1);
    if (maxAC <= maxLag || minLag < 1) return std::nullopt;

    std::vector<float> R(size_t(maxAC) + 1, 0.0f);
    for (qint64 k = 0; k <= maxAC; ++k) {
        float dot = 0;
        for (qint64 i = 0; i + k < H; ++i) dot += nov[size_t(i)] * nov[size_t(i + k)];
        R[size_t(k)] = dot / float(H - k);
    }
    const auto r = [&](qint64 lag) { return lag <= maxAC ? double(R[size_t(lag)]) : 0.0; };

    // Harmonics of the beat support it; a log-normal preference around 120 BPM decides
    // between a tempo and its half or double.
    std::vector<double> score;
    for (qint64 L = minLag; L <= maxLag; ++L) {
        const double bpm = perMinute / double(L);
        const double octaves = std::log2(bpm / 120) / 0.9;
        const double preference = std::exp(-0.5 * octaves * octaves);
        score.push_back((r(L) + 0.5 * r(2 * L) + 0.25 * r(4 * L)) * preference);
    }
    size_t best = 0;
    double mean = 0;
    for (size_t i = 0; i < score.size(); ++i) {
        if (score[i] > score[best]) best = i;
        mean += score[i];
    }
    mean /= double(score.size());
    if (mean <= 0) return std::nullopt;
    if (score[best] / mean <= 1.15) return std::nullopt; // no clear tempo

    double offset = 0;
    if (best > 0 && best + 1 < score.size()) {
        const double previous = score[best - 1], peak = score[best], next = score[best + 1];
        const double d = previous - 2 * peak + next;
        if (d != 0) offset = std::clamp(0.5 * (previous - next) / d, -0.5, 0.5);
    }
    const double bpm = perMinute / (double(minLag) + double(best) + offset);
    return std::round(bpm * 10) / 10;
}

} // namespace vorn::TempoDetector

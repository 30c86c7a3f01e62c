/*
 * Estimates a tempo by finding the time lag at which the rises in loudness of a recording best
 * repeat. stretch() picks the frames to read, measure() pulls them in blocks and mixes them to
 * mono, and Envelope::add() reduces each block to log energies per hop in up to three frequency
 * bands. Envelope::tempo() then merges the bands into one onset curve, correlates it with itself
 * and scores each candidate lag. Blocks must arrive in order, because the filters and the partly
 * filled hop carry over from one add() to the next.
 */
#include "Audio/Analysis/TempoDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::TempoDetector {

namespace {

struct BandDesign {
    enum Kind { Low, Mid, High } kind;
    double frequency;
    double q;
    float weight;
};
constexpr BandDesign bandDesigns[] = {
    {BandDesign::Low, 150, 0.7071, 1.0f},
    {BandDesign::Mid, 1200, 0.6, 0.8f},
    {BandDesign::High, 4000, 0.7071, 0.6f},
};

constexpr qint64 readFrames = 16384;
// A band's hop below −70 dBFS, where loudness too stops counting, is silence: the dither
// of a silent file then has no onsets to show a tempo in.
constexpr float silentMeanSquare = 1e-7f;

struct Design {
    double c;
    double alpha;
};
// The cosine and bandwidth term that all three filter shapes share. For 1200 Hz, q 0.6 and a rate
// of 48000, w0 is 0.157 and alpha about 0.130.
Design design(double frequency, double q, double fs) {
    const double w0 = 2 * std::numbers::pi * frequency / fs;
    return {std::cos(w0), std::sin(w0) / (2 * q)};
}

} // namespace

BiquadCoefficients normalized(const std::array<double, 3>& b, const std::array<double, 3>& a) {
    return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
}

// The numerator and denominator both sum to 2 · (1 − c), so a constant signal passes with gain 1.
BiquadCoefficients lowPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({(1 - c) / 2, 1 - c, (1 - c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

// The numerator sums to zero, which blocks a constant signal; the gain peaks at 1 at the centre
// frequency.
BiquadCoefficients bandPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({alpha, 0, -alpha}, {1 + alpha, -2 * c, 1 - alpha});
}

// The mirror of the low pass: gain 0 for a constant signal and 1 at half the sample rate.
BiquadCoefficients highPass(double frequency, double q, double fs) {
    const auto [c, alpha] = design(frequency, q, fs);
    return normalized({(1 + c) / 2, -(1 + c), (1 + c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

std::optional<double> measure(const QUrl& url, double from, std::optional<double> to) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return measure(*source, from, to);
}

std::optional<Stretch> stretch(double fs, qint64 lengthFrames, double from, std::optional<double> to) {
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(fs > 8000)) return std::nullopt;
    if (!std::isfinite(from) || (to && !std::isfinite(*to))) return std::nullopt;
    const double duration = double(lengthFrames) / fs;
    const double start = std::max(from, 0.0);
    const double end = std::min(to.value_or(duration), duration);
    const double span = end - start;
    if (span <= 8) return std::nullopt;

    // The opening often has no steady beat yet.
    const double skip = std::min(0.15 * span, 30.0);
    // A 300 s span skips 30 s and reads the next 120 s; a 60 s span skips 9 s and reads the
    // remaining 51 s.
    const double analysisStart = start + skip;
    const double rest = end - analysisStart;
    const double len = rest >= 120 ? 120 : rest;
    if (rest < 120 && rest <= 6) return std::nullopt;
    // Read as a 32-bit count, never more than the source holds.
    return Stretch{qint64(analysisStart * fs), std::min<qint64>(qint64(quint32(len * fs)), lengthFrames)};
}

std::optional<double> measure(AudioFrameSource& source, double from, std::optional<double> to) {
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (channels <= 0) return std::nullopt;
    const std::optional<Stretch> frames = stretch(fs, source.lengthFrames(), from, to);
    if (!frames || !source.seek(frames->first)) return std::nullopt;

    Envelope envelope(fs);
    std::vector<float> interleaved(size_t(readFrames) * size_t(channels)), mono(static_cast<size_t>(readFrames));
    qint64 done = 0;
    while (done < frames->count) {
        // A read may return fewer frames than asked for, so the loop advances by what arrived. A
        // negative result abandons the measurement, while zero ends it early and leaves tempo() to
        // judge whether enough was gathered.
        const qint64 got = source.read(interleaved.data(), std::min(readFrames, frames->count - done));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        FrameReading::monoSum(interleaved.data(), got, channels, mono.data());
        envelope.add(mono.data(), size_t(got));
        done += got;
    }
    return envelope.tempo();
}

// The hop is a whole number of samples, so its real length varies a little with the rate: 240
// samples at 48000 Hz, but 221 at 44100 Hz, where 220.5 rounds up. tempo() therefore derives its
// envelope rate from the hop instead of assuming 200 per second.
Envelope::Envelope(double fs) : fs(fs), hop(std::max<qint64>(1, std::llround(fs / 200))) { // 5 ms
    for (const BandDesign& band : bandDesigns) {
        const BiquadCoefficients coefficients = band.kind == BandDesign::Low ? lowPass(band.frequency, band.q, fs)
                                                : band.kind == BandDesign::Mid
                                                    ? bandPass(band.frequency, band.q, fs)
                                                    : highPass(band.frequency, band.q, fs);
        Band made;
        made.weight = band.weight;
        // A filter that cannot be made leaves its band out.
        if (Biquad::valid(coefficients)) made.filter.emplace(std::vector<BiquadCoefficients>{coefficients});
        bands.push_back(std::move(made));
    }
}

void Envelope::add(const float* mono, size_t count) {
    filtered.resize(std::max(filtered.size(), count));
    // Each band walks the same block from the same position in the hop, so inHop may only move on
    // after the last band. This keeps the hop boundaries of all bands aligned, which tempo() needs
    // to add them up index by index.
    qint64 startInHop = inHop;
    for (Band& band : bands) {
        if (!band.filter) continue;
        // The filter works in place, so each band needs a fresh copy of the unfiltered block.
        std::copy_n(mono, count, filtered.data());
        band.filter->process(filtered.data(), count);
        qint64 position = startInHop;
        for (size_t i = 0; i < count; ++i) {
            band.hopSum += filtered[i] * filtered[i];
            if (++position == hop) {
                // The logarithm makes a rise count by its ratio more than by its absolute size: a
                // mean square of 0.01 gives log(101), about 4.6, and ten times that only about
                // 6.9.
                const float meanSquare = band.hopSum / float(hop);
                band.energy.push_back(meanSquare < silentMeanSquare ? 0.0f
                                                                    : std::log(1.0f + 10000.0f * meanSquare));
                band.hopSum = 0;
                position = 0;
            }
        }
    }
    // With a hop of 240, a first block of 16384 samples completes 68 hops and leaves 64 samples in
    // the next one.
    inHop = (startInHop + qint64(count)) % hop;
    frames += qint64(count);
}

std::optional<double> Envelope::tempo() const {
    const qint64 n = frames;
    if (n <= qint64(6 * fs)) return std::nullopt;
    // Counts completed hops only, which is the length of each filtered band's energy list; a
    // partly filled last hop is ignored.
    const qint64 H = n / hop;
    if (H < 201) return std::nullopt;
    const double envRate = fs / double(hop);

    // Onset envelope: the positive change of log energy per hop, three bands weighted.
    std::vector<float> onset(size_t(H), 0.0f);
    for (const Band& band : bands) {
        if (!band.filter) continue;
        const std::vector<float>& energy = band.energy;
        for (qint64 j = 1; j < H; ++j)
            onset[size_t(j)] += std::max(energy[size_t(j)] - energy[size_t(j - 1)], 0.0f) * band.weight;
    }

    // Subtract the local mean over half a second, so only rises above the running level count.
    const qint64 w = std::max<qint64>(1, qint64(0.5 * envRate));
    // At 200 hops per second w is 100 and h is 50, so the mean covers 101 hops centred on the
    // current one, fewer at either end.
    const qint64 h = w / 2;
    // Running sums give each local mean from one subtraction, whatever the width of the window.
    std::vector<double> prefix(size_t(H) + 1, 0.0);
    for (qint64 i = 0; i < H; ++i) prefix[size_t(i + 1)] = prefix[size_t(i)] + onset[size_t(i)];
    std::vector<float> nov(static_cast<size_t>(H));
    for (qint64 i = 0; i < H; ++i) {
        const qint64 lo = std::max<qint64>(i - h, 0);
        const qint64 hi = std::min(i + h + 1, H);
        const float mean = float((prefix[size_t(hi)] - prefix[size_t(lo)]) / double(hi - lo));
        nov[size_t(i)] = std::max(onset[size_t(i)] - mean, 0.0f);
    }

    // Lags are counted in hops. At 200 hops per second this is 12000, so the search runs from lag
    // 60 (200 BPM) to lag 219 (about 54.8 BPM), and correlations are kept up to lag 878 to cover
    // four times the longest lag.
    const double perMinute = envRate * 60;
    const qint64 minLag = qint64(perMinute / 200);
    const qint64 maxLag = qint64(std::ceil(perMinute / 55));
    const qint64 maxAC = std::min(4 * maxLag + 2, H - 1);
    if (maxAC <= maxLag || minLag < 1) return std::nullopt;

    std::vector<float> R(size_t(maxAC) + 1, 0.0f);
    for (qint64 k = 0; k <= maxAC; ++k) {
        float dot = 0;
        for (qint64 i = 0; i + k < H; ++i) dot += nov[size_t(i)] * nov[size_t(i + k)];
        // Longer lags have fewer overlapping pairs, so dividing by their number keeps them
        // comparable with short ones.
        R[size_t(k)] = dot / float(H - k);
    }
    const auto r = [&](qint64 lag) { return lag <= maxAC ? double(R[size_t(lag)]) : 0.0; };

    // Harmonics of the beat support it; a log-normal preference around 120 BPM decides
    // between a tempo and its half or double.
    std::vector<double> score;
    for (qint64 L = minLag; L <= maxLag; ++L) {
        const double bpm = perMinute / double(L);
        // The preference is 1 at 120 BPM and falls to about 0.54 at both 60 and 240 BPM.
        const double octaves = std::log2(bpm / 120) / 0.9;
        const double preference = std::exp(-0.5 * octaves * octaves);
        score.push_back((r(L) + 0.5 * r(2 * L) + 0.25 * r(4 * L)) * preference);
    }
    size_t best = 0;
    double mean = 0;
    for (size_t i = 0; i < score.size(); ++i) {
        // On a tie the shorter lag, the faster tempo, stays.
        if (score[i] > score[best]) best = i;
        mean += score[i];
    }
    mean /= double(score.size());
    // A curve without onsets scores zero throughout; leaving here also keeps the mean from being a
    // zero divisor below.
    if (mean <= 0) return std::nullopt;
    if (score[best] / mean <= 1.15) return std::nullopt; // no clear tempo

    // Whole lags are coarse: 100 and 101 hops are 120 and 118.8 BPM. A parabola through the peak
    // and its neighbours places it between them. Scores of 0.8, 1.0 and 0.9 give an offset of
    // 0.17, so lag 100 reads as 119.8 BPM. A peak at either end of the range has only one
    // neighbour and stays unshifted.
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

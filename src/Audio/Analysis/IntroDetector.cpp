/*
 * Finds the time at which singing starts, in one of two ways. The main path takes a window from
 * the vocal classifier, refines it to an onset and snaps that to the beat. Only when the
 * classifier yields no window does the band path run, which measures level and voice-band share in
 * 50 ms windows and looks for a lasting rise over the opening. A classifier window that ends too
 * soon after the cue gives nothing and does not fall through to the band path.
 */
#include "Audio/Analysis/IntroDetector.h"

#include "Audio/Analysis/OnsetFinder.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Audio/Analysis/VocalClassifier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::IntroDetector {

namespace {

struct Design {
    double c;
    double alpha;
};
Design design(double frequency, double fs) {
    const double w0 = 2 * std::numbers::pi * frequency / fs;
    // 1.4142 as the filters were tuned with, not √2 to full precision.
    return {std::cos(w0), std::sin(w0) / 1.4142};
}

// Also guards the division by the tempo: an absent, zero, negative or NaN value fails here.
bool snaps(std::optional<double> bpm) { return bpm && *bpm > 40; }

constexpr qint64 readFrames = 16384;

} // namespace

BiquadCoefficients highPass(double frequency, double fs) {
    const auto [c, alpha] = design(frequency, fs);
    return TempoDetector::normalized({(1 + c) / 2, -(1 + c), (1 + c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

BiquadCoefficients lowPass(double frequency, double fs) {
    const auto [c, alpha] = design(frequency, fs);
    return TempoDetector::normalized({(1 - c) / 2, 1 - c, (1 - c) / 2}, {1 + alpha, -2 * c, 1 - alpha});
}

double snapVocalOnset(double onset, double cueIn, std::optional<double> bpm) {
    double B = onset;
    if (snaps(bpm)) {
        const double beat = 60 / *bpm;
        // With a cue at 2 s and 120 BPM, an onset at 10.03 is nearest to beat 16, at 10.0, and
        // snaps to it; one at 10.17 is 0.17 s off, stays, and is floored to 10.1.
        const double n = std::round((B - cueIn) / beat);
        const double grid = cueIn + n * beat;
        if (std::fabs(grid - B) < 0.06) B = grid;
    }
    // A tiny margin, so a snapped 10.0 that lands on 9.99999… in binary stays 10.0.
    return std::floor(B * 10 + 1e-9) / 10;
}

std::optional<double> suggest(const QUrl& url, double cueIn, double end, std::optional<double> bpm) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return suggest(*source, cueIn, end, bpm);
}

std::optional<double> suggest(AudioFrameSource& source, double cueIn, double end, std::optional<double> bpm) {
    const std::optional<OnsetFinder::TimeRange> window = VocalClassifier::firstVocal(source, cueIn, end);
    if (!window) return bandSuggest(source, cueIn, end, bpm);
    if (window->upper - cueIn < 1.0) return std::nullopt;
    // When no onset can be pinned down, the middle of the classifier's window stands in for it.
    const double B = OnsetFinder::vocalOnset(source, *window).value_or((window->lower + window->upper) / 2);
    if (B - cueIn < 0.5) return std::nullopt;
    return snapVocalOnset(B, cueIn, bpm);
}

std::optional<double> bandSuggest(const QUrl& url, double cueIn, double end, std::optional<double> bpm) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return bandSuggest(*source, cueIn, end, bpm);
}

std::optional<double> bandSuggest(AudioFrameSource& source, double cueIn, double end,
                                  std::optional<double> bpm) {
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (!(fs > 8000) || channels <= 0) return std::nullopt;
    if (!std::isfinite(cueIn) || !std::isfinite(end)) return std::nullopt;

    const double start = cueIn >= 0 ? cueIn : 0;
    double span = end - start;
    if (span < 0) return std::nullopt;
    if (span >= 70) span = 70;
    else if (span <= 8) return std::nullopt;

    const BiquadCoefficients high = highPass(1000, fs), low = lowPass(3500, fs);
    if (!Biquad::valid(high) || !Biquad::valid(low)) return std::nullopt;
    const qint64 win = qint64(0.05 * fs);
    if (win <= 0 || !source.seek(qint64(start * fs))) return std::nullopt;

    // Level and voice-band share per 50 ms window, read block by block: the whole
    // stretch is never held.
    Biquad highFilter({high}), lowFilter({low});
    std::vector<double> level, ratio;
    std::vector<float> interleaved(size_t(readFrames) * size_t(channels)), mono(static_cast<size_t>(readFrames)),
        band(static_cast<size_t>(readFrames));
    // The cap is the whole file length, not what remains after the start, so the break on an empty
    // read ends a stretch that runs past the file.
    const qint64 total = std::min<qint64>(qint64(quint32(span * fs)), source.lengthFrames());
    float full = 0, bandEnergy = 0;
    qint64 inWindow = 0, done = 0;
    while (done < total) {
        const qint64 got = source.read(interleaved.data(), std::min(readFrames, total - done));
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        FrameReading::monoSum(interleaved.data(), got, channels, mono.data());
        std::copy_n(mono.data(), got, band.data());
        highFilter.process(band.data(), size_t(got));
        lowFilter.process(band.data(), size_t(got));
        for (qint64 s = 0; s < got; ++s) {
            // The sums outlive a read because windows and blocks do not line up. At 48 kHz a
            // window is 2400 frames, so the first block of 16384 completes six and leaves 1984 for
            // the next. A partial window at the very end is dropped.
            full += mono[size_t(s)] * mono[size_t(s)];
            bandEnergy += band[size_t(s)] * band[size_t(s)];
            if (++inWindow < win) continue;
            level.push_back(10 * std::log10(double(full) / double(win) + 1e-12));
            // The small terms keep the logarithms finite: digital silence gives a level of −120 dB
            // and a ratio of 0 dB.
            ratio.push_back(10 * std::log10((double(bandEnergy) + 1e-12) / (double(full) + 1e-12)));
            full = bandEnergy = 0;
            inWindow = 0;
        }
        done += got;
    }
    const qint64 n = qint64(level.size());
    if (n <= 100) return std::nullopt;

    std::vector<double> S(static_cast<size_t>(n));
    for (qint64 j = 0; j < n; ++j) {
        // A centred mean over 21 windows, about a second, which shrinks at the edges: the first
        // entry averages only 11.
        const qint64 lo = std::max<qint64>(j - 10, 0), hi = std::min<qint64>(j + 11, n);
        double sum = 0;
        for (qint64 i = lo; i < hi; ++i) sum += ratio[size_t(i)];
        S[size_t(j)] = sum / double(hi - lo);
    }

    qint64 c = 0;
    // If no window is louder than −50 dB, c stays 0, but the search below then finds nothing,
    // since it asks for more than −45 dB.
    for (qint64 i = 0; i < n; ++i)
        if (level[size_t(i)] > -50) {
            c = i;
            break;
        }
    const qint64 m = std::min(c + 60, n);
    if (m - c < 20) return std::nullopt;
    std::vector<double> opening(S.begin() + c, S.begin() + m);
    std::sort(opening.begin(), opening.end());
    const double baseline = opening[size_t((m - c) / 2)]; // the median of the first 3 s of sound

    if (c + 120 >= n) return std::nullopt;
    std::optional<qint64> found;
    // Starts after the 60 windows behind the baseline and stops at n − 61, so the 60-window
    // look-ahead stays inside the arrays.
    for (qint64 j = c + 60; j <= n - 61; ++j) {
        if (!(S[size_t(j)] > baseline + 4 && level[size_t(j)] > -45)) continue;
        int above = 0;
        for (qint64 i = j; i < j + 60; ++i)
            if (S[size_t(i)] > baseline + 2.5) ++above;
        // 49 of 60 windows means raised for about 2.45 of 3 s, so short gaps between words do not
        // disqualify a rise.
        if (above >= 49) {
            found = j;
            break;
        }
    }
    if (!found) return std::nullopt;
    const qint64 j = *found;
    qint64 k = j;
    // The rise began before it crossed the 4 dB mark, so walk back while the share stays over a
    // lower mark, but never into the baseline stretch.
    if (j > c + 60 && S[size_t(j - 1)] > baseline + 1.5) {
        k = j - 1;
        while (k > c + 60 && S[size_t(k - 1)] > baseline + 1.5) --k;
    }
    double t = double(k * win) / fs + start;
    if (snaps(bpm)) {
        const double beat = 60 / *bpm;
        // Goes to the nearest beat however far away, unlike the vocal path. From a start of 0 at
        // 100 BPM, 10.25 s is 17.08 beats and becomes 10.2.
        t = start + beat * std::round((t - start) / beat);
    }
    return std::round(t * 10) / 10;
}

} // namespace vorn::IntroDetector

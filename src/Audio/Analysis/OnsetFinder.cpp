/*
 * Locates a sudden rise in sound that lasts. It loads the range as mono with up to three seconds
 * before it and one after, then computes for every 256-frame hop the spectral increase (flux) and
 * the energy in the band. Flux peaks over a threshold become candidates, and the first whose
 * energy gain comes close to the best one wins. That peak is walked back down its rising edge and
 * turned into file time.
 */
#include "Audio/Analysis/OnsetFinder.h"

#include "Audio/Analysis/RealFFT.h"

#include <algorithm>
#include <cmath>

namespace vorn::OnsetFinder {

namespace {
constexpr int fftSize = 1024;
constexpr int fftHop = 256;
constexpr int bins = fftSize / 2;

struct Candidate {
    qint64 k;
    double gain; // energy rise in dB
};
} // namespace

std::optional<double> vocalOnset(const QUrl& url, TimeRange range) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return vocalOnset(*source, range);
}

std::optional<double> vocalOnset(AudioFrameSource& source, TimeRange range) {
    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (channels <= 0 || !(fs > 8000)) return std::nullopt;
    const double lower = range.lower, upper = range.upper;
    if (!std::isfinite(lower) || !std::isfinite(upper)) return std::nullopt;

    const double a0 = std::max(lower - 3, 0.0);
    if (!source.seek(qint64(a0 * fs))) return std::nullopt;
    const double seconds = std::max(upper + 1 - a0, 0.0);
    std::vector<float> interleaved;
    qint64 N = 0;
    if (!FrameReading::readInterleaved(source, qint64(quint32(seconds * fs)), interleaved, N))
        return std::nullopt;
    const std::vector<float> mono = FrameReading::monoSum(interleaved, N, channels);
    interleaved = {};
    if (N < 4097) return std::nullopt;
    RealFFT fft(fftSize);
    if (!fft.valid()) return std::nullopt;

    // A bin is fs / 1024 Hz wide, so 250 Hz lies at bin 256000 / fs. At 44.1 kHz the band runs
    // from bin 5 to bin 92.
    const int loBin = std::max(1, int(256000 / fs));         // 250 Hz
    const int hiBin = std::min(int(4096000 / fs), bins - 1); // 4000 Hz
    if (loBin >= hiBin) return std::nullopt;

    // The 4097-frame minimum above makes this at least 12, so the vectors below are never sized
    // with a negative number.
    const qint64 F = (N - fftSize) / fftHop;
    const std::vector<float> window = RealFFT::hannWindow(fftSize);
    std::vector<float> previous(bins, 0.0f), magnitudes(bins);
    std::vector<float> flux(static_cast<size_t>(F)), energy(static_cast<size_t>(F));
    for (qint64 f = 0; f < F; ++f) {
        const float* frame = mono.data() + f * fftHop;
        float* in = fft.input();
        for (int i = 0; i < fftSize; ++i) in[i] = frame[i] * window[size_t(i)];
        fft.powerSpectrum(magnitudes.data());
        float frameFlux = 0, power = 0;
        for (int b = loBin; b <= hiBin; ++b) {
            const float m = magnitudes[size_t(b)];
            // Log compression keeps loud bins from drowning the change in quiet ones.
            const float compressed = std::log(1.0f + 1000.0f * m);
            frameFlux += std::max(compressed - previous[size_t(b)], 0.0f);
            previous[size_t(b)] = compressed;
            power += m;
        }
        flux[size_t(f)] = frameFlux;
        energy[size_t(f)] = float(10 * std::log10(double(power) + 1e-12));
    }
    if (F <= 0) return std::nullopt;

    std::vector<float> sm(flux);
    for (qint64 i = 1; i + 1 < F; ++i)
        sm[size_t(i)] = (flux[size_t(i - 1)] + 2 * flux[size_t(i)] + flux[size_t(i + 1)]) / 4;

    const double hopSec = fftHop / fs;
    // The flux level of what plays before the window: drum hits there set the bar.
    const qint64 bs = std::max<qint64>(0, qint64((lower - 2.8 - a0) / hopSec));
    const qint64 be = std::max(bs + 1, qint64((lower - 0.2 - a0) / hopSec));
    float noise = 0;
    // With fewer than 21 frames of lead-in the noise stays 0 and the threshold rests on the
    // strongest peak alone. A range starting at 0 s is such a case, as nothing precedes it.
    if (!(be > F || be - bs < 21)) {
        std::vector<float> span(sm.begin() + bs, sm.begin() + be);
        std::sort(span.begin(), span.end());
        noise = span[size_t(double(span.size() - 1) * 0.95)];
    }

    // The first frame's flux is measured against an all-zero spectrum and would look like a huge
    // onset; starting at 5 or later keeps it out.
    const qint64 ss = std::max<qint64>(5, qint64((lower - a0) / hopSec));
    const qint64 se = std::min(F - 5, qint64((upper - a0) / hopSec));
    if (ss >= se) return std::nullopt;
    const float maxFlux = *std::max_element(sm.begin() + ss, sm.begin() + se);
    if (maxFlux <= 0) return std::nullopt;

    const qint64 sustainLen = std::max<qint64>(1, qint64(0.6 / hopSec));
    const qint64 radius = std::max<qint64>(2, qint64(0.03 / hopSec));
    // A noise level of 10 and a maximum of 20 give max(9, 6) = 9.
    const double threshold = std::max(0.9 * noise, 0.3 * maxFlux);

    // How much louder the stretch after k is than the stretch before it.
    const auto sustain = [&](qint64 k) {
        const qint64 afterEnd = std::min(k + sustainLen, F);
        const qint64 beforeStart = std::max<qint64>(k - sustainLen, 0);
        // Too few frames on either side count as no gain, which also avoids dividing by zero.
        if (afterEnd - k < 3 || k - beforeStart < 3) return 0.0;
        double after = 0, before = 0;
        for (qint64 i = k; i < afterEnd; ++i) after += energy[size_t(i)];
        for (qint64 i = beforeStart; i < k; ++i) before += energy[size_t(i)];
        return after / double(afterEnd - k) - before / double(k - beforeStart);
    };

    std::vector<Candidate> candidates;
    for (qint64 k = ss; k < se; ++k) {
        if (sm[size_t(k)] < threshold) continue;
        bool isPeak = true;
        // Equal neighbours both pass, so a flat top yields several candidates; the choice below
        // takes the earliest with enough gain.
        for (qint64 j = std::max<qint64>(k - radius, 0); j < std::min(k + radius + 1, F) && isPeak; ++j)
            isPeak = sm[size_t(k)] >= sm[size_t(j)];
        if (isPeak) candidates.push_back({k, sustain(k)});
    }
    if (candidates.empty()) return std::nullopt;
    double maxGain = candidates.front().gain;
    for (const Candidate& c : candidates) maxGain = std::max(maxGain, c.gain);
    if (maxGain <= 1) return std::nullopt;

    qint64 k = 0;
    // The first strong candidate, not the strongest: gains of 3, 7 and 10 dB set the bar at 6, so
    // the 7 dB one is taken.
    for (const Candidate& c : candidates)
        if (c.gain >= 0.6 * maxGain) {
            k = c.k;
            break;
        }

    // Back down the rising edge to where the flux starts to climb.
    qint64 j = k;
    const auto rising = [&](qint64 at) {
        return 0.5 * sm[size_t(k)] < sm[size_t(at - 1)] && sm[size_t(at - 1)] < sm[size_t(at)];
    };
    // Each step back needs a flux that is still falling and still above half the peak; the walk
    // never goes before the search start.
    if (k > ss && 0.5 * sm[size_t(k)] < sm[size_t(k - 1)] && sm[size_t(k - 1)] < sm[size_t(k)]) {
        j = k - 1;
        while (j > ss && rising(j)) --j;
    }
    // A frame's time is its centre, hence the half window, less 10 ms. With a0 = 0, j = 100 and 48
    // kHz this is 26112 / 48000 − 0.01 = 0.534 s.
    return a0 + (double(fftHop) * double(j) + fftSize / 2) / fs - 0.01;
}

} // namespace vorn::OnsetFinder

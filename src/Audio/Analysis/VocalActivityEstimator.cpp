#include "Audio/Analysis/VocalActivityEstimator.h"

#include "Audio/Analysis/RealFFT.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <numbers>

namespace vorn {

namespace {
constexpr double voiceLow = 300, voiceHigh = 3400;    // Hz
constexpr double pitchLow = 70, pitchHigh = 500;      // Hz
constexpr double periodicEnough = 0.4;                // normalised autocorrelation peak
constexpr double voiceShare = 0.2;                    // voice band of all energy
constexpr double glideLeast = 0.003, glideMost = 0.1; // octaves between compared frames
constexpr int glideDistance = 2;                      // frames
constexpr double changingShare = 0.3;                 // of the voice band's energy
constexpr int steadyFrames = 16;                      // how long a partial must hold to count as steady
} // namespace

struct VocalActivityEstimator::Plans {
    float* in = nullptr;
    fftwf_complex* spectrum = nullptr;
    float* autocorrelation = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan backward = nullptr;
    std::vector<float> windowCorrelation; // of the window itself, normalised, per lag

    explicit Plans(int length) {
        const int size = 2 * length; // zero-padded so the autocorrelation does not wrap
        std::lock_guard guard(RealFFT::plannerLock());
        in = fftwf_alloc_real(size_t(size));
        spectrum = fftwf_alloc_complex(size_t(length + 1));
        autocorrelation = fftwf_alloc_real(size_t(size));
        if (!in || !spectrum || !autocorrelation) return;
        forward = fftwf_plan_dft_r2c_1d(size, in, spectrum, FFTW_ESTIMATE);
        backward = fftwf_plan_dft_c2r_1d(size, spectrum, autocorrelation, FFTW_ESTIMATE);
    }
    ~Plans() {
        std::lock_guard guard(RealFFT::plannerLock());
        if (forward) fftwf_destroy_plan(forward);
        if (backward) fftwf_destroy_plan(backward);
        fftwf_free(in);
        fftwf_free(spectrum);
        fftwf_free(autocorrelation);
    }
};

QStringList VocalActivityEstimator::knownLabels() { return {QStringLiteral("singing")}; }

std::vector<double> VocalActivityEstimator::windowDurations() { return {0.5, 1.0, 1.5, 2.0}; }

VocalActivityEstimator::VocalActivityEstimator(double sampleRate, double windowDuration, double overlap)
    : fs(sampleRate), windowSeconds(windowDuration), hopSeconds(windowDuration * (1 - overlap)) {
    frameLength = 256;
    while (frameLength < 0.04 * fs && frameLength < 16384) frameLength *= 2;
    frameHop = frameLength / 4;
    window.resize(size_t(frameLength));
    for (int i = 0; i < frameLength; ++i)
        window[size_t(i)] = float(0.5 * (1 - std::cos(2 * std::numbers::pi * i / frameLength)));
    // A frame must hold the longest pitch period; rates the frame cannot serve (a bad
    // header) leave the estimator invalid.
    if (!(fs > 8000) || !(fs / pitchLow + 2 < frameLength) || !(hopSeconds > 0)) return;
    plans = std::make_unique<Plans>(frameLength);
    // The window's own autocorrelation, to undo its taper on the signal's (so a steady
    // periodic signal scores close to 1 at its period).
    const int maxLag = int(fs / pitchLow) + 2;
    plans->windowCorrelation.assign(size_t(maxLag + 1), 0.0f);
    double zero = 0;
    for (int i = 0; i < frameLength; ++i) zero += double(window[size_t(i)]) * window[size_t(i)];
    for (int lag = 0; lag <= maxLag && lag < frameLength; ++lag) {
        double sum = 0;
        for (int i = 0; i + lag < frameLength; ++i)
            sum += double(window[size_t(i)]) * window[size_t(i + lag)];
        plans->windowCorrelation[size_t(lag)] = float(sum / zero);
    }
}

VocalActivityEstimator::~VocalActivityEstimator() = default;

bool VocalActivityEstimator::valid() const {
    return windowSeconds > 0 && plans && plans->forward && plans->backward;
}

void VocalActivityEstimator::analyse(const float* mono, size_t frames) {
    if (!valid()) return;
    handed += frames;
    pending.insert(pending.end(), mono, mono + frames);
    size_t offset = 0;
    while (pending.size() - offset >= size_t(frameLength)) {
        analyseFrame(pending.data() + offset);
        offset += size_t(frameHop);
    }
    pending.erase(pending.begin(), pending.begin() + qsizetype(offset));
}

void VocalActivityEstimator::analyseFrame(const float* samples) {
    const int size = 2 * frameLength;
    float* in = plans->in;
    for (int i = 0; i < frameLength; ++i) in[i] = samples[i] * window[size_t(i)];
    std::fill(in + frameLength, in + size, 0.0f);
    fftwf_execute(plans->forward);

    const double binHz = fs / size;
    const int lowBin = int(std::ceil(voiceLow / binHz));
    const int highBin = std::min(frameLength, int(voiceHigh / binHz));
    // The power of each voice-band bin over the last frames: what every one of them
    // held is a steady partial (a held chord, a drone), taken off before the
    // periodicity is judged, so a voice over a chord is heard for its own pitch.
    const size_t bins = size_t(frameLength) + 1;
    if (history.empty()) history.assign(bins * steadyFrames, 0.0f);
    float* current = history.data() + (historyNext % steadyFrames) * bins;
    ++historyNext;
    const size_t held = std::min<size_t>(historyNext, steadyFrames);
    double total = 0, band = 0, changing = 0;
    for (int b = 0; b <= frameLength; ++b) {
        fftwf_complex& bin = plans->spectrum[b];
        const double power = double(bin[0]) * bin[0] + double(bin[1]) * bin[1];
        total += power;
        current[b] = float(power);
        const bool inBand = b >= lowBin && b <= highBin;
        double moving = 0;
        if (inBand) {
            band += power;
            double steady = power;
            for (size_t h = 0; h < held; ++h)
                steady = std::min(steady, double(history[h * bins + size_t(b)]));
            moving = power - steady;
            changing += moving;
        }
        // The voice band's changing power spectrum: its inverse is its autocorrelation.
        bin[0] = float(moving);
        bin[1] = 0;
    }

    double pitch = 0;
    if (total > 1e-9 && band / total >= voiceShare && changing >= changingShare * band) {
        fftwf_execute(plans->backward);
        const float* r = plans->autocorrelation;
        const int shortest = int(fs / pitchHigh), longest = int(fs / pitchLow);
        const auto normalised = [&](int lag) {
            return double(r[lag]) / double(r[0]) /
                   std::max(1e-6, double(plans->windowCorrelation[size_t(lag)]));
        };
        if (r[0] > 0) {
            double highest = 0;
            for (int lag = shortest; lag <= longest; ++lag) highest = std::max(highest, normalised(lag));
            if (highest >= periodicEnough) {
                // The shortest lag that comes close to the highest peak: the period,
                // not a multiple of it.
                for (int lag = shortest + 1; lag < longest; ++lag) {
                    const double here = normalised(lag);
                    if (here < 0.9 * highest || here < normalised(lag - 1) || here < normalised(lag + 1))
                        continue;
                    const double before = normalised(lag - 1), after = normalised(lag + 1);
                    const double curve = before - 2 * here + after;
                    const double shift =
                        curve != 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0;
                    pitch = fs / (lag + shift);
                    break;
                }
            }
        }
    }
    pitches.push_back(pitch);
    const size_t f = pitches.size() - 1;
    bool gliding = false;
    if (pitch > 0 && f >= size_t(glideDistance) && pitches[f - glideDistance] > 0) {
        const double glide = std::fabs(std::log2(pitch / pitches[f - glideDistance]));
        gliding = glide >= glideLeast && glide <= glideMost;
    }
    evidence.push_back(gliding);
}

std::vector<VocalActivityEstimator::Window> VocalActivityEstimator::finish() {
    std::vector<Window> windows;
    if (!valid() || evidence.empty()) return windows;
    const double frameSeconds = frameHop / fs;
    const double centre = 0.5 * frameLength / fs;
    const double analysed = double(handed) / fs;
    for (size_t i = 0;; ++i) {
        const double start = double(i) * hopSeconds;
        if (start + windowSeconds > analysed + 1e-9) break;
        size_t count = 0, hits = 0;
        for (size_t f = 0; f < evidence.size(); ++f) {
            const double t = double(f) * frameSeconds + centre;
            if (t < start) continue;
            if (t >= start + windowSeconds) break;
            ++count;
            if (evidence[f]) ++hits;
        }
        const double share = count ? double(hits) / double(count) : 0;
        // A few stray frames say nothing; two in five frames gliding is a clear voice.
        const double confidence = std::clamp((share - 0.08) / 0.32, 0.0, 1.0);
        windows.push_back({start, {{QStringLiteral("singing"), confidence}}});
    }
    return windows;
}

} // namespace vorn

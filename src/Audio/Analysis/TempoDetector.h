#pragma once

#include "Audio/Analysis/AudioFrameSource.h"
#include "Audio/Analysis/Biquad.h"

#include <QUrl>
#include <optional>

namespace vorn::TempoDetector {

// The tempo of a stretch of a music file in BPM, a multiple of 0.1 between about 55 and
// 200, from a three-band onset envelope. Synchronous; nothing when the stretch is 8 s or
// shorter, too little is left to analyse or there is no clear tempo. `to` none: the end.
std::optional<double> measure(const QUrl& url, double from, std::optional<double> to);
std::optional<double> measure(AudioFrameSource& source, double from, std::optional<double> to);

// The frames a measurement reads: `count` frames from `first`, the end of the source
// cutting it short. Nothing when the stretch is too short to measure.
struct Stretch {
    qint64 first = 0;
    qint64 count = 0;
};
std::optional<Stretch> stretch(double fs, qint64 lengthFrames, double from, std::optional<double> to);

// The onset envelope, built from the stretch's mono sum handed over in order in blocks
// of any size, and the tempo it shows. Holds the envelope, never the samples.
class Envelope {
public:
    explicit Envelope(double fs);
    void add(const float* mono, size_t frames);
    // Nothing when too little was added or there is no clear tempo.
    std::optional<double> tempo() const;

private:
    struct Band {
        std::optional<Biquad> filter;
        float weight = 0;
        float hopSum = 0;         // squares of the hop being filled
        std::vector<float> energy; // log energy per completed hop
    };
    double fs;
    qint64 hop;
    qint64 inHop = 0; // samples of the hop being filled
    qint64 frames = 0;
    std::vector<Band> bands;
    std::vector<float> filtered;
};

// Filter designs of the envelope bands (frequency, quality factor, rate in Hz).
BiquadCoefficients lowPass(double frequency, double q, double fs);
BiquadCoefficients bandPass(double frequency, double q, double fs);
BiquadCoefficients highPass(double frequency, double q, double fs);
// (b0, b1, b2) and (a0, a1, a2) as one section with a0 = 1.
BiquadCoefficients normalized(const std::array<double, 3>& b, const std::array<double, 3>& a);

} // namespace vorn::TempoDetector

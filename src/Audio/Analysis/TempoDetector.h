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

// Filter designs of the envelope bands (frequency, quality factor, rate in Hz).
BiquadCoefficients lowPass(double frequency, double q, double fs);
BiquadCoefficients bandPass(double frequency, double q, double fs);
BiquadCoefficients highPass(double frequency, double q, double fs);
// (b0, b1, b2) and (a0, a1, a2) as one section with a0 = 1.
BiquadCoefficients normalized(const std::array<double, 3>& b, const std::array<double, 3>& a);

} // namespace vorn::TempoDetector

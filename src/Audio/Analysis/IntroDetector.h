#pragma once

#include "Audio/Analysis/AudioFrameSource.h"
#include "Audio/Analysis/Biquad.h"

#include <QUrl>
#include <optional>

namespace vorn::IntroDetector {

// Where the intro of a music file ends (the voice comes in), seconds of file time in
// tenths, snapped to the beat when a tempo above 40 BPM is given. A proposal to be
// checked by ear; nothing when no voice is found or it sings from the start.
// Synchronous, for background threads.
std::optional<double> suggest(const QUrl& url, double cueIn, double end, std::optional<double> bpm);
std::optional<double> suggest(AudioFrameSource& source, double cueIn, double end, std::optional<double> bpm);

// The fallback without a found voice: the first lasting rise of the voice band
// (1000–3500 Hz) over the rest of the spectrum.
std::optional<double> bandSuggest(const QUrl& url, double cueIn, double end, std::optional<double> bpm);
std::optional<double> bandSuggest(AudioFrameSource& source, double cueIn, double end,
                                  std::optional<double> bpm);

// The two filters of the fallback (corner frequency and rate in Hz).
BiquadCoefficients highPass(double frequency, double fs);
BiquadCoefficients lowPass(double frequency, double fs);

// The vocal way's last steps from an onset B: beat snap within 0.06 s, then down to tenths.
double snapVocalOnset(double onset, double cueIn, std::optional<double> bpm);

} // namespace vorn::IntroDetector

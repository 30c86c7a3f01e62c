#pragma once

#include "Audio/Analysis/Loudness.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace vorn::AnalysisPass {

// Which measures one read of a file feeds; times in seconds of file time.
struct Request {
    std::optional<std::pair<double, double>> loudness; // from, to
    bool tempo = false;                                // the whole file
    std::optional<double> introCueIn;                  // the intro measures' cue-in
};

struct Outcome {
    std::optional<Loudness::Result> loudness;
    std::optional<double> tempo;
    // The file for the intro measures, with the stretch they read held in memory.
    std::unique_ptr<AudioFrameSource> introSource;
};

// Decodes the file once, front to back, and hands every block to the loudness and tempo
// measures as it goes by; of the samples it keeps only the stretch the intro measures
// read, so memory stays that stretch whatever the length of the file. The results are
// those of the measures run one by one on the same decoded frames. Nothing when the
// file cannot be opened.
std::optional<Outcome> run(const QUrl& url, const Request& request);

} // namespace vorn::AnalysisPass

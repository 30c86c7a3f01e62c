#pragma once

#include "Audio/Analysis/AudioFrameSource.h"
#include "Audio/Analysis/OnsetFinder.h"
#include "Audio/Analysis/VocalActivityEstimator.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace vorn::VocalClassifier {

// The labels that count as singing, in this order; "speech" counts at 0.6.
QStringList vocalLabels();

// Gathers the vocal score of every classified window of one run.
struct Collector {
    struct Entry {
        double time = 0;  // window start, seconds from the start of the analysed stretch
        double score = 0; // 0…1
    };
    QSet<QString> labels; // the vocal labels the classifier knows
    std::vector<Entry> windows;

    // One classified window: its best vocal label, "speech" at 0.6 of its confidence.
    void produce(double time, const std::vector<VocalActivityEstimator::Label>& results);
};

// How far from the cue-in singing is looked for, in seconds.
inline constexpr double longestStretch = 75;

// A time window (seconds of file time) around the first sustained singing between
// cue-in and end, looked for in the first 75 s; nothing when the stretch is 5 s or
// shorter or nothing sings. Synchronous.
std::optional<OnsetFinder::TimeRange> firstVocal(const QUrl& url, double cueIn, double end);
std::optional<OnsetFinder::TimeRange> firstVocal(AudioFrameSource& source, double cueIn, double end);

// Where sustained singing opens in a list of scored windows sorted by time: the time
// of the window it starts at (seconds from the stretch start). Nothing for fewer than
// nine windows or when none qualifies.
std::optional<double> sustainedStart(const std::vector<Collector::Entry>& windows);

} // namespace vorn::VocalClassifier

/*
 * Finds where singing first sets in after a cue point and returns a time range around it.
 * firstVocal() feeds mono audio to a VocalActivityEstimator, passes the resulting windows through
 * a Collector that reduces each to one score, and lets sustainedStart() pick the opening window.
 * Times stay relative to the analysed stretch until firstVocal() adds its start back at the end.
 */
#include "Audio/Analysis/VocalClassifier.h"

#include <algorithm>
#include <cmath>

namespace vorn::VocalClassifier {

namespace {
constexpr qint64 bufferFrames = 16384;
} // namespace

QStringList vocalLabels() {
    return {QStringLiteral("singing"),          QStringLiteral("choir_singing"),
            QStringLiteral("rapping"),          QStringLiteral("humming"),
            QStringLiteral("yodeling"),         QStringLiteral("male_singing"),
            QStringLiteral("female_singing"),   QStringLiteral("child_singing"),
            QStringLiteral("synthetic_singing")};
}

// Speech counts whether or not it is in `labels`: singing at 0.5 and speech at 0.9 score 0.54. A
// window with no matching label is still stored, with score 0, so that the list keeps its even
// spacing in time.
void Collector::produce(double time, const std::vector<VocalActivityEstimator::Label>& results) {
    double best = 0;
    for (const VocalActivityEstimator::Label& result : results) {
        if (labels.contains(result.name)) best = std::max(best, result.confidence);
        if (result.name == QLatin1String("speech")) best = std::max(best, 0.6 * result.confidence);
    }
    windows.push_back({time, best});
}

std::optional<double> sustainedStart(const std::vector<Collector::Entry>& windows) {
    const size_t count = windows.size();
    if (count < 9) return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        // One strong window only nominates a start; the windows from it onwards must confirm it.
        if (windows[i].score < 0.5) continue;
        const size_t sliceEnd = std::min(i + 20, count);
        std::vector<double> slice;
        for (size_t s = i; s < sliceEnd; ++s) slice.push_back(windows[s].score);
        const auto strong =
            std::count_if(slice.begin(), slice.end(), [](double score) { return score >= 0.3; });
        // With a full slice of 20, at least 12 windows must reach 0.3. Near the end of the list
        // the slice is shorter and the share is taken of what remains.
        if (double(strong) / double(slice.size()) < 0.6) continue;

        std::sort(slice.begin(), slice.end());
        const double median = slice[slice.size() / 2];
        // The bar for stepping back follows the strength of the singing: a median of 0.6 gives
        // 0.15, while 0.4 would give 0.1 and is raised to 0.12. Stepping back stops at the first
        // window below it, or more than 3 s before the nominated one.
        const double threshold = std::max(0.25 * median, 0.12);
        // The voice often comes in softly: back over the weaker windows just before.
        size_t k = i;
        while (k > 0 && windows[k - 1].score >= threshold && windows[i].time - windows[k - 1].time <= 3) --k;
        return windows[k].time;
    }
    return std::nullopt;
}

std::optional<OnsetFinder::TimeRange> firstVocal(const QUrl& url, double cueIn, double end) {
    std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url);
    if (!source) return std::nullopt;
    return firstVocal(*source, cueIn, end);
}

std::optional<OnsetFinder::TimeRange> firstVocal(AudioFrameSource& source, double cueIn, double end) {
    if (!std::isfinite(cueIn) || !std::isfinite(end)) return std::nullopt;
    Collector collector;
    const QStringList known = VocalActivityEstimator::knownLabels();
    for (const QString& label : vocalLabels())
        if (known.contains(label)) collector.labels.insert(label);
    if (collector.labels.isEmpty()) return std::nullopt;

    // The offered window duration closest to 1 s, the first of equally close ones.
    double winDur = 0;
    // Durations of 0.5, 1, 1.5 and 2 s lead to 1 s.
    for (double duration : VocalActivityEstimator::windowDurations())
        if (winDur == 0 || std::fabs(duration - 1.0) < std::fabs(winDur - 1.0)) winDur = duration;
    if (!(winDur > 0)) winDur = 1;

    const double fs = source.sampleRate();
    const int channels = source.channelCount();
    if (channels <= 0 || !(fs > 0)) return std::nullopt;

    const double start = std::max(cueIn, 0.0);
    double span = end - start;
    if (span < 0) return std::nullopt;
    if (span >= longestStretch) span = longestStretch;
    if (span <= 5) return std::nullopt;

    // An overlap of 0.9 moves 1 s windows on by 0.1 s, so the 20 windows sustainedStart() looks at
    // begin within about 2 s.
    VocalActivityEstimator estimator(fs, winDur, 0.9);
    if (!estimator.valid()) return std::nullopt;
    if (!source.seek(qint64(start * fs))) return std::nullopt;

    std::vector<float> buffer(size_t(bufferFrames) * size_t(channels));
    std::vector<float> mono(static_cast<size_t>(bufferFrames));
    const qint64 total = qint64(fs * span);
    const float scale = 1.0f / float(channels);
    qint64 pos = 0;
    while (pos < total) {
        const qint64 got = source.read(buffer.data(), std::min(total - pos, bufferFrames));
        // The end of the source and a failed read both stop the loop, and what was read so far is
        // still judged.
        if (got <= 0) break;
        for (qint64 i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += buffer[size_t(i * channels + c)];
            // The mean of the channels, so the level does not grow with their number.
            mono[size_t(i)] = sum * scale;
        }
        estimator.analyse(mono.data(), size_t(got));
        pos += got;
    }
    for (const VocalActivityEstimator::Window& window : estimator.finish())
        collector.produce(window.time, window.labels);

    // sustainedStart() steps back through neighbouring entries and compares their times, so it
    // relies on this order.
    std::stable_sort(collector.windows.begin(), collector.windows.end(),
                     [](const Collector::Entry& a, const Collector::Entry& b) { return a.time < b.time; });
    const std::optional<double> opens = sustainedStart(collector.windows);
    if (!opens) return std::nullopt;
    const double onset = *opens + start;
    // With a start of 10 s, an opening at 4 s and 1 s windows, the range is 13.7 to 15.2 s. The
    // lead-in of 0.3 s never reaches back before the start.
    return OnsetFinder::TimeRange{std::max(start, onset - 0.3), onset + winDur + 0.2};
}

} // namespace vorn::VocalClassifier

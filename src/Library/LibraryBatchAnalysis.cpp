// The library's four batch analyses: loudness normalisation, tempo measurement, intro
// suggestion and all three in one pass. One skeleton: a guard against a running import
// or batch, a selection, one background task that works through the tracks in order, a
// progress text after every track, a closing text and a reload.
#include "Library/Library.h"

#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/Loudness.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Audio/DecodedFile.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Library/UtilityTask.h"

#include <QTimer>
#include <array>
#include <cmath>
#include <functional>
#include <future>

namespace vorn {

struct Library::Batch {
    QList<LibraryTrack> tracks;
    QString startText;
    const char* progressText; // "%1 / %2": track i of N
    int clearAfterMs = 5000;
    bool refreshesPlaylist = false;
    // Works on one track in the background; `counters` is the batch's own.
    std::function<void(const LibraryTrack&, std::array<int, 3>& counters)> step;
    std::function<QString(const std::array<int, 3>& counters, int total)> closingText;
    bool logsClosingText = false;
};

namespace {

bool isMusic(const LibraryTrack& track) { return track.category.isEmpty(); }

QUrl fileURL(const LibraryTrack& track) { return QUrl::fromLocalFile(track.path); }

// The full pass decodes a file once for its three measures when it fits in this much
// memory (about nine minutes of 44.1 kHz stereo); longer files are read per measure.
constexpr size_t decodeOnceLimit = 200u * 1024 * 1024;

// The loudness step: the stretch the item plays, its gain from the target of now.
bool loudnessStep(const LibraryTrack& track, const DecodedFile* decoded = nullptr) {
    const auto item = PlaylistItemFactory::makeHere(fileURL(track));
    if (!item) return false;
    const double end = std::min(item->duration, item->cueOut.value_or(item->duration));
    const auto result = decoded ? Loudness::measure(*decoded->source(), item->cueIn, end)
                                : Loudness::measure(fileURL(track), item->cueIn, end);
    // A silent file measures as nothing; an infinite or undefined figure never reaches the database.
    if (!result || !std::isfinite(result->lufs)) return false;
    const double gain = Loudness::normalizationGain(*result);
    TrackDatabase::shared().updateLoudness(track.path, result->lufs, gain);
    return true;
}

// The tempo step: measured over the whole file; stored unless a tag or a person set
// the tempo. Gives the tempo that was stored, or nothing.
std::optional<double> tempoStep(const LibraryTrack& track, bool& measured, const DecodedFile* decoded = nullptr) {
    measured = false;
    const auto bpm = decoded ? TempoDetector::measure(*decoded->source(), 0, std::nullopt)
                             : TempoDetector::measure(fileURL(track), 0, std::nullopt);
    if (!bpm) return std::nullopt;
    measured = true;
    if (track.bpmSource && *track.bpmSource != BPMSource::measured) return std::nullopt;
    TrackDatabase::shared().setMeasuredBPM(track.path, *bpm);
    return bpm;
}

// The intro step: between the stored cue-in and cue-out, snapped to `bpm`; the
// station's items of the file get the new intro end.
bool introStep(const LibraryTrack& track, std::optional<double> bpm,
               const std::function<void(const QString&, double)>& applyIntro, const DecodedFile* decoded = nullptr) {
    TrackDatabase& database = TrackDatabase::shared();
    const auto record = database.record(track.path, track.duration);
    const double cueIn = record ? record->cueIn : 0;
    const double end = record && record->cueOut ? *record->cueOut : track.duration;
    const auto intro = decoded ? IntroDetector::suggest(*decoded->source(), cueIn, end, bpm)
                               : IntroDetector::suggest(fileURL(track), cueIn, end, bpm);
    if (!intro) return false;
    database.setIntro(track.path, *intro);
    if (applyIntro) UtilityTask::onMainAndWait([&] { applyIntro(track.path, *intro); });
    return true;
}

} // namespace

void Library::runBatch(std::shared_ptr<Batch> batch) {
    setImporting(true);
    setImportStatus(batch->startText);
    setImportProgress(0);
    UtilityTask::start([this, batch] {
        std::array<int, 3> counters{};
        const int total = int(batch->tracks.size());
        for (int i = 1; i <= total; ++i) {
            batch->step(batch->tracks[i - 1], counters);
            UtilityTask::onMainAndWait([&] {
                setImportProgress(double(i) / double(total));
                setImportStatus(L(batch->progressText).arg(i).arg(total));
            });
        }
        const QString closing = batch->closingText(counters, total);
        MainThread::post([this, batch, closing] {
            setImporting(false);
            setImportStatus(closing);
            reload();
            if (batch->refreshesPlaylist && hooks.rereadPlaylistItems) {
                QStringList paths;
                for (const LibraryTrack& track : batch->tracks) paths.append(track.path);
                hooks.rereadPlaylistItems(paths);
            }
            if (batch->logsClosingText) AppLog::shared().log(AppLog::Kind::info, closing);
            clearImportStatusLater(batch->clearAfterMs);
        });
    });
}

void Library::normalizeLoudness(const QList<LibraryTrack>& tracks) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks)
        if (!track.missing) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Luidheid meten…");
    batch->progressText = "Luidheid %1 / %2";
    batch->clearAfterMs = 5000;
    batch->refreshesPlaylist = true;
    batch->step = [](const LibraryTrack& track, std::array<int, 3>& counters) {
        if (loudnessStep(track)) ++counters[0];
    };
    // The tracks actually done, not those chosen: a file that could not be measured
    // got no new gain.
    batch->closingText = [](const std::array<int, 3>& counters, int) {
        return L("Luidheid aangepast voor %1 nummers").arg(counters[0]);
    };
    runBatch(batch);
}

void Library::measureBPM(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks)
        if (!track.missing && !(onlyMissing && track.bpm)) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Tempo meten…");
    batch->progressText = "Tempo %1 / %2";
    batch->clearAfterMs = 5000;
    batch->step = [](const LibraryTrack& track, std::array<int, 3>& counters) {
        bool measured = false;
        tempoStep(track, measured);
        if (measured) ++counters[0];
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Tempo gemeten: %1 van %2 nummers").arg(counters[0]).arg(total);
    };
    runBatch(batch);
}

void Library::suggestIntros(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks)
        if (!track.missing && isMusic(track) && !(onlyMissing && track.intro)) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Intro's zoeken…");
    batch->progressText = "Intro %1 / %2";
    batch->clearAfterMs = 6000;
    batch->step = [applyIntro = hooks.applyIntro](const LibraryTrack& track, std::array<int, 3>& counters) {
        if (introStep(track, track.bpm, applyIntro)) ++counters[0];
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Intro gevonden bij %1 van %2 nummers (voorstel; luister het na)").arg(counters[0]).arg(total);
    };
    runBatch(batch);
}

void Library::analyzeAll(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks) {
        if (track.missing) continue;
        if (!onlyMissing || !track.bpm || !track.loudness || (isMusic(track) && !track.intro))
            batch->tracks.append(track);
    }
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Analyseren…");
    batch->progressText = "Analyseren %1 / %2";
    batch->clearAfterMs = 8000;
    batch->refreshesPlaylist = true;
    batch->logsClosingText = true;
    batch->step = [onlyMissing, applyIntro = hooks.applyIntro](const LibraryTrack& track,
                                                               std::array<int, 3>& counters) {
        const bool tempo = !(onlyMissing && track.bpm);
        const bool intro = isMusic(track) && !(onlyMissing && track.intro);
        const bool loudness = !(onlyMissing && track.loudness);
        // Decoded once for the measures it needs; loudness then runs on a second core
        // beside tempo and intro (the intro needs the tempo for its beat snap).
        const int measures = int(tempo) + int(intro) + int(loudness);
        const auto decoded = measures > 1 ? DecodedFile::decode(track.path, decodeOnceLimit) : nullptr;
        std::future<bool> loudnessDone;
        if (loudness && decoded)
            loudnessDone = std::async(std::launch::async, [&] { return loudnessStep(track, decoded.get()); });
        std::optional<double> bpm = track.bpm;
        if (tempo) {
            bool measured = false;
            if (const auto stored = tempoStep(track, measured, decoded.get())) bpm = stored;
            if (measured) ++counters[0];
        }
        if (intro && introStep(track, bpm, applyIntro, decoded.get())) ++counters[1];
        if (loudness && (loudnessDone.valid() ? loudnessDone.get() : loudnessStep(track))) ++counters[2];
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Klaar: tempo %1, intro %2, luidheid %3 (van %4 nummers)")
            .arg(counters[0])
            .arg(counters[1])
            .arg(counters[2])
            .arg(total);
    };
    runBatch(batch);
}

} // namespace vorn

// The library's four batch analyses: loudness normalisation, tempo measurement, intro
// suggestion and all three in one pass, and the playlist's job that starts one of the
// first three over its files. One skeleton: a guard against a running import
// or batch, a selection, one background task that works through the tracks in order, a
// progress text after every track, a closing text and a reload.
//
// Measuring is the slow part and touches nothing shared, so the next few tracks are
// measured ahead on other cores while the task stores the results of the current one;
// results, their order, the texts and the counts stay those of a strictly sequential
// run.
#include "Library/Library.h"

#include "Audio/Analysis/AnalysisPass.h"
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/Loudness.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Library/UtilityTask.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace vorn {

namespace {

// What measuring one track found, stored afterwards in the track's turn.
struct Measured {
    bool tempoMeasured = false;
    std::optional<double> storeTempo; // a measured tempo the track may take
    std::optional<double> intro;
    struct Loudness {
        double lufs = 0;
        double gainDB = 0;
    };
    std::optional<Loudness> loudness;
};

} // namespace

struct Library::Batch {
    QList<LibraryTrack> tracks;
    QString startText;
    const char* progressText = ""; // "%1 / %2": track i of N
    int clearAfterMs = 5000;
    bool refreshesPlaylist = false;
    bool logsClosingText = false;
    int measuredAhead = 1; // tracks measured at the same time
    // Runs on any thread, touches nothing shared but the track database's queue.
    std::function<Measured(const LibraryTrack&)> measure;
    std::function<QString(const std::array<int, 3>& counters, int total)> closingText;
};

namespace {

bool isMusic(const LibraryTrack& track) { return track.category().isEmpty(); }

QUrl fileURL(const LibraryTrack& track) { return QUrl::fromLocalFile(track.path()); }

// Measuring leaves most of the processor to playout, as the batch task does.
void lowerPriority() { ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10); }

// How many tracks are measured at once: half the cores, so playout, the interface and
// the rest of the machine keep theirs; at most eight, so the samples the measures hold
// (the full pass's intro stretch, at most 48 MiB a track) stay below 512 MB on any machine.
int parallelTracks() { return std::clamp(QThread::idealThreadCount() / 2, 1, 8); }

// The stretch the loudness step measures: the one the item plays.
std::optional<std::pair<double, double>> loudnessStretch(const LibraryTrack& track) {
    const auto item = PlaylistItemFactory::makeHere(fileURL(track));
    if (!item) return std::nullopt;
    return std::pair{item->cueIn, std::min(item->duration, item->cueOut.value_or(item->duration))};
}

// The loudness step's figures, its gain from the target of now. A silent file measures
// as nothing; an infinite figure never reaches the database.
std::optional<Measured::Loudness> loudnessFigures(const std::optional<Loudness::Result>& result) {
    if (!result || !std::isfinite(result->lufs)) return std::nullopt;
    return Measured::Loudness{result->lufs, Loudness::normalizationGain(*result)};
}

std::optional<Measured::Loudness> measureLoudness(const LibraryTrack& track) {
    const auto stretch = loudnessStretch(track);
    if (!stretch) return std::nullopt;
    return loudnessFigures(Loudness::measure(fileURL(track), stretch->first, stretch->second));
}

// The tempo step's outcome. A tempo set by a tag or a person stays; the measurement
// still counts.
void takeTempo(const LibraryTrack& track, std::optional<double> bpm, Measured& out) {
    if (!bpm) return;
    out.tempoMeasured = true;
    if (!track.bpmSource() || *track.bpmSource() == BPMSource::measured) out.storeTempo = bpm;
}

// The intro step's stretch: the stored cue-in and cue-out.
std::pair<double, double> introStretch(const LibraryTrack& track) {
    const auto record = TrackDatabase::shared().record(track.path(), track.duration());
    const double cueIn = record ? record->cueIn : 0;
    const double end = record && record->cueOut ? *record->cueOut : track.duration();
    return {cueIn, end};
}

std::optional<double> measureIntro(const LibraryTrack& track, std::optional<double> bpm) {
    const auto [cueIn, end] = introStretch(track);
    return IntroDetector::suggest(fileURL(track), cueIn, end, bpm);
}

} // namespace

void Library::runBatch(std::shared_ptr<Batch> batch) {
    setImporting(true);
    setImportStatus(batch->startText);
    setImportProgress(0);
    UtilityTask::start([this, batch, applyIntro = hooks.applyIntro] {
        std::array<int, 3> counters{}; // tempo, intro, loudness
        const int total = int(batch->tracks.size());
        std::deque<std::future<Measured>> ahead;
        int next = 0;
        const auto measureAhead = [&] {
            while (next < total && int(ahead.size()) < batch->measuredAhead) {
                const LibraryTrack& track = batch->tracks[next++];
                ahead.push_back(std::async(std::launch::async, [batch, &track] {
                    lowerPriority();
                    return batch->measure(track);
                }));
            }
        };
        for (int i = 1; i <= total; ++i) {
            measureAhead();
            const Measured result = ahead.front().get();
            ahead.pop_front();
            const LibraryTrack& track = batch->tracks[i - 1];
            TrackDatabase& database = TrackDatabase::shared();
            if (result.tempoMeasured) ++counters[0];
            if (result.storeTempo) database.setMeasuredBPM(track.path(), *result.storeTempo);
            if (result.intro) {
                ++counters[1];
                database.setIntro(track.path(), *result.intro);
                if (applyIntro) UtilityTask::onMainAndWait([&] { applyIntro(track.path(), *result.intro); });
            }
            if (result.loudness) {
                ++counters[2];
                database.updateLoudness(track.path(), result.loudness->lufs, result.loudness->gainDB);
            }
            UtilityTask::onMainAndWait([&] {
                setImportProgress(double(i) / double(total));
                setImportStatus(L(batch->progressText).arg(i).arg(total));
            });
        }
        // What the closing text reports is stored before it shows, and before the reload reads it.
        TrackDatabase::shared().waitForWrites();
        const QString closing = batch->closingText(counters, total);
        MainThread::post([this, batch, closing] {
            setImporting(false);
            setImportStatus(closing);
            reload();
            if (batch->refreshesPlaylist && hooks.rereadPlaylistItems) {
                QStringList paths;
                for (const LibraryTrack& track : batch->tracks) paths.append(track.path());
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
        if (!track.missing()) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Luidheid meten…");
    batch->progressText = "Luidheid %1 / %2";
    batch->clearAfterMs = 5000;
    batch->refreshesPlaylist = true;
    batch->measuredAhead = parallelTracks();
    batch->measure = [](const LibraryTrack& track) {
        Measured result;
        result.loudness = measureLoudness(track);
        return result;
    };
    // The tracks actually done, not those chosen: a file that could not be measured
    // got no new gain.
    batch->closingText = [](const std::array<int, 3>& counters, int) {
        return L("Luidheid aangepast voor %n nummers", counters[2]);
    };
    runBatch(batch);
}

void Library::measureBPM(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks)
        if (!track.missing() && !(onlyMissing && track.bpm())) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Tempo meten…");
    batch->progressText = "Tempo %1 / %2";
    batch->clearAfterMs = 5000;
    batch->measuredAhead = parallelTracks();
    batch->measure = [](const LibraryTrack& track) {
        Measured result;
        takeTempo(track, TempoDetector::measure(fileURL(track), 0, std::nullopt), result);
        return result;
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Tempo gemeten: %1 van %n nummers", total).arg(counters[0]);
    };
    runBatch(batch);
}

void Library::suggestIntros(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks)
        if (!track.missing() && isMusic(track) && !(onlyMissing && track.intro())) batch->tracks.append(track);
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Intro's zoeken…");
    batch->progressText = "Intro %1 / %2";
    batch->clearAfterMs = 6000;
    batch->measuredAhead = parallelTracks();
    batch->measure = [](const LibraryTrack& track) {
        Measured result;
        result.intro = measureIntro(track, track.bpm());
        return result;
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Intro gevonden bij %1 van %n nummers (voorstel; luister het na)", total).arg(counters[1]);
    };
    runBatch(batch);
}

void Library::analyzeAll(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    if (importRunning) return;
    auto batch = std::make_shared<Batch>();
    for (const LibraryTrack& track : tracks) {
        if (track.missing()) continue;
        if (!onlyMissing || !track.bpm() || !track.loudness() || (isMusic(track) && !track.intro()))
            batch->tracks.append(track);
    }
    if (batch->tracks.isEmpty()) return;
    batch->startText = L("Analyseren…");
    batch->progressText = "Analyseren %1 / %2";
    batch->clearAfterMs = 8000;
    batch->refreshesPlaylist = true;
    batch->logsClosingText = true;
    // One read of each file feeds every measure it needs; what that holds is the
    // intro's stretch, so as many tracks as the other batches run at once.
    batch->measuredAhead = parallelTracks();
    batch->measure = [onlyMissing](const LibraryTrack& track) {
        const bool tempo = !(onlyMissing && track.bpm());
        const bool intro = isMusic(track) && !(onlyMissing && track.intro());
        const bool loudness = !(onlyMissing && track.loudness());
        Measured result;
        AnalysisPass::Request request;
        request.tempo = tempo;
        if (loudness) request.loudness = loudnessStretch(track);
        std::pair<double, double> introRange;
        if (intro) {
            introRange = introStretch(track);
            request.introCueIn = introRange.first;
        }
        const auto pass = AnalysisPass::run(fileURL(track), request);
        if (!pass) return result;
        std::optional<double> bpm = track.bpm();
        if (tempo) {
            takeTempo(track, pass->tempo, result);
            if (result.storeTempo) bpm = result.storeTempo; // the tempo the track now has
        }
        if (intro) result.intro = IntroDetector::suggest(*pass->introSource, introRange.first, introRange.second, bpm);
        if (loudness) result.loudness = loudnessFigures(pass->loudness);
        return result;
    };
    batch->closingText = [](const std::array<int, 3>& counters, int total) {
        return L("Klaar: tempo %1, intro %2, luidheid %3 (van %n nummers)", total)
            .arg(counters[0])
            .arg(counters[1])
            .arg(counters[2]);
    };
    runBatch(batch);
}

QList<LibraryTrack> Library::playlistTracks(PlaylistTask task, const QList<PlaylistItem>& playlist,
                                           const std::optional<QSet<QUuid>>& ids, const QList<LibraryTrack>& rows) {
    QSet<QString> paths;
    for (const PlaylistItem& item : playlist) {
        if (item.isStream() || !item.url.isLocalFile()) continue;
        if (ids && !ids->contains(item.id)) continue;
        // What is on air is never normalised again; tempo and intro may measure it.
        if (task == PlaylistTask::loudness && item.status == PlaylistItem::Status::playing) continue;
        paths.insert(item.url.toLocalFile());
    }
    QList<LibraryTrack> kept;
    for (const LibraryTrack& track : rows)
        if (paths.contains(track.path())) kept.append(track);
    return kept;
}

void Library::run(PlaylistTask task, const QList<PlaylistItem>& playlist, const std::optional<QSet<QUuid>>& ids) {
    const QList<LibraryTrack> tracks = playlistTracks(task, playlist, ids, TrackDatabase::shared().allTracks());
    const bool onlyMissing = !ids.has_value();
    switch (task) {
    case PlaylistTask::loudness: normalizeLoudness(tracks); break;
    case PlaylistTask::tempo: measureBPM(tracks, onlyMissing); break;
    case PlaylistTask::intro: suggestIntros(tracks, onlyMissing); break;
    }
}

} // namespace vorn

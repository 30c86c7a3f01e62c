#include "Playout/Station/Station.h"

#include "Audio/Analysis/Loudness.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// A marker that is no number would make the saved state unreadable: it counts as not given.
std::optional<double> finiteOrNothing(std::optional<double> seconds) {
    if (seconds && !std::isfinite(*seconds)) return std::nullopt;
    return seconds;
}

} // namespace

std::optional<double> Station::voiceTrackGain(double lufs, double peakDB) {
    // Digital silence is gated away entirely: −∞ LUFS is no loudness to normalise to,
    // and +12 dB on a take that is merely quiet noise is the last thing on air.
    if (!std::isfinite(lufs) || std::isnan(peakDB)) return std::nullopt;
    return Loudness::normalizationGain(Loudness::Result{lufs, peakDB});
}

void Station::insertVoiceTrack(const QUrl& url, QUuid after, std::optional<double> outroAt,
                               std::optional<double> nextAt, QString title) {
    outroAt = finiteOrNothing(outroAt);
    nextAt = finiteOrNothing(nextAt);
    std::weak_ptr<bool> living = alive;
    itemWork.async([this, living, url, after, outroAt, nextAt, title] {
        std::optional<PlaylistItem> made = PlaylistItemFactory::makeHere(url);
        if (!made) {
            const QString name = url.fileName();
            MainThread::post([name] {
                AppLog::shared().log(AppLog::Kind::error, L("Voice track niet te openen: %1").arg(name));
            });
            return;
        }
        PlaylistItem& item = *made;
        item.title = title;
        item.artist = QStringLiteral("Voice track");
        item.voiceTrack = true;
        if (const auto measured = Loudness::measure(url, item.cueIn, item.effectiveEnd())) {
            if (const auto gain = voiceTrackGain(measured->lufs, measured->peakDB)) {
                item.gainDB = *gain;
                TrackDatabase& database = TrackDatabase::shared();
                database.updateLoudness(url.path(), measured->lufs, *gain);
                // The row is written before the item goes on the list, so a re-read
                // of the playlist right after finds the same gain.
                database.waitForWrites();
            }
        }
        if (nextAt) item.startNext = std::min(item.duration, *nextAt);
        MainThread::post([this, living, item, after, outroAt] {
            if (!living.expired()) placeVoiceTrack(item, after, outroAt);
        });
    });
}

void Station::placeVoiceTrack(const PlaylistItem& voiceTrack, const QUuid& after, std::optional<double> outroAt) {
    // Looked up now: the playlist may have changed while the take was measured.
    const int index = indexOf(after);
    if (index < 0) return;
    if (outroAt) {
        playlistSignal.notifyItem(index, after);
        items[index].startNext = *outroAt;
        scheduleSave();
    }
    playlistSignal.notify();
    items.insert(index + 1, voiceTrack);
    scheduleSave();
    const PlaylistItem previous = items[index];
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->item() && deck->item()->id == after) deck->updateMarkers(previous);
    // An idle main deck that already holds the song after the take would start that
    // song at the previous item's marker and skip the take: it takes the voice track
    // instead, and the song goes back to waiting behind it.
    if (index + 2 < items.size()) {
        const QUuid following = items[index + 2].id;
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (!deck->isActive() && deck->item() && deck->item()->id == following) load(voiceTrack.id, *deck);
    }
    AppLog::shared().log(AppLog::Kind::info, L("Voice track toegevoegd na “%1”").arg(previous.title));
}

} // namespace vorn

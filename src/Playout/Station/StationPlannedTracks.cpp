// What is still to play and when it ends: the playlist generator's view of the station.
#include "Playout/Station/Station.h"

#include <algorithm>

namespace vorn {

// Offsets count from now, each waiting track starting where the lengths before it add up to. With
// 30 left of the playing item, then 200 loaded and 180 pending, the offsets are 0, 30 and 230 and
// the end is 410.
Station::PlannedTracks Station::plannedTracks(bool includePending) const {
    PlannedTracks planned;
    for (const PlaylistItem& item : items) {
        double length = 0;
        double offset = planned.end;
        switch (item.status) {
        case PlaylistItem::Status::played:
        case PlaylistItem::Status::error:
            // Continues the loop over the rows, so these add neither a track nor length.
            continue;
        case PlaylistItem::Status::playing: {
            offset = 0;
            length = item.airLength(); // when neither main deck holds it
            for (const DeckPlayer* deck : {deckA.get(), deckB.get()}) {
                if (!deck->item() || deck->item()->id != item.id) continue;
                // The remainder up to the cue-out replaces the full length; 60 left at speed 1.5
                // takes 40.
                length = std::max(0.0, deck->cueOut() - deck->livePosition()) / deck->item()->clampedSpeed();
                break;
            }
            break;
        }
        case PlaylistItem::Status::pending:
            if (!includePending) continue;
            length = item.airLength();
            break;
        case PlaylistItem::Status::loaded:
            length = item.airLength();
            break;
        }
        planned.tracks.append({ScheduledTrack::filePath(item.url), item.artist, item.title, offset});
        planned.end += length;
    }
    return planned;
}

} // namespace vorn

/*
 * Moves playlist rows between waiting and played, works out how much airtime is left and which
 * item follows another, and spreads an edited item over the rows and decks that hold the same
 * file. The rows in items and the items on the two main decks are separate copies tied by id, so
 * changes to one often have to be carried to the other. Code here that writes items directly
 * announces it on playlistSignal first and schedules a save afterwards.
 */
#include "Playout/Station/Station.h"

#include "Library/TrackDatabase.h"

#include <algorithm>

namespace vorn {

namespace {

bool isPlayedOrFailed(const PlaylistItem& item) {
    return item.status == PlaylistItem::Status::played || item.status == PlaylistItem::Status::error;
}

// Keeps the divisor in remainingTotal between 0.5 and 2.0: no speed gives 1.0, 0.2 gives 0.5 and 3
// gives 2.0. The negated comparison also catches NaN, which becomes 0.5.
double clampedSpeed(std::optional<double> speed) {
    const double value = speed.value_or(1.0);
    if (!(value >= 0.5)) return 0.5;
    return std::min(value, 2.0);
}

} // namespace

void Station::markPending(const QSet<QUuid>& ids) {
    for (const QUuid& id : ids) {
        const int index = indexOf(id);
        // Rows that are playing or loaded are passed over, as are ids no longer in the list.
        if (index >= 0 && isPlayedOrFailed(items[index])) setStatus(id, PlaylistItem::Status::pending);
    }
    loadIdleDecks();
}

void Station::markPlayed(const QSet<QUuid>& ids) {
    for (const QUuid& id : ids) {
        const int index = indexOf(id);
        if (index >= 0 && items[index].status == PlaylistItem::Status::pending)
            setStatus(id, PlaylistItem::Status::played);
    }
}

void Station::resetPlayed() {
    for (int i = 0; i < items.size(); ++i) {
        if (!isPlayedOrFailed(items[i])) continue;
        playlistSignal.notifyItem(i, items[i].id);
        items[i].status = PlaylistItem::Status::pending;
        scheduleSave();
    }
    // The decks that held the next items are emptied, so the panels' next player changes.
    statusSignal.notify();
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        if (deck->isActive()) continue;
        // The id comes from the deck's own item, so the status is set before the deck is emptied.
        if (deck->item()) setStatus(deck->item()->id, PlaylistItem::Status::pending);
        ejectDeck(*deck);
    }
    loadIdleDecks();
}

void Station::removePlayed() {
    QList<PlaylistItem> kept;
    for (const PlaylistItem& item : items)
        if (!isPlayedOrFailed(item)) kept.append(item);
    playlistSignal.notify();
    items = std::move(kept);
    scheduleSave();
}

// Active decks count by what is left on them, waiting rows by their full air length. A playing row
// is skipped in the second loop, or it would count twice. With end 200, position 140 and speed
// 1.5, a deck adds 40.
double Station::remainingTotal() const {
    double total = 0;
    for (const DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        if (!deck->isActive()) continue;
        const auto& item = deck->item();
        const double end = item ? item->effectiveEnd() : 0;
        const double position =
            item && deck->state() == DeckPlayer::State::playing ? deck->livePosition() : deck->position();
        const double speed = item ? clampedSpeed(item->speed) : 1.0;
        total += std::max(0.0, end - position) / speed;
    }
    for (const PlaylistItem& item : items)
        if (item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded)
            total += item.airLength();
    return total;
}

std::optional<PlaylistItem> Station::itemAfter(const QUuid& id) const {
    const int index = indexOf(id);
    if (index < 0 || index + 1 >= items.size()) return std::nullopt;
    return items[index + 1];
}

// The list order alone does not decide this: a deck may already hold an item from further down, so
// the decks are asked first and the rows below are the fallback.
std::optional<PlaylistItem> Station::transitionPartner(const QUuid& id) const {
    const int index = indexOf(id);
    if (index < 0) return std::nullopt;
    DeckPlayer* holder = nullptr;
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (!holder && deck->item() && deck->item()->id == id) holder = deck;
    if (holder) {
        const DeckPlayer& other = otherMainDeck(*holder);
        const bool startsFirst = !other.isActive() && nextName == holder->name();
        if (holder->isActive() || startsFirst) {
            // On air or next to start: the other deck's waiting item follows it.
            if (other.item() && !other.isActive()) {
                const int otherIndex = indexOf(other.item()->id);
                if (otherIndex >= 0) return items[otherIndex];
            }
        } else {
            // Idle while the other deck is on air or starts first: after this one
            // comes the first item still waiting.
            for (const PlaylistItem& item : items)
                if (item.status == PlaylistItem::Status::pending) return item;
        }
    }
    for (int i = index + 1; i < items.size(); ++i)
        if (items[i].status == PlaylistItem::Status::pending || items[i].status == PlaylistItem::Status::loaded)
            return items[i];
    // Nothing below is waiting, so the directly following row is given whatever its status, or
    // nothing after the last row.
    return itemAfter(id);
}

void Station::updateItem(const PlaylistItem& edited) {
    TrackDatabase::shared().saveEdited(edited);
    // Carts and jingle pads are matched by file, and each keeps its own id and status.
    std::vector<DeckPlayer*> others = carts();
    for (DeckPlayer* deck : jingleDecks()) others.push_back(deck);
    for (DeckPlayer* deck : others) {
        if (!deck->item() || deck->item()->url != edited.url) continue;
        PlaylistItem copy = edited;
        copy.id = deck->item()->id;
        copy.status = deck->item()->status;
        deck->updateMarkers(copy);
    }
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].url != edited.url) continue;
        PlaylistItem copy = edited;
        copy.id = items[i].id;
        // The edited row itself: its current status and link win over those in the edited copy.
        if (copy.id == edited.id) {
            copy.status = items[i].status;
            copy.linkNext = items[i].linkNext;
        } else {
            // Another entry of the file (or every entry, when the edit came from a file
            // editor): what only the playlist knows of it stays, a voice track's flag,
            // title and next point, and the next point placed before a voice track.
            keepWhatThePlaylistHolds(copy, i);
        }
        playlistSignal.notifyItem(i, copy.id);
        items[i] = copy;
        scheduleSave();
        // Matched by id, not file, so with the same file in the list twice a deck gets the copy
        // made for its own row.
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (deck->item() && deck->item()->id == copy.id) deck->updateMarkers(copy);
    }
}

} // namespace vorn

/*
 * Adds web streams to the playlist and edits those already in it. A dialog answer must hold a
 * valid web address; it may be remembered as a favourite before it joins the playlist through the
 * general insert. Insert and edit both notify the playlist signal before they touch the items, and
 * ask for a save afterwards.
 */
#include "Playout/Station/Station.h"

#include "Core/TextTools.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Stored/StreamStore.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Less than one minute gives 60 s, as does not-a-number, which fails the comparison; 2.5 minutes
// give 150.
double streamDuration(double minutes) { return minutes >= 1 ? minutes * 60 : 60; }

} // namespace

void Station::addStreamWithDialog() {
    if (!streamDialog) return;
    const auto answer = streamDialog();
    if (!answer) return; // "Annuleren"
    if (!addStreamFromDialog(*answer)) QApplication::beep();
}

bool Station::addStreamFromDialog(const StreamDialogAnswer& answer) {
    const QString address = TextTools::trimBlanksAndTabs(answer.address);
    const auto web = PlaylistItem::webAddress(address);
    if (!web) return false;
    const QUrl url = *web;
    const double minutes = StreamStore::parseMinutes(answer.minutes);
    const QString name = answer.name.trimmed();
    if (answer.saveFavorite) {
        // These fallbacks name the favourite only; the playlist insert still gets the name as
        // typed, even when empty.
        QString shown = name;
        if (shown.isEmpty()) shown = url.host();
        if (shown.isEmpty()) shown = address;
        StreamStore::shared().remember(SavedStream{QUuid::createUuid(), shown, address, minutes});
    }
    addStream(url, name, minutes, std::nullopt);
    return true;
}

void Station::addStream(const QUrl& url, const QString& title, double minutes, std::optional<int> at) {
    PlaylistItem item = PlaylistItemFactory::stream(url, title, StreamStore::usableMinutes(minutes));
    const int length = int(items.size());
    // No position means the end; with 3 entries, 7 becomes 3 and -1 becomes 0.
    const int index = std::clamp(at.value_or(length), 0, length);
    playlistSignal.notify();
    items.insert(index, std::move(item));
    scheduleSave();
    loadIdleDecks();
    startWhenSilent();
}

void Station::updateStream(const QUuid& id, const QString& title, double minutes, double fadeOut) {
    const int index = indexOf(id);
    if (index < 0) return;
    PlaylistItem item = items[index];
    if (!title.isEmpty()) item.title = title;
    item.duration = streamDuration(StreamStore::usableMinutes(minutes));
    item.cueOut.reset();
    // The argument counts back from the end, the stored point from the start: 10 minutes with 5 s
    // gives 595.
    if (std::isfinite(fadeOut) && fadeOut > 0) item.fadeOut = item.duration - fadeOut;
    else item.fadeOut.reset();
    playlistSignal.notifyItem(index, id);
    items[index] = item;
    scheduleSave();
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->item() && deck->item()->id == id) deck->updateMarkers(item);
}

} // namespace vorn

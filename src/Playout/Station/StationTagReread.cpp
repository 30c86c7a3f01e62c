#include "Playout/Station/Station.h"

#include "Core/MainThread.h"
#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"

#include <QHash>

namespace vorn {

void Station::rereadTags(const std::optional<QSet<QUuid>>& ids) {
    // Only the files are read here; what the playlist itself holds of each entry is
    // taken from the entry as it stands when the results are applied.
    QList<PlaylistItem> snapshot;
    for (const PlaylistItem& item : items)
        if (!ids || ids->contains(item.id)) snapshot.append(item);
    std::weak_ptr<bool> living = alive;
    itemWork.async([this, living, snapshot] {
        QList<PlaylistItem> fresh;
        for (const PlaylistItem& old : snapshot) {
            // Nothing for a file that is gone or unreadable, and for a stream address:
            // those entries stay as they are.
            std::optional<PlaylistItem> made = PlaylistItemFactory::makeHere(old.url);
            if (!made) continue;
            made->id = old.id;
            fresh.append(*made);
        }
        MainThread::post([this, living, fresh] {
            if (!living.expired()) applyRereadItems(fresh);
        });
    });
}

namespace {

bool isVoiceTrack(const PlaylistItem& item) { return item.voiceTrack.value_or(false); }

} // namespace

PlaylistItem Station::rereadEntry(PlaylistItem fresh, int index) const {
    const PlaylistItem& entry = items[index];
    fresh.status = entry.status;
    fresh.linkNext = entry.linkNext;
    // A voice track is the playlist's: the file knows neither its flag, its title,
    // its artist nor the moment the next item was started during the recording.
    if (isVoiceTrack(entry)) {
        fresh.voiceTrack = true;
        fresh.title = entry.title;
        fresh.artist = entry.artist;
        fresh.startNext = entry.startNext;
    }
    // Before a voice track, the start-next point is where the recording began.
    if (index + 1 < items.size() && isVoiceTrack(items[index + 1])) fresh.startNext = entry.startNext;
    return fresh;
}

void Station::applyRereadItems(const QList<PlaylistItem>& fresh) {
    if (fresh.isEmpty()) return;
    // One lookup for the whole batch: entries are replaced in place, so the indexes
    // hold while it is applied. The first entry of an id is the one replaced.
    QHash<QUuid, int> indexOfID;
    indexOfID.reserve(items.size());
    for (int i = int(items.size()) - 1; i >= 0; --i) indexOfID.insert(items[i].id, i);
    bool replaced = false;
    for (const PlaylistItem& result : fresh) {
        const auto found = indexOfID.constFind(result.id);
        if (found == indexOfID.cend()) continue; // removed meanwhile: not brought back
        const PlaylistItem item = rereadEntry(result, *found);
        playlistSignal.notify();
        items[*found] = item;
        replaced = true;
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (deck->item() && deck->item()->id == item.id) deck->updateMarkers(item);
    }
    // One debounced save for the batch: a save per entry would end in the same write.
    if (replaced) scheduleSave();
}

void Station::rereadTagsOfFiles(const QStringList& paths) {
    const QSet<QString> edited(paths.begin(), paths.end());
    QSet<QUuid> ids;
    for (const PlaylistItem& item : items)
        if (!item.isStream() && edited.contains(item.url.path())) ids.insert(item.id);
    if (!ids.isEmpty()) rereadTags(ids);
}

void Station::connectLibraryReread() {
    // Only this hook is the station's; the library's other hooks stay as they are.
    Library::Hooks hooks = Library::shared().installedHooks();
    std::weak_ptr<bool> living = alive;
    hooks.rereadPlaylistItems = [this, living](const QStringList& paths) {
        if (!living.expired()) rereadTagsOfFiles(paths);
    };
    Library::shared().setHooks(std::move(hooks));
}

} // namespace vorn

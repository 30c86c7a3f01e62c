#include "Playout/Station/Station.h"

#include "Core/MainThread.h"
#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"

namespace vorn {

void Station::rereadTags(const std::optional<QSet<QUuid>>& ids) {
    // The snapshot is taken now, in playlist order; status and link are carried over
    // as they stand at this moment.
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
            made->status = old.status;
            made->linkNext = old.linkNext;
            fresh.append(*made);
        }
        MainThread::post([this, living, fresh] {
            if (!living.expired()) applyRereadItems(fresh);
        });
    });
}

void Station::applyRereadItems(const QList<PlaylistItem>& fresh) {
    for (const PlaylistItem& item : fresh) {
        const int index = indexOf(item.id);
        if (index < 0) continue; // removed meanwhile: not brought back
        playlistSignal.notify();
        items[index] = item;
        scheduleSave();
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (deck->item() && deck->item()->id == item.id) deck->updateMarkers(item);
    }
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

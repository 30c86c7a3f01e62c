#include "Playout/Station/Station.h"

#include "Core/MainThread.h"
#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"

#include <QElapsedTimer>
#include <QHash>
#include <utility>

namespace vorn {

namespace {

bool isVoiceTrack(const PlaylistItem& item) { return item.voiceTrack.value_or(false); }

} // namespace

// The results of one re-read on their way into the playlist, a part per turn.
struct Station::RereadBatch {
    QList<PlaylistItem> results;
    qsizetype next = 0;
    // Where each id stood when the re-read began, made off the main thread; made
    // again from the playlist when an entry has moved since (an edit meanwhile).
    QHash<QUuid, int> indexOfID;
};

void Station::rereadTags(const std::optional<QSet<QUuid>>& ids) {
    // Only the files are read there: what the playlist itself holds of each entry is
    // taken from the entry as it stands when the results are applied.
    struct File {
        QUuid id;
        QUrl url;
        int index;
    };
    std::vector<File> files;
    files.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i)
        if (!ids || ids->contains(items[i].id)) files.push_back(File{items[i].id, items[i].url, i});
    std::weak_ptr<bool> living = alive;
    itemWork.async([this, living, files = std::move(files)] {
        auto batch = std::make_shared<RereadBatch>();
        for (const File& file : files) {
            // Nothing for a file that is gone or unreadable, and for a stream address:
            // those entries stay as they are.
            std::optional<PlaylistItem> made = PlaylistItemFactory::makeHere(file.url);
            if (!made) continue;
            made->id = file.id;
            batch->results.append(std::move(*made));
            // Where the entry stood when the re-read began; the first entry of an id counts.
            if (!batch->indexOfID.contains(file.id)) batch->indexOfID.insert(file.id, file.index);
        }
        MainThread::post([this, living, batch] {
            if (!living.expired()) applyReread(batch);
        });
    });
}

void Station::keepWhatThePlaylistHolds(PlaylistItem& fresh, int index) const {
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
}

void Station::applyReread(const std::shared_ptr<RereadBatch>& batch) {
    auto mapPlaylist = [&] {
        batch->indexOfID.clear();
        batch->indexOfID.reserve(items.size());
        // From the end, so the first entry of an id is the one replaced.
        for (int i = int(items.size()) - 1; i >= 0; --i) batch->indexOfID.insert(items[i].id, i);
    };
    bool mappedThisTurn = false;
    auto indexOf = [&](const QUuid& id) {
        for (;;) {
            const auto found = batch->indexOfID.constFind(id);
            if (found != batch->indexOfID.cend() && *found < items.size() && items[*found].id == id) return *found;
            if (mappedThisTurn) return -1; // removed meanwhile: not brought back
            mapPlaylist();
            mappedThisTurn = true;
        }
    };
    // A part per turn, ended when the turn's time is spent: the tick and the views get
    // their turn between two parts of a re-read of a long playlist, however long it is.
    QElapsedTimer turn;
    turn.start();
    const qint64 budget = options.rereadTurn.count();
    bool replaced = false;
    for (; batch->next < batch->results.size() && (!replaced || turn.nsecsElapsed() < budget); ++batch->next) {
        PlaylistItem& result = batch->results[batch->next];
        const int index = indexOf(result.id);
        if (index < 0) continue;
        keepWhatThePlaylistHolds(result, index);
        playlistSignal.notifyItem(index, result.id);
        items[index] = std::move(result);
        replaced = true;
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (deck->item() && deck->item()->id == items[index].id) deck->updateMarkers(items[index]);
    }
    // One debounced save for the part: a save per entry would end in the same write.
    if (replaced) scheduleSave();
    if (batch->next >= batch->results.size()) {
        // The spent results of a long playlist and their places take milliseconds to free.
        itemWork.async([spent = std::exchange(batch->results, {}), places = std::exchange(batch->indexOfID, {})] {});
        return;
    }
    std::weak_ptr<bool> living = alive;
    MainThread::post([this, living, batch] {
        if (!living.expired()) applyReread(batch);
    });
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

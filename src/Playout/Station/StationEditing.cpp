#include "Playout/Station/Station.h"

#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"
#include "Library/PlaylistItemFactory.h"

#include <QFile>
#include <QMimeData>
#include <algorithm>
#include <sys/stat.h>

namespace vorn {

namespace {

// A drop of the row that was dragged out of the list this long ago or more is a new item.
constexpr qint64 rowDragMilliseconds = 30000;

// Items are made from files here, one insertion after another, so two drops keep
// their order and reading tags never runs on the main thread.
SerialQueue& itemQueue() {
    static SerialQueue* const queue = new SerialQueue(QStringLiteral("playlist items")); // lives for the run
    return *queue;
}

// Only regular files are read: a FIFO or a device with an audio name would block
// the reader, and with it every insertion queued behind it.
bool isRegularFile(const QUrl& url) {
    if (!url.isLocalFile()) return false;
    struct stat info {};
    return ::stat(QFile::encodeName(url.toLocalFile()).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void Station::insert(const QList<QUrl>& urls, std::optional<int> at, std::function<void(int inserted)> completion) {
    std::weak_ptr<bool> living = alive;
    itemQueue().async([this, living, urls, at, completion = std::move(completion)] {
        // Folders are walked here too: a large one must not hold up the main thread.
        const QList<QUrl> files = PlaylistItemFactory::expandAudioFiles(urls);
        QList<PlaylistItem> made;
        for (const QUrl& file : files) {
            if (!isRegularFile(file)) continue;
            if (auto item = PlaylistItemFactory::makeHere(file)) made.append(std::move(*item));
        }
        MainThread::post([this, living, made = std::move(made), at, nothing = files.isEmpty(), completion]() mutable {
            const int count = int(made.size());
            // No file at all: no signal, no save.
            if (!living.expired() && !nothing) insertMade(std::move(made), at);
            if (completion) completion(living.expired() ? 0 : count);
        });
    });
}

void Station::insertMade(QList<PlaylistItem> made, std::optional<int> at, bool startWhenSilent) {
    const int length = int(items.size());
    const int index = std::clamp(at.value_or(length), 0, length);
    // One new list, so a large drop on a long playlist moves every item once.
    QList<PlaylistItem> list;
    list.reserve(items.size() + made.size());
    list.append(items.mid(0, index));
    list.append(std::move(made));
    list.append(items.mid(index));
    playlistSignal.notify();
    items = std::move(list);
    scheduleSave();
    loadIdleDecks();
    if (startWhenSilent) this->startWhenSilent();
}

void Station::insertAsNext(const QList<PlaylistItem>& made, bool startWhenSilent) {
    const auto lastWith = [this](PlaylistItem::Status status) {
        for (int i = int(items.size()) - 1; i >= 0; --i)
            if (items[i].status == status) return i;
        return -1;
    };
    int after = lastWith(PlaylistItem::Status::playing);
    if (after < 0) after = lastWith(PlaylistItem::Status::played);
    insertMade(made, after + 1, startWhenSilent);
}

void Station::insert(const QMimeData& providers, std::optional<int> at) {
    std::weak_ptr<bool> living = alive;
    urls(providers, [this, living, at](QList<QUrl> dropped) {
        if (living.expired()) return;
        if (dropped.size() == 1 && lastRowDrag && lastRowDrag->url == dropped.first() &&
            lastRowDrag->at.msecsTo(Clock::now()) < rowDragMilliseconds) {
            lastRowDrag.reset(); // the list's own row, dropped back: the view moves it
            return;
        }
        insert(dropped, at);
    });
}

void Station::urls(const QMimeData& from, std::function<void(QList<QUrl>)> completion) {
    QList<QUrl> files;
    for (const QUrl& url : from.urls())
        if (url.isLocalFile()) files.append(url);
    MainThread::post([files = std::move(files), completion = std::move(completion)] { completion(files); });
}

void Station::addFromLibrary(const QList<QUrl>& urls, bool asNext) {
    std::optional<int> at;
    if (asNext) {
        at = 0;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            const auto status = items[i].status;
            if (status == PlaylistItem::Status::playing || status == PlaylistItem::Status::loaded) {
                at = i + 1;
                break;
            }
        }
    }
    insert(urls, at);
}

QMimeData* Station::dragProvider(const PlaylistItem& item) {
    auto* data = new QMimeData;
    if (item.isStream()) return data; // no file to hand over
    lastRowDrag = PlaylistDrag{item.url, Clock::now()};
    data->setUrls({item.url});
    return data;
}

void Station::move(const QSet<int>& from, int to) {
    const int length = int(items.size());
    std::vector<int> rows;
    for (const int row : from)
        if (row >= 0 && row < length) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    const int destination = std::clamp(to, 0, length);
    QList<PlaylistItem> moved, rest;
    int before = 0; // moved rows above the destination
    size_t next = 0;
    for (int i = 0; i < length; ++i) {
        if (next < rows.size() && rows[next] == i) {
            moved.append(items[i]);
            if (i < destination) ++before;
            ++next;
        } else {
            rest.append(items[i]);
        }
    }
    const int at = destination - before;
    for (int i = 0; i < moved.size(); ++i) rest.insert(at + i, moved[i]);
    playlistSignal.notify();
    items = std::move(rest);
    scheduleSave();
    loadIdleDecks();
}

void Station::remove(const QSet<QUuid>& ids) {
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->item() && ids.contains(deck->item()->id) && !deck->isActive()) ejectDeck(*deck);
    QSet<QUuid> onAir;
    for (DeckPlayer* deck : {deckA.get(), deckB.get()})
        if (deck->item() && deck->isActive()) onAir.insert(deck->item()->id);
    QList<PlaylistItem> kept;
    for (const PlaylistItem& item : items)
        if (!ids.contains(item.id) || onAir.contains(item.id)) kept.append(item);
    playlistSignal.notify();
    items = std::move(kept);
    scheduleSave();
    loadIdleDecks();
}

void Station::toggleLink(const QSet<QUuid>& ids) {
    std::vector<int> found;
    for (const QUuid& id : ids) {
        const int index = indexOf(id);
        if (index >= 0) found.push_back(index);
    }
    if (found.empty()) return;
    const bool allLinked =
        std::all_of(found.begin(), found.end(), [this](int i) { return items[i].linkNext == std::optional(true); });
    const std::optional<bool> value = allLinked ? std::nullopt : std::optional(true);
    for (const int index : found) {
        playlistSignal.notifyItem(index, items[index].id);
        items[index].linkNext = value;
        scheduleSave();
    }
    for (const int index : found)
        for (DeckPlayer* deck : {deckA.get(), deckB.get()})
            if (deck->item() && deck->item()->id == items[index].id) deck->updateLink(items[index].id, value);
}

} // namespace vorn

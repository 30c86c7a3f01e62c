// The items timed events make, where they go in the playlist, and the preparation of a
// hard start.
#include "Scheduling/EventScheduler.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Station/Station.h"
#include "Playout/Stored/PlaylistFile.h"
#include "Traffic/TrafficSpeech.h"

#include <QFileInfo>

namespace vorn {

namespace {

// A text list, in list order: a stream for every web address (titled by the "#EXTINF:"
// line just before it, 60 minutes), an item for every file that can be read.
QList<PlaylistItem> readTextList(const QByteArray& bytes, const QString& folder) {
    const auto text = PlaylistFile::strictUTF8(bytes);
    if (!text) return {};
    static const QString extinf = QStringLiteral("#EXTINF:");
    QList<PlaylistItem> items;
    QString title;
    for (const QString& line : PlaylistFile::lines(*text)) {
        if (line.startsWith(extinf)) {
            const qsizetype comma = line.indexOf(QLatin1Char(','));
            if (comma >= 0) {
                title = line.mid(comma + 1);
                continue;
            }
        }
        if (line.startsWith(QLatin1Char('#'))) continue; // a comment keeps the pending title
        const QString lower = line.toLower();
        if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
            const QUrl url(line, QUrl::StrictMode);
            if (url.isValid()) items.append(PlaylistItemFactory::stream(url, title, 60));
            title.clear();
            continue;
        }
        title.clear();
        QUrl file;
        if (line.startsWith(QLatin1String("file://"))) {
            file = QUrl(line, QUrl::StrictMode);
            if (!file.isValid() || !file.isLocalFile()) continue;
        } else if (line.startsWith(QLatin1Char('/'))) {
            file = QUrl::fromLocalFile(line);
        } else {
            file = QUrl::fromLocalFile(folder + QLatin1Char('/') + line);
        }
        if (auto item = PlaylistItemFactory::makeHere(file)) items.append(std::move(*item));
    }
    return items;
}

} // namespace

QList<PlaylistItem> EventScheduler::readPlaylist(const QUrl& url) {
    const QString path = url.toLocalFile();
    const auto bytes = PlaylistFile::readRegularFile(path);
    if (!bytes) return {};
    if (PlaylistFile::isM3U(url)) return readTextList(*bytes, QFileInfo(path).absolutePath());
    return PlaylistFile::decode(*bytes).value_or(QList<PlaylistItem>());
}

void EventScheduler::makeItems(const ScheduledEvent& event,
                               std::function<void(QList<PlaylistItem>)> completion) {
    std::weak_ptr<bool> living = alive;
    // Delivered on the main thread, and only while the scheduler exists.
    auto deliver = [living, completion](QList<PlaylistItem> items) {
        MainThread::post([living, completion, items = std::move(items)] {
            if (!living.expired()) completion(items);
        });
    };
    switch (event.kind) {
    case ScheduledEvent::Kind::file:
        PlaylistItemFactory::make(QUrl::fromLocalFile(event.path))
            .then([deliver](std::optional<PlaylistItem> item) {
                deliver(item ? QList<PlaylistItem>{*item} : QList<PlaylistItem>());
            });
        return;
    case ScheduledEvent::Kind::stream: {
        const auto url = PlaylistItem::webAddress(event.path.trimmed());
        completion(url ? QList<PlaylistItem>{PlaylistItemFactory::stream(*url, event.name, event.minutes)}
                       : QList<PlaylistItem>());
        return;
    }
    case ScheduledEvent::Kind::playlist:
        readers.start([deliver, url = QUrl::fromLocalFile(event.path)] { deliver(readPlaylist(url)); });
        return;
    case ScheduledEvent::Kind::traffic:
        // The report logs its own reasons and delivers on the main thread.
        TrafficSpeech::shared().makeItems(std::move(completion));
        return;
    case ScheduledEvent::Kind::action:
    case ScheduledEvent::Kind::autoOn:
    case ScheduledEvent::Kind::autoOff:
        completion({});
        return;
    }
}

void EventScheduler::place(const QList<PlaylistItem>& items) {
    Station& s = station();
    // The scheduler starts what it places by the event's own rules.
    s.insertAsNext(items, false);
    // A ready player's item is replaced, unless another occurrence waits in it.
    if (DeckPlayer* deck = freePlayer()) s.load(items.first().id, *deck);
}

void EventScheduler::prepare(const ScheduledEvent& event, const QString& key) {
    std::weak_ptr<bool> living = alive;
    makeItems(event, [this, living, event, key](QList<PlaylistItem> items) {
        if (!living.expired()) prepared(event, key, items);
    });
}

void EventScheduler::prepared(const ScheduledEvent& event, const QString& key,
                              const QList<PlaylistItem>& items) {
    // The occurrence fired before its items were ready: the firing made its own.
    if (firedKeys.contains(key)) return;
    if (items.isEmpty()) {
        // The entry stays empty: the firing makes the items anew.
        if (event.kind != ScheduledEvent::Kind::traffic)
            AppLog::shared().log(AppLog::Kind::error,
                                 L("Event “%1”: niets om te spelen (%2)").arg(event.name, event.path));
        return;
    }
    QList<QUuid> ids;
    for (const PlaylistItem& item : items) ids.append(item.id);
    // Held for its moment before it is placed: the automation does not start it earlier,
    // and an idle player does not take it up on its own, the one left for the music
    // included.
    preparedItems.insert(key, ids);
    station().holdForTimedStart(ids.first(), true);
    place(items);
    const int t = event.time;
    AppLog::shared().log(AppLog::Kind::info, L("Event “%1” klaargezet voor %2")
                                                 .arg(event.name)
                                                 .arg(QStringLiteral("%1:%2:%3")
                                                          .arg(t / 3600, 2, 10, QLatin1Char('0'))
                                                          .arg((t / 60) % 60, 2, 10, QLatin1Char('0'))
                                                          .arg(t % 60, 2, 10, QLatin1Char('0'))));
}

} // namespace vorn

// The items timed events make.
#include "Scheduling/EventScheduler.h"

#include "Core/MainThread.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Stored/PlaylistFile.h"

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
    case ScheduledEvent::Kind::traffic: // the spoken report makes its own: not in this build yet
    case ScheduledEvent::Kind::action:
    case ScheduledEvent::Kind::autoOn:
    case ScheduledEvent::Kind::autoOff:
        completion({});
        return;
    }
}

} // namespace vorn

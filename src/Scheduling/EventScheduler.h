#pragma once

#include "Audio/RepeatingTimer.h"
#include "Core/PlaylistItem.h"
#include "Scheduling/ScheduledEvent.h"
#include "Scheduling/StoreFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class DeckPlayer;
class Station;

// Runs the timed events, kept in "events.json". Ten times a second it looks at today's
// and yesterday's occurrence of every enabled event: hard starts of item events are
// prepared up to 40 s ahead (placed as next and loaded into a free main player), each
// occurrence fires once in the 5 s after its moment, and only while the station is ON
// AIR. Every decision goes to the log. Main thread only; the items of files and playlist
// files are made on worker threads and come back to the main thread.
class EventScheduler : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("events.json");
    static constexpr int tickMilliseconds = 100;
    static constexpr double prepareSeconds = 40;
    static constexpr double fireWindowSeconds = 5;

    struct Options {
        Station* station = nullptr;     // empty: the shared station
        RepeatingTimer::Factory timers; // empty: precise main-thread timers
    };
    // The next enabled event and its next moment.
    struct Upcoming {
        ScheduledEvent event;
        QDateTime at;
    };

    static EventScheduler& shared();
    // Loads the file; one that does not decode leaves no events. The program uses the
    // shared scheduler; tests make their own.
    EventScheduler();
    explicit EventScheduler(Options options);
    ~EventScheduler() override;

    const QList<ScheduledEvent>& events() const { return file.value(); }
    // Writes the file when the list differs from the one held.
    void setEvents(QList<ScheduledEvent> events);
    const std::optional<Upcoming>& upcoming() const { return next; }

    // Arms the 0.1 s tick (again, when it runs).
    void start();
    void tick();

    // The items of an event, handed to `completion` once on the main thread (possibly
    // none): file and playlist items are made off the main thread, a stream item at once.
    void makeItems(const ScheduledEvent& event, std::function<void(QList<PlaylistItem>)> completion);
    // The items of a playlist file: an m3u or m3u8 text list in list order, or the own
    // JSON list with every item pending and new. None for anything unreadable. Blocks:
    // for worker threads.
    static QList<PlaylistItem> readPlaylist(const QUrl& url);
    // The occurrence's key: the event's id, "@" and the moment's whole seconds since 1970.
    static QString occurrenceKey(const QUuid& id, const QDateTime& moment);

signals:
    void eventsChanged();
    void upcomingChanged();

private:
    Station& station() const;
    void prepare(const ScheduledEvent& event, const QString& key);
    void prepared(const ScheduledEvent& event, const QString& key, const QList<PlaylistItem>& items);
    void fire(const ScheduledEvent& event, const QString& key);
    void fired(const ScheduledEvent& event, const QString& name, bool mayStart,
               const QList<PlaylistItem>& items);
    void startPrepared(const QUuid& id, const QString& name, bool mayStart);
    // Places items as next and loads the first into a free main player: one that
    // neither plays nor pauses and holds no item prepared for another occurrence,
    // while the other one holds none either.
    void place(const QList<PlaylistItem>& items);
    DeckPlayer* freePlayer() const;
    bool holdsPrepared(const DeckPlayer& deck) const;
    // The first prepared item of `ids` waits in the playlist: into a player that has
    // come free since.
    void loadWaiting(const QList<QUuid>& ids);
    // The prepared player starts with the rest of the moment as its lead-in, so the
    // sound comes on the event's second whatever the phase of the tick.
    void armPrepared(const ScheduledEvent& event, const QString& key, double seconds);
    void skipPrepared(const QString& name, const QList<QUuid>& ids);
    void refreshUpcoming(const QDateTime& now);
    void forgetOldFirings(const QDateTime& now);
    // Preparations whose occurrence can no longer fire (its event was disabled, moved
    // or deleted): their items stay where they are, free for the automation again.
    void releaseStalePreparations(const QDateTime& now);

    Options options;
    StoreFile<QList<ScheduledEvent>> file;
    std::optional<Upcoming> next;
    RepeatingTimer::Handle timer;
    QHash<QString, QList<QUuid>> preparedItems; // by occurrence key; empty: begun without items
    QSet<QString> firedKeys;
    QSet<QString> armedKeys; // prepared starts handed to their player ahead of the moment
    std::optional<double> lastUpcoming; // on the monotonic clock
    QThreadPool readers;                // playlist files, one after another
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn

#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Audio/RepeatingTimer.h"
#include "Core/PlaylistItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class Station;

// The projection of the running order onto the wall clock: when each pending item
// starts, when the playlist runs dry, and how far the transition nearest to the next
// top of the hour lies from it (positive: after the hour). A plain value, computed
// on demand; nothing is stored.
struct Backtime {
    QHash<QUuid, QDateTime> starts; // moments in UTC: shown as local clock times (BacktimeStore::startText)
    QDateTime end;
    QDateTime hour;
    std::optional<double> hourOffset;

    // What the projection needs of a main player.
    struct Player {
        DeckPlayer::State state = DeckPlayer::State::empty;
        bool isPFL = false;
        std::optional<PlaylistItem> item;
        double livePosition = 0;
    };

    // Main thread: reads the playlist and players A and B, changes nothing. `startsKept`:
    // how many of the pending items, from the first, get their start in `starts` (a
    // display of the end or the hour needs none; the rest is the same).
    static constexpr qsizetype allStarts = std::numeric_limits<qsizetype>::max();
    static Backtime compute(const Station& station, const QDateTime& now, qsizetype startsKept = allStarts);
    // The same from the parts themselves (players in the order A, B).
    static Backtime compute(const QList<PlaylistItem>& playlist, const std::vector<Player>& players,
                            const QDateTime& now, qsizetype startsKept = allStarts);
    // The next top of the hour: the start of the local clock hour holding `date`, plus an hour.
    static QDateTime nextHour(const QDateTime& date);

    // The lead of the moment: how long the playing players have until the pending
    // items can start (the later of the two, not their sum). `kept` tells whether a
    // player counted at all.
    static double lead(const std::vector<Player>& players, bool& kept);
    static std::vector<Player> playersOf(const Station& station);

    // The terms of the projection, in seconds.
    static double transitionPoint(const PlaylistItem& item); // start-next within cue-in … end, else the end
    static double clampedSpeed(const PlaylistItem& item);    // 0.5 … 2, 1 when unset
    static double timeToTransition(const PlaylistItem& item);
    static double tail(const PlaylistItem& item);
};

// Recomputes the backtime once a second and tells the playlist rows when their start
// clock times moved; a row's text is made when it is asked for, so a second of a long
// playlist costs the rows on screen. Main thread only.
class BacktimeStore : public QObject {
    Q_OBJECT
public:
    struct Options {
        Station* station = nullptr;    // empty: Station::shared()
        RepeatingTimer::Factory timer; // empty: a main-thread timer
    };
    static constexpr int updateMilliseconds = 1000;

    static BacktimeStore& shared();
    BacktimeStore();
    explicit BacktimeStore(Options options);
    ~BacktimeStore() override;
    BacktimeStore(const BacktimeStore&) = delete;
    BacktimeStore& operator=(const BacktimeStore&) = delete;

    void start(); // once; a second call does nothing
    void update();
    // "HH:mm:ss" of a pending or loaded item's projected start as of the last update;
    // none for any other item and before start().
    std::optional<QString> startText(const QUuid& id) const;
    // How many items have a start.
    qsizetype startCount() const { return qsizetype(order.size()); }
    // A projected start as the rows show it: rounded to the nearest whole second.
    static QString startText(const QDateTime& moment);

signals:
    void startTextsChanged();

private:
    Station& station() const;
    void readOrder();

    Options options;
    RepeatingTimer::Handle timer;
    // The pending items in order with the milliseconds from the first one's start to
    // their own: a running sum read again only after the playlist changed, so a
    // second of a long playlist costs a look at the two players.
    struct Pending {
        QUuid id;
        qint64 offset;
    };
    std::vector<Pending> order;
    QHash<QUuid, size_t> placeOf; // in `order`; an id twice: its last place
    bool orderStale = true;
    bool watching = false;
    std::optional<qint64> anchorShown; // when the first pending item starts, in ms since 1970
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn

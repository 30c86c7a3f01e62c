/*
 * Drives timed events from their moment to the station's players. tick() turns each event into
 * occurrences with a key, and that key links the records kept between ticks: preparedItems,
 * armedKeys and firedKeys. A hard start of an item event passes through prepare(), loadWaiting()
 * and armPrepared() ahead of its moment; at the moment fire() takes the preparation out and skips
 * it, starts it or makes the items then. Making items can finish later or during the call itself,
 * so results come back through prepared() or fired(), guarded by `alive`.
 */
#include "Scheduling/EventScheduler.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/JsonFields.h"
#include "Core/OnAir.h"
#include "Core/TextTools.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Playout/Station/Station.h"
#include "Surfaces/RemoteControl.h"

#include <algorithm>

namespace vorn {

namespace {

// An occurrence fired longer ago than this can no longer come within its window.
constexpr qint64 firedMemorySeconds = 2 * 86400;
constexpr int firedKeysBeforePruning = 500;

void log(AppLog::Kind kind, const QString& text) { AppLog::shared().log(kind, text); }

} // namespace

EventScheduler& EventScheduler::shared() {
    static EventScheduler* instance = new EventScheduler; // lives for the whole run
    return *instance;
}

EventScheduler::EventScheduler() : EventScheduler(Options()) {}

EventScheduler::EventScheduler(Options options)
    : options(std::move(options)),
      file(fileName, {}, &StoredList::document<ScheduledEvent>, &StoredList::fromDocument<ScheduledEvent>) {
    if (!this->options.timers) this->options.timers = &RepeatingTimer::start;
    readers.setMaxThreadCount(1);
    // Through the saving rule: a list with events is written back at once in the own form.
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

// Waits for playlist reads still running. What they hand over is dropped, since `alive` is gone by
// the time the main thread gets to it.
EventScheduler::~EventScheduler() { readers.waitForDone(); }

Station& EventScheduler::station() const { return options.station ? *options.station : Station::shared(); }

// Leaves preparations and fired keys alone: those of a changed event run out by themselves in
// tick(), which also brings upcoming() up to date.
void EventScheduler::setEvents(QList<ScheduledEvent> events) {
    if (file.set(std::move(events))) emit eventsChanged();
}

void EventScheduler::start() {
    timer = options.timers(tickMilliseconds, [this] { tick(); });
}

// An event moved to another time gets a new key and can fire again the same day. The cleaning
// methods read the moment back from the text after the "@".
QString EventScheduler::occurrenceKey(const QUuid& id, const QDateTime& moment) {
    return JsonFields::idText(id) + QLatin1Char('@') + QString::number(moment.toSecsSinceEpoch());
}

void EventScheduler::tick() {
    const QDateTime now = Clock::now();
    const QList<ScheduledEvent> snapshot = events();
    for (const ScheduledEvent& event : snapshot) {
        if (!event.enabled) continue;
        // Yesterday counts because a moment just before midnight can still be due: at 00:00:01 an
        // event of 23:59:58 is 3 s late and within the window.
        for (const int offset : {0, -1}) {
            const QDateTime day = now.addDays(offset);
            if (!day.isValid()) continue;
            const auto moment = event.fireDate(day);
            if (!moment) continue;
            const QString key = occurrenceKey(event.id, *moment);
            const double dt = double(now.msecsTo(*moment)) / 1000.0;
            const bool hardItems =
                ScheduledEvent::addsItems(event.kind) && event.start == ScheduledEvent::Start::hard;
            if (hardItems && dt > 0 && dt <= prepareSeconds && !preparedItems.contains(key)) {
                // Never prepared twice, also when the station goes ON AIR before the moment.
                preparedItems.insert(key, {});
                // The empty entry must be there first: stream items come back during this call,
                // and prepared() then replaces the entry with their ids. OFF AIR it stays empty,
                // and a firing that finds the station ON AIR makes the items itself.
                if (OnAir::shared().isOn()) prepare(event, key);
            }
            if (hardItems && dt > 0 && preparedItems.contains(key)) {
                loadWaiting(preparedItems.value(key));
                // Within one tick of the moment: with 0.07 s to go the player is started with 0.07
                // s as its lead-in.
                if (dt <= tickMilliseconds / 1000.0) armPrepared(event, key, dt);
            }
            // A moment less than 5 s ago still fires, so a tick held up for 2 s does not lose the
            // event.
            if (dt > -fireWindowSeconds && dt <= 0 && !firedKeys.contains(key)) {
                // Recorded before firing, so an occurrence skipped OFF AIR also counts as fired,
                // and prepared() drops items that arrive from now on.
                firedKeys.insert(key);
                fire(event, key);
            }
        }
    }
    const double elapsed = Clock::elapsed();
    if (!lastUpcoming || elapsed - *lastUpcoming > 1) {
        lastUpcoming = elapsed;
        refreshUpcoming(now);
        releaseStalePreparations(now);
        if (firedKeys.size() > firedKeysBeforePruning) forgetOldFirings(now);
    }
}

// Of two events with the same next moment the first in the list wins. The signal goes out only
// when the event id or the moment differs, not at every refresh.
void EventScheduler::refreshUpcoming(const QDateTime& now) {
    std::optional<Upcoming> candidate;
    for (const ScheduledEvent& event : events()) {
        const auto moment = event.next(now);
        if (moment && (!candidate || *moment < candidate->at)) candidate = Upcoming{event, *moment};
    }
    const bool same = candidate.has_value() == next.has_value() &&
                      (!candidate || (candidate->event.id == next->event.id && candidate->at == next->at));
    if (same) return;
    next = std::move(candidate);
    emit upcomingChanged();
}

// Emptying the whole set would let an occurrence of the last seconds fire again; only
// keys whose moment lies well outside every window go.
void EventScheduler::forgetOldFirings(const QDateTime& now) {
    // With now at 1000000 the limit is 827200: older keys go, that one itself stays. A key without
    // a readable moment is kept.
    const qint64 oldest = now.toSecsSinceEpoch() - firedMemorySeconds;
    for (auto key = firedKeys.begin(); key != firedKeys.end();) {
        bool ok = false;
        const qint64 moment = key->section(QLatin1Char('@'), 1).toLongLong(&ok);
        if (ok && moment < oldest) key = firedKeys.erase(key);
        else ++key;
    }
}

void EventScheduler::releaseStalePreparations(const QDateTime& now) {
    // Six seconds back, one beyond the firing window: at 1000 a preparation for 994 stays and one
    // for 993 is released. What has fired already left preparedItems in fire().
    const qint64 latest = now.toSecsSinceEpoch() - qint64(fireWindowSeconds) - 1;
    for (auto entry = preparedItems.begin(); entry != preparedItems.end();) {
        bool ok = false;
        const qint64 moment = entry.key().section(QLatin1Char('@'), 1).toLongLong(&ok);
        if (!ok || moment >= latest) {
            ++entry;
            continue;
        }
        if (!entry.value().isEmpty()) station().holdForTimedStart(entry.value().first(), false);
        armedKeys.remove(entry.key());
        entry = preparedItems.erase(entry);
    }
}

void EventScheduler::fire(const ScheduledEvent& event, const QString& key) {
    const QString name = event.name.isEmpty() ? event.summary() : event.name;
    // Gone before any item completion can arrive.
    const QList<QUuid> ids = preparedItems.take(key);
    armedKeys.remove(key);
    if (!ids.isEmpty()) station().holdForTimedStart(ids.first(), false);
    // The key is already in firedKeys, so a station that comes ON AIR a second later does not get
    // this occurrence after all.
    if (!OnAir::shared().isOn()) {
        skipPrepared(name, ids);
        return;
    }
    Station& s = station();
    switch (event.kind) {
    case ScheduledEvent::Kind::action: {
        const QString code = TextTools::trimBlanksAndTabs(event.code).toUpper();
        RemoteControl::perform(code);
        log(AppLog::Kind::control, L("Event “%1”: %2").arg(name, SurfaceAction(code).label()));
        break;
    }
    case ScheduledEvent::Kind::autoOn:
        s.setAutoMode(true);
        log(AppLog::Kind::control, L("Event “%1”: naar automatisch").arg(name));
        break;
    case ScheduledEvent::Kind::autoOff:
        s.setAutoMode(false);
        log(AppLog::Kind::control, L("Event “%1”: naar live").arg(name));
        break;
    case ScheduledEvent::Kind::file:
    case ScheduledEvent::Kind::stream:
    case ScheduledEvent::Kind::playlist:
    case ScheduledEvent::Kind::traffic: {
        // Settled at the moment of firing: switching between live and automatic while the items
        // are being made does not change it.
        const bool mayStart = s.autoMode() || event.inLive;
        // A hard event without ids has no finished preparation and goes the way of a soft one:
        // items made now, then fired().
        if (event.start == ScheduledEvent::Start::hard && !ids.isEmpty()) {
            startPrepared(ids.first(), name, mayStart);
        } else {
            std::weak_ptr<bool> living = alive;
            makeItems(event, [this, living, event, name, mayStart](QList<PlaylistItem> items) {
                if (!living.expired()) fired(event, name, mayStart, items);
            });
        }
        break;
    }
    }
}

void EventScheduler::fired(const ScheduledEvent& event, const QString& name, bool mayStart,
                           const QList<PlaylistItem>& items) {
    if (items.isEmpty()) {
        // The traffic report names its own reasons.
        if (event.kind != ScheduledEvent::Kind::traffic)
            log(AppLog::Kind::error, L("Event “%1”: niets om te spelen (%2)").arg(name, event.path));
        return;
    }
    place(items);
    if (event.start == ScheduledEvent::Start::hard) {
        startPrepared(items.first().id, name, mayStart);
        return;
    }
    log(AppLog::Kind::info, L("Event “%1”: staat klaar als volgende (zachte start)").arg(name));
    Station& s = station();
    if (!s.autoMode()) return;
    // A player that only pre-listens does not count as playing.
    for (DeckPlayer* deck : {&s.playerA(), &s.playerB()})
        if (deck->state() == DeckPlayer::State::playing && !deck->isPFL()) return;
    // Neither player is on air, so there is no running item to wait for: a ready player starts
    // now.
    if (DeckPlayer* ready = s.nextReadyPlayer()) s.start(*ready, true, 0);
}

void EventScheduler::skipPrepared(const QString& name, const QList<QUuid>& ids) {
    // What the occurrence placed goes with it, unless it has already gone on air.
    QSet<QUuid> placed;
    for (const PlaylistItem& item : station().playlist())
        if (ids.contains(item.id) && item.status != PlaylistItem::Status::played &&
            item.status != PlaylistItem::Status::playing)
            placed.insert(item.id);
    if (placed.isEmpty()) {
        log(AppLog::Kind::info, L("Event “%1” overgeslagen: OFF AIR").arg(name));
        return;
    }
    station().remove(placed);
    if (placed.size() == 1)
        log(AppLog::Kind::info, L("Event “%1” overgeslagen: OFF AIR – het klaargezette item is uit de playlist gehaald")
                                    .arg(name));
    else
        log(AppLog::Kind::info,
            L("Event “%1” overgeslagen: OFF AIR – de %2 klaargezette items zijn uit de playlist gehaald")
                .arg(name)
                .arg(placed.size()));
}

// Looks at first items only, since those are the ones loaded ahead. fire() takes its entry out
// first, so an occurrence no longer counts as prepared while it is being started.
bool EventScheduler::holdsPrepared(const DeckPlayer& deck) const {
    if (!deck.item()) return false;
    for (const QList<QUuid>& ids : preparedItems)
        if (!ids.isEmpty() && ids.first() == deck.item()->id) return true;
    return false;
}

// Never both players held for their moments: one stays for the music until then.
DeckPlayer* EventScheduler::freePlayer() const {
    Station& s = station();
    for (DeckPlayer* deck : {&s.playerA(), &s.playerB()}) {
        DeckPlayer& other = deck == &s.playerA() ? s.playerB() : s.playerA();
        // With a prepared item in A an idle B is refused as well, because `other` is then A. When
        // both are free, A is chosen.
        if (!deck->isActive() && !holdsPrepared(*deck) && !holdsPrepared(other)) return deck;
    }
    return nullptr;
}

void EventScheduler::loadWaiting(const QList<QUuid>& ids) {
    if (ids.isEmpty()) return;
    Station& s = station();
    for (DeckPlayer* deck : {&s.playerA(), &s.playerB()})
        if (deck->item() && deck->item()->id == ids.first()) return;
    const auto& list = s.playlist();
    const bool waiting = std::any_of(list.begin(), list.end(), [&](const PlaylistItem& item) {
        return item.id == ids.first() && item.status == PlaylistItem::Status::pending;
    });
    // An item taken out of the playlist or already played is not loaded again, though tick() keeps
    // calling this until the moment.
    if (!waiting) return;
    if (DeckPlayer* deck = freePlayer()) s.load(ids.first(), *deck);
}

void EventScheduler::armPrepared(const ScheduledEvent& event, const QString& key, double seconds) {
    const QList<QUuid> ids = preparedItems.value(key);
    if (ids.isEmpty() || armedKeys.contains(key) || !OnAir::shared().isOn()) return;
    Station& s = station();
    if (!s.autoMode() && !event.inLive) return; // the firing says why it does not start
    for (DeckPlayer* deck : {&s.playerA(), &s.playerB()}) {
        if (!deck->item() || deck->item()->id != ids.first()) continue;
        // A player still opening its file starts when the firing comes.
        if (deck->state() != DeckPlayer::State::ready || deck->isLoading()) return;
        // Marked before starting: a tick with 0.1 s to go can be followed by another before the
        // moment, which must not start the player twice.
        armedKeys.insert(key);
        s.start(*deck, true, seconds);
        return;
    }
}

void EventScheduler::startPrepared(const QUuid& id, const QString& name, bool mayStart) {
    Station& s = station();
    DeckPlayer* player = nullptr;
    for (DeckPlayer* deck : {&s.playerA(), &s.playerB()})
        if (!player && deck->item() && deck->item()->id == id) player = deck;
    if (!player) {
        const auto& list = s.playlist();
        const auto item =
            std::find_if(list.begin(), list.end(), [&](const PlaylistItem& one) { return one.id == id; });
        // Removed by the presenter, or aired already: not brought back.
        if (item == list.end() || item->status != PlaylistItem::Status::pending) {
            log(AppLog::Kind::info, L("Event “%1”: het klaargezette item staat niet meer klaar – niet gestart").arg(name));
            return;
        }
        // Not loaded ahead, though a player is free now: loaded and started late
        // rather than left waiting.
        if (DeckPlayer* free = freePlayer()) {
            s.load(id, *free);
            if (free->item() && free->item()->id == id) player = free;
        }
    }
    if (!player) {
        log(AppLog::Kind::warning,
            L("Event “%1”: kon niet vooraf geladen worden (beide players bezig); staat als volgende")
                .arg(name));
        return;
    }
    if (!mayStart) {
        log(AppLog::Kind::warning,
            L("Event “%1”: Vorn staat op live – klaargezet in %2, niet gestart").arg(name, player->name()));
        return;
    }
    std::weak_ptr<bool> living = alive;
    player->whenReady([this, living, player, name] {
        if (living.expired()) return;
        // A player set going by armPrepared() is not started a second time when it already plays;
        // the start is then only logged.
        if (player->state() != DeckPlayer::State::playing) station().start(*player, true, 0);
        log(AppLog::Kind::control, L("Event “%1”: harde start in %2").arg(name, player->name()));
    });
}

} // namespace vorn

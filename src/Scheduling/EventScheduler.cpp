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

EventScheduler::~EventScheduler() { readers.waitForDone(); }

Station& EventScheduler::station() const { return options.station ? *options.station : Station::shared(); }

void EventScheduler::setEvents(QList<ScheduledEvent> events) {
    if (file.set(std::move(events))) emit eventsChanged();
}

void EventScheduler::start() {
    timer = options.timers(tickMilliseconds, [this] { tick(); });
}

QString EventScheduler::occurrenceKey(const QUuid& id, const QDateTime& moment) {
    return JsonFields::idText(id) + QLatin1Char('@') + QString::number(moment.toSecsSinceEpoch());
}

void EventScheduler::tick() {
    const QDateTime now = Clock::now();
    const QList<ScheduledEvent> snapshot = events();
    for (const ScheduledEvent& event : snapshot) {
        if (!event.enabled) continue;
        for (const int offset : {0, -1}) {
            const QDateTime day = now.addDays(offset);
            if (!day.isValid()) continue;
            const auto moment = event.fireDate(day);
            if (!moment) continue;
            const QString key = occurrenceKey(event.id, *moment);
            const double dt = double(now.msecsTo(*moment)) / 1000.0;
            if (dt > -fireWindowSeconds && dt <= 0 && !firedKeys.contains(key)) {
                firedKeys.insert(key);
                fire(event);
            }
        }
    }
    const double elapsed = Clock::elapsed();
    if (!lastUpcoming || elapsed - *lastUpcoming > 1) {
        lastUpcoming = elapsed;
        refreshUpcoming(now);
        if (firedKeys.size() > firedKeysBeforePruning) forgetOldFirings(now);
    }
}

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
    const qint64 oldest = now.toSecsSinceEpoch() - firedMemorySeconds;
    for (auto key = firedKeys.begin(); key != firedKeys.end();) {
        bool ok = false;
        const qint64 moment = key->section(QLatin1Char('@'), 1).toLongLong(&ok);
        if (ok && moment < oldest) key = firedKeys.erase(key);
        else ++key;
    }
}

void EventScheduler::fire(const ScheduledEvent& event) {
    const QString name = event.name.isEmpty() ? event.summary() : event.name;
    if (!OnAir::shared().isOn()) {
        log(AppLog::Kind::info, L("Event “%1” overgeslagen: OFF AIR").arg(name));
        return;
    }
    Station& s = station();
    switch (event.kind) {
    case ScheduledEvent::Kind::action: {
        const QString code = TextTools::trimBlanksAndTabs(event.code).toUpper();
        RemoteControl::perform(code);
        log(AppLog::Kind::control, L("Event “%1”: %2").arg(name, SurfaceAction(code).label()));
        return;
    }
    case ScheduledEvent::Kind::autoOn:
        s.setAutoMode(true);
        log(AppLog::Kind::control, L("Event “%1”: naar automatisch").arg(name));
        return;
    case ScheduledEvent::Kind::autoOff:
        s.setAutoMode(false);
        log(AppLog::Kind::control, L("Event “%1”: naar live").arg(name));
        return;
    case ScheduledEvent::Kind::file:
    case ScheduledEvent::Kind::stream:
    case ScheduledEvent::Kind::playlist:
    case ScheduledEvent::Kind::traffic:
        return; // placed with the station's insert-as-next (see the class comment)
    }
}

} // namespace vorn

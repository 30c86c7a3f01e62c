#include "Playout/Backtime.h"

#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// A projection never moves a date by a number that is none: a damaged item counts 0.
double finite(double seconds) { return std::isfinite(seconds) ? seconds : 0.0; }

QDateTime later(const QDateTime& now, double seconds) { return now.addMSecs(std::llround(finite(seconds) * 1000.0)); }

} // namespace

double Backtime::clampedSpeed(const PlaylistItem& item) {
    const double speed = item.speed.value_or(1.0);
    if (!(speed >= 0.5)) return 0.5; // also a speed that is not a number
    return std::min(speed, 2.0);
}

double Backtime::transitionPoint(const PlaylistItem& item) {
    const double end = item.effectiveEnd();
    if (!item.startNext) return end;
    return std::min(end, std::max(*item.startNext, item.cueIn));
}

double Backtime::timeToTransition(const PlaylistItem& item) {
    return finite(std::max(transitionPoint(item) - item.cueIn, 0.0) / clampedSpeed(item));
}

double Backtime::tail(const PlaylistItem& item) {
    const double airLength = std::max(item.effectiveEnd() - item.cueIn, 0.0) / clampedSpeed(item);
    return finite(std::max(0.0, airLength - timeToTransition(item)));
}

QDateTime Backtime::nextHour(const QDateTime& date) {
    if (!date.isValid()) return date.addSecs(3600);
    // The local clock's minutes, seconds and milliseconds back to the hour: right in
    // zones whose offset is not a whole hour, and on both sides of a DST change.
    const QTime local = date.toLocalTime().time();
    const qint64 intoHour = qint64(local.minute()) * 60000 + qint64(local.second()) * 1000 + local.msec();
    return date.addMSecs(-intoHour).addSecs(3600);
}

std::vector<Backtime::Player> Backtime::playersOf(const Station& station) {
    std::vector<Player> players;
    for (const DeckPlayer* deck : {&station.playerA(), &station.playerB()})
        players.push_back(Player{deck->state(), deck->isPFL(), deck->item(), deck->livePosition()});
    return players;
}

Backtime Backtime::compute(const Station& station, const QDateTime& now, qsizetype startsKept) {
    return compute(station.playlist(), playersOf(station), now, startsKept);
}

double Backtime::lead(const std::vector<Player>& players, bool& kept) {
    double t = 0;
    kept = false;
    for (const Player& player : players) {
        const bool sounding =
            player.state == DeckPlayer::State::playing || player.state == DeckPlayer::State::paused;
        if (!sounding || player.isPFL) continue;
        kept = true;
        if (!player.item) continue;
        const PlaylistItem& item = *player.item;
        double r = (transitionPoint(item) - player.livePosition) / clampedSpeed(item);
        // Past its transition point (typically fading out): what is left until its end.
        if (!(r > 0)) r = std::max(item.effectiveEnd() - player.livePosition, 0.0) / clampedSpeed(item);
        t = std::max(t, finite(r));
    }
    return t;
}

Backtime Backtime::compute(const QList<PlaylistItem>& playlist, const std::vector<Player>& players,
                           const QDateTime& now, qsizetype startsKept) {
    // 1. The lead.
    bool kept = false;
    double t = lead(players, kept);
    std::vector<double> candidates;
    if (kept) candidates.push_back(t);

    Backtime result;
    result.end = now;
    result.hour = nextHour(now);

    // 2. Pending and loaded items in playlist order; everything else is skipped where it stands.
    // The starts are moments in UTC: a local date-time for each of thousands of items
    // would cost a look-up of the local offset each.
    const qint64 nowMs = now.toMSecsSinceEpoch();
    result.starts.reserve(std::min(playlist.size(), startsKept));
    const PlaylistItem* last = nullptr;
    for (const PlaylistItem& item : playlist) {
        if (item.status != PlaylistItem::Status::pending && item.status != PlaylistItem::Status::loaded) continue;
        if (result.starts.size() < startsKept)
            result.starts.insert(item.id,
                                 QDateTime::fromMSecsSinceEpoch(nowMs + std::llround(finite(t) * 1000.0), Qt::UTC));
        t += timeToTransition(item);
        candidates.push_back(t);
        last = &item;
    }

    // 3. The end, with what still sounds after the last transition point.
    const double total = t + (last ? tail(*last) : 0.0);
    result.end = later(now, total);

    // 4. The transition nearest to the top of the hour; none when the playlist ends
    // more than a minute before it.
    const double h = double(now.msecsTo(result.hour)) / 1000.0;
    if (!candidates.empty() && total >= h - 60) {
        double best = candidates.front();
        for (const double c : candidates)
            if (std::fabs(c - h) < std::fabs(best - h)) best = c; // a tie keeps the earlier one
        result.hourOffset = best - h;
    }
    return result;
}

// ---- the store ----------------------------------------------------------------

BacktimeStore& BacktimeStore::shared() {
    static BacktimeStore* instance = new BacktimeStore; // lives for the whole run
    return *instance;
}

BacktimeStore::BacktimeStore() : BacktimeStore(Options()) {}

BacktimeStore::BacktimeStore(Options given) : options(std::move(given)) {
    if (!options.timer) options.timer = &RepeatingTimer::start;
}

BacktimeStore::~BacktimeStore() {
    *alive = false;
    timer.reset();
}

void BacktimeStore::start() {
    if (timer) return;
    std::weak_ptr<bool> living = alive;
    timer = options.timer(updateMilliseconds, [this, living] {
        if (!living.expired()) update();
    });
    update();
}

namespace {

// A playing deck's lead comes from its clock and the start from the wall clock:
// together they wobble by a millisecond from one second to the next. A wobble this
// small shows in no text worth redrawing the playlist for, and would otherwise flip
// starts that lie on a half second to and fro.
constexpr qint64 steadyMilliseconds = 5;

// Halves away from zero, on the milliseconds since 1970.
qint64 roundedSeconds(qint64 ms) { return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000); }

int localOffset(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc(); }

} // namespace

QString BacktimeStore::startText(const QDateTime& moment) {
    const qint64 seconds = roundedSeconds(moment.toMSecsSinceEpoch());
    return TimeFormat::wallSeconds(seconds, localOffset(seconds));
}

Station& BacktimeStore::station() const { return options.station ? *options.station : Station::shared(); }

void BacktimeStore::readOrder() {
    order.clear();
    placeOf.clear();
    double offset = 0;
    for (const PlaylistItem& item : station().playlist()) {
        if (item.status != PlaylistItem::Status::pending && item.status != PlaylistItem::Status::loaded) continue;
        placeOf.insert(item.id, order.size());
        order.push_back(Pending{item.id, std::llround(offset * 1000.0)});
        offset += Backtime::timeToTransition(item);
    }
    orderStale = false;
}

void BacktimeStore::update() {
    if (!watching) {
        // Sent before the change is stored: the order is read again at the next update.
        connect(&station().playlistChanges(), &ChangeNotifier::changed, this, [this] { orderStale = true; });
        watching = true;
    }
    const bool reread = orderStale;
    if (reread) readOrder();
    bool kept = false;
    const double t = Backtime::lead(Backtime::playersOf(station()), kept);
    const qint64 anchor = Clock::now().toMSecsSinceEpoch() + std::llround(finite(t) * 1000.0);
    if (!reread && anchorShown && std::abs(anchor - *anchorShown) <= steadyMilliseconds) return;
    anchorShown = anchor;
    emit startTextsChanged();
}

std::optional<QString> BacktimeStore::startText(const QUuid& id) const {
    const auto place = placeOf.constFind(id);
    if (place == placeOf.cend() || !anchorShown) return std::nullopt;
    const qint64 seconds = roundedSeconds(*anchorShown + order[*place].offset);
    return TimeFormat::wallSeconds(seconds, localOffset(seconds));
}

} // namespace vorn

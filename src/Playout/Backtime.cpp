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

Backtime Backtime::compute(const Station& station, const QDateTime& now) {
    std::vector<Player> players;
    for (const DeckPlayer* deck : {&station.playerA(), &station.playerB()})
        players.push_back(Player{deck->state(), deck->isPFL(), deck->item(), deck->livePosition()});
    return compute(station.playlist(), players, now);
}

Backtime Backtime::compute(const QList<PlaylistItem>& playlist, const std::vector<Player>& players,
                           const QDateTime& now) {
    // 1. The lead: the later of the playing players' times to their transition (not their sum).
    double t = 0;
    bool kept = false;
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
    std::vector<double> candidates;
    if (kept) candidates.push_back(t);

    Backtime result;
    result.end = now;
    result.hour = nextHour(now);

    // 2. Pending and loaded items in playlist order; everything else is skipped where it stands.
    const PlaylistItem* last = nullptr;
    for (const PlaylistItem& item : playlist) {
        if (item.status != PlaylistItem::Status::pending && item.status != PlaylistItem::Status::loaded) continue;
        result.starts.insert(item.id, later(now, t));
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

QString BacktimeStore::startText(const QDateTime& moment) {
    // Halves away from zero, on the milliseconds since 1970.
    const qint64 ms = moment.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
    return TimeFormat::wallSeconds(QDateTime::fromSecsSinceEpoch(seconds));
}

void BacktimeStore::update() {
    const Station& station = options.station ? *options.station : Station::shared();
    const Backtime projection = Backtime::compute(station, Clock::now());
    QHash<QUuid, QString> collected;
    collected.reserve(projection.starts.size());
    for (auto it = projection.starts.cbegin(); it != projection.starts.cend(); ++it)
        collected.insert(it.key(), startText(it.value()));
    // Published only on change, so the playlist rows are not redrawn every second for nothing.
    if (collected == texts) return;
    texts = std::move(collected);
    emit startTextsChanged();
}

} // namespace vorn

/*
 * Works out when a scheduled event is due, describes it in words and converts it to and from JSON.
 * An event runs either on one date or on a set of weekdays, and the single date wins wherever both
 * are present. fireDate answers for one calendar day, and next tries it day by day until a moment
 * lies ahead. The stored words for kinds and starts are separate from the labels on screen, so
 * those labels can change without touching stored events.
 */
#include "Scheduling/ScheduledEvent.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Scheduling/StoreFile.h"
#include "Scheduling/WeekPlan.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

const QString kId = QStringLiteral("id"), kEnabled = QStringLiteral("enabled"),
              kName = QStringLiteral("name"), kDays = QStringLiteral("days"), kOnce = QStringLiteral("once"),
              kTime = QStringLiteral("time"), kKind = QStringLiteral("kind"), kPath = QStringLiteral("path"),
              kMinutes = QStringLiteral("minutes"), kCode = QStringLiteral("code"),
              kStart = QStringLiteral("start"), kInLive = QStringLiteral("inLive");

// The whole minutes of a stream, cut toward zero and held to what a number text can show.
qint64 wholeMinutes(double minutes) {
    // std::clamp would let NaN through, since comparisons with it are false, and converting NaN to
    // an integer is undefined.
    if (std::isnan(minutes)) return 0;
    // Just under the qint64 maximum of about 9.22e18, which as a double rounds up to a value that
    // no longer fits. So 1e300 becomes 9000000000000000000, and 12.9 simply 12.
    constexpr double largest = 9.0e18;
    return qint64(std::clamp(std::trunc(minutes), -largest, largest));
}

} // namespace

QString ScheduledEvent::toString(Kind kind) {
    switch (kind) {
    case Kind::file:
        return QStringLiteral("file");
    case Kind::stream:
        return QStringLiteral("stream");
    case Kind::playlist:
        return QStringLiteral("playlist");
    case Kind::traffic:
        return QStringLiteral("traffic");
    case Kind::action:
        return QStringLiteral("action");
    case Kind::autoOn:
        return QStringLiteral("autoOn");
    case Kind::autoOff:
        return QStringLiteral("autoOff");
    }
    return {};
}

// Searches allKinds(), so a kind missing there could be stored but not read back. The match is
// exact, case included.
std::optional<ScheduledEvent::Kind> ScheduledEvent::kindFromString(const QString& text) {
    for (const Kind kind : allKinds())
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

QString ScheduledEvent::toString(Start start) {
    return start == Start::soft ? QStringLiteral("soft") : QStringLiteral("hard");
}

std::optional<ScheduledEvent::Start> ScheduledEvent::startFromString(const QString& text) {
    for (const Start start : allStarts())
        if (toString(start) == text) return start;
    return std::nullopt;
}

const QList<ScheduledEvent::Kind>& ScheduledEvent::allKinds() {
    static const QList<Kind> kinds{Kind::file,   Kind::stream, Kind::playlist, Kind::traffic,
                                   Kind::action, Kind::autoOn, Kind::autoOff};
    return kinds;
}

const QList<ScheduledEvent::Start>& ScheduledEvent::allStarts() {
    static const QList<Start> starts{Start::hard, Start::soft};
    return starts;
}

QString ScheduledEvent::label(Kind kind) {
    switch (kind) {
    case Kind::file:
        return L("Bestand spelen");
    case Kind::stream:
        return L("Stream spelen");
    case Kind::playlist:
        return L("Playlist invoegen");
    case Kind::traffic:
        return L("Verkeer voorlezen");
    case Kind::action:
        return L("Actie (knopcode)");
    case Kind::autoOn:
        return L("Naar automatisch");
    case Kind::autoOff:
        return L("Naar live");
    }
    return {};
}

QString ScheduledEvent::label(Start start) {
    return start == Start::soft ? L("Zachte start (na het lopende item)")
                                : L("Harde start (precies op tijd, het lopende item fadet weg)");
}

// A kind not named here counts as adding nothing, as the action and the two mode switches do.
bool ScheduledEvent::addsItems(Kind kind) {
    return kind == Kind::file || kind == Kind::stream || kind == Kind::playlist || kind == Kind::traffic;
}

QString ScheduledEvent::daysText() const {
    // The stored moment is turned to local time before its date is taken: 23:30 UTC on 4 March
    // reads as 5 March one hour east of UTC. fireDate does the same, so text and firing agree on
    // the day.
    if (once)
        return L("op %1").arg(QLocale().toString(once->toLocalTime().date(), QStringLiteral("d MMM yyyy")));
    return WeekPlan::daysText(days);
}

QString ScheduledEvent::summary() const {
    // The start words stay as they are in every language.
    const QString startWord = start == Start::soft ? QStringLiteral("zacht") : QStringLiteral("hard");
    switch (kind) {
    case Kind::file:
    case Kind::playlist: {
        QString file = QFileInfo(path).fileName();
        // The file name is empty for an empty path and for one that ends in a slash.
        if (file.isEmpty()) file = QStringLiteral("—");
        return label(kind) + QStringLiteral(": ") + file + QStringLiteral(" · ") + startWord;
    }
    case Kind::traffic:
        return label(kind) + QStringLiteral(" · ") + startWord;
    case Kind::stream:
        return L("%1 (%2 min) · %3").arg(label(kind)).arg(wholeMinutes(minutes)).arg(startWord);
    case Kind::action:
        // Both texts go in with one call, so a "%1" inside the action's label stays as it is and
        // isn't filled in.
        return L("%1: %2").arg(label(kind), SurfaceAction(code).label());
    case Kind::autoOn:
    case Kind::autoOff:
        return label(kind);
    }
    return {};
}

// Only the local date of `day` counts, not its time. Likewise `once` supplies just a date; the
// clock time comes from `time`, in seconds from the start of the day, so 27000 means 07:30 on a
// day without a clock change. Whether the event is enabled is left to the caller, as next does.
std::optional<QDateTime> ScheduledEvent::fireDate(const QDateTime& day) const {
    const QDate date = day.toLocalTime().date();
    if (once) {
        if (once->toLocalTime().date() != date) return std::nullopt;
    } else if (!days.contains(WeekPlan::dayIndex(date))) {
        return std::nullopt;
    }
    return date.startOfDay().addSecs(time);
}

std::optional<QDateTime> ScheduledEvent::next(const QDateTime& after) const {
    if (!enabled) return std::nullopt;
    // Eight days, because today's moment may have passed: for a Monday event at 07:30, asked on
    // Monday at 09:00, only step 7 finds the next one.
    for (int i = 0; i <= 7; ++i) {
        const QDateTime day = after.addDays(i);
        // An invalid `after` makes every day invalid, and the result is then none.
        if (!day.isValid()) continue;
        const auto moment = fireDate(day);
        // Strictly later, so a caller can pass in the moment it got and receive the following one,
        // not the same again.
        if (moment && *moment > after) return moment;
    }
    return std::nullopt;
}

QJsonObject ScheduledEvent::toJson() const {
    QJsonArray dayList;
    // The days are a set without a fixed order, so the array's order may differ between writes and
    // carries no meaning.
    for (const int day : days) dayList.append(day);
    QJsonObject object{{kId, JsonFields::idText(id)},
                       {kEnabled, enabled},
                       {kName, name},
                       {kDays, dayList},
                       {kTime, time},
                       {kKind, toString(kind)},
                       {kPath, path},
                       {kMinutes, minutes},
                       {kCode, code},
                       {kStart, toString(start)},
                       {kInLive, inLive}};
    // Written only for a single-date event; without the key the reader leaves `once` empty and the
    // weekdays decide.
    if (once) object[kOnce] = StoredDate::seconds(*once);
    return object;
}

std::optional<ScheduledEvent> ScheduledEvent::fromJson(const QJsonObject& object) {
    JsonFields read(object);
    ScheduledEvent event;
    event.id = read.requiredID(kId);
    event.enabled = read.requiredFlag(kEnabled);
    event.name = read.requiredText(kName);
    const auto days = JsonFields::wholeNumbers(read.requiredArray(kDays));
    if (const auto seconds = read.optionalNumber(kOnce)) event.once = StoredDate::moment(*seconds);
    event.time = read.requiredWhole(kTime);
    const auto kind = kindFromString(read.requiredText(kKind));
    event.path = read.requiredText(kPath);
    event.minutes = read.requiredNumber(kMinutes);
    event.code = read.requiredText(kCode);
    const auto start = startFromString(read.requiredText(kStart));
    event.inLive = read.requiredFlag(kInLive);
    // One check after all reads: a failed field, a bad day list or an unknown kind or start word
    // refuses the whole event. It must come before the optionals are opened below.
    if (read.failed || !days || !kind || !start) return std::nullopt;
    // The set drops duplicates: a stored 1, 1, 3 becomes 1 and 3.
    event.days = QSet<int>(days->begin(), days->end());
    event.kind = *kind;
    event.start = *start;
    return event;
}

} // namespace vorn

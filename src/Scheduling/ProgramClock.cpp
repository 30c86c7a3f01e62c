/*
 * Turns hour clocks and their slots into JSON and back, and gives slots their tempo band and a
 * one-line summary. A clock reads and writes its slots as one list, and a slot that can't be read
 * makes the reading fail instead of yielding a partial clock. A slot stores its tempo class, not
 * the numbers behind it; the band comes from the settings at each call, so a changed threshold
 * also moves the slow, medium and up bands of existing slots.
 */
#include "Scheduling/ProgramClock.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"
#include "Core/Settings.h"
#include "Scheduling/StoreFile.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

// The writers and readers below share these keys, so a changed text no longer finds what was
// stored under the old one.
const QString kId = QStringLiteral("id"), kKind = QStringLiteral("kind"), kCount = QStringLiteral("count"),
              kGenres = QStringLiteral("genres"), kYearFrom = QStringLiteral("yearFrom"),
              kYearTo = QStringLiteral("yearTo"), kTempo = QStringLiteral("tempo"),
              kBpmMin = QStringLiteral("bpmMin"), kBpmMax = QStringLiteral("bpmMax"),
              kCategory = QStringLiteral("category"), kNotPlayedDays = QStringLiteral("notPlayedDays"),
              kName = QStringLiteral("name"), kSlots = QStringLiteral("slots");

// A band whose upper bound fell below its lower one holds just the lower bound.
BPMRange band(double lower, double upper) { return {lower, std::max(lower, upper)}; }

// The whole part of a custom bound in plain digits; "…" when absent or not a number.
QString boundText(const std::optional<double>& bound) {
    // Infinity and NaN are caught here because a number text would show them as words.
    if (!bound || !std::isfinite(*bound)) return QStringLiteral("…");
    // Cutting first keeps the text from rounding up: 128.7 shows as 128, not 129. The 'f' format
    // avoids an exponent for large values.
    return QString::number(std::trunc(*bound), 'f', 0);
}

} // namespace

namespace Tempo {

// These words go into the stored slots, unlike those of label, which are for display. Without a
// default case, a compiler that checks switches can point out a class that was left out.
QString toString(TempoClass tempo) {
    switch (tempo) {
    case TempoClass::any:
        return QStringLiteral("any");
    case TempoClass::slow:
        return QStringLiteral("slow");
    case TempoClass::medium:
        return QStringLiteral("medium");
    case TempoClass::up:
        return QStringLiteral("up");
    case TempoClass::custom:
        return QStringLiteral("custom");
    }
    return {};
}

// Compares with the text of each class in all(), so case counts, and a class missing from that
// list could be written but not read back.
std::optional<TempoClass> fromString(const QString& text) {
    for (const TempoClass tempo : all())
        if (toString(tempo) == text) return tempo;
    return std::nullopt;
}

const QList<TempoClass>& all() {
    static const QList<TempoClass> classes{TempoClass::any, TempoClass::slow, TempoClass::medium,
                                           TempoClass::up, TempoClass::custom};
    return classes;
}

QString label(TempoClass tempo) {
    switch (tempo) {
    case TempoClass::any:
        return L("Elk tempo");
    case TempoClass::slow:
        return L("Rustig");
    case TempoClass::medium:
        return L("Middel");
    case TempoClass::up:
        return L("Uptempo");
    case TempoClass::custom:
        return L("BPM van–tot");
    }
    return {};
}

double slowBelow() { return Settings::number(slowBelowKey, 95); }
double upFrom() { return Settings::number(upFromKey, 120); }

} // namespace Tempo

QString ClockSlot::toString(Kind kind) {
    return kind == Kind::category ? QStringLiteral("category") : QStringLiteral("music");
}

// An unknown word gives no kind rather than music, which lets fromJson refuse the slot.
std::optional<ClockSlot::Kind> ClockSlot::kindFromString(const QString& text) {
    if (text == QLatin1String("music")) return Kind::music;
    if (text == QLatin1String("category")) return Kind::category;
    return std::nullopt;
}

QString ClockSlot::label(Kind kind) { return kind == Kind::category ? L("Rubriek") : L("Muziek"); }

std::optional<BPMRange> ClockSlot::bpmRange() const {
    switch (tempo) {
    case TempoClass::any:
        return std::nullopt;
    case TempoClass::slow:
        // Bands include both ends, so the 0.01 keeps a threshold out of the lower class. With 95
        // and 120, slow is 0–94.99, medium 95–119.99 and up 120–999.
        return band(0, Tempo::slowBelow() - 0.01);
    case TempoClass::medium:
        // Thresholds in reverse order still give a band: with 95 and 90 the upper bound would be
        // 89.99, and band() makes it 95–95.
        return band(Tempo::slowBelow(), Tempo::upFrom() - 0.01);
    case TempoClass::up:
        return band(Tempo::upFrom(), 999);
    case TempoClass::custom:
        // An absent bound leaves its side open within 0–999: only a minimum of 130 gives 130–999.
        return band(bpmMin.value_or(0), bpmMax.value_or(999));
    }
    return std::nullopt;
}

QString ClockSlot::summary() const {
    if (kind == Kind::category) return category;
    QStringList parts;
    if (tempo == TempoClass::custom) parts.append(L("%1–%2 BPM").arg(boundText(bpmMin), boundText(bpmMax)));
    else if (tempo != TempoClass::any) parts.append(Tempo::label(tempo).toLower());
    // This part is added even without genres, so a music summary always has something to show.
    parts.append(genres.isEmpty() ? L("alle genres") : genres.join(QStringLiteral(", ")));
    if (yearFrom && yearTo)
        parts.append(QString::number(*yearFrom) + QStringLiteral("–") + QString::number(*yearTo));
    else if (yearFrom) parts.append(L("vanaf %1").arg(*yearFrom));
    else if (yearTo) parts.append(QStringLiteral("t/m ") + QString::number(*yearTo));
    // A stored wish of 0 or fewer days is not shown, though toJson still writes it.
    if (notPlayedDays && *notPlayedDays >= 1) parts.append(L("> %1 d niet gespeeld").arg(*notPlayedDays));
    return parts.join(QStringLiteral(" · "));
}

QJsonObject ClockSlot::toJson() const {
    QJsonObject object{{kId, JsonFields::idText(id)},
                       {kKind, toString(kind)},
                       {kCount, count},
                       {kGenres, QJsonArray::fromStringList(genres)},
                       {kTempo, Tempo::toString(tempo)},
                       {kCategory, category}};
    // Absent optionals get no key at all, which keeps "no limit" distinct from a stored 0.
    if (yearFrom) object[kYearFrom] = *yearFrom;
    if (yearTo) object[kYearTo] = *yearTo;
    // JSON has no form for a bound that is no finite number; such a bound is left out.
    if (bpmMin && std::isfinite(*bpmMin)) object[kBpmMin] = *bpmMin;
    if (bpmMax && std::isfinite(*bpmMax)) object[kBpmMax] = *bpmMax;
    if (notPlayedDays) object[kNotPlayedDays] = *notPlayedDays;
    return object;
}

std::optional<ClockSlot> ClockSlot::fromJson(const QJsonObject& object) {
    JsonFields read(object);
    ClockSlot slot;
    slot.id = read.requiredID(kId);
    const auto kind = kindFromString(read.requiredText(kKind));
    slot.count = read.requiredWhole(kCount);
    for (const QJsonValue& genre : read.requiredArray(kGenres)) {
        // One entry that isn't text refuses the whole slot; toString would quietly turn it into an
        // empty genre.
        if (!genre.isString()) return std::nullopt;
        slot.genres.append(genre.toString());
    }
    slot.yearFrom = read.optionalWhole(kYearFrom);
    slot.yearTo = read.optionalWhole(kYearTo);
    const auto tempo = Tempo::fromString(read.requiredText(kTempo));
    slot.bpmMin = read.optionalNumber(kBpmMin);
    slot.bpmMax = read.optionalNumber(kBpmMax);
    slot.category = read.requiredText(kCategory);
    slot.notPlayedDays = read.optionalWhole(kNotPlayedDays);
    // The reads above run on after a failure, and this one check settles them all. The kind and
    // tempo need their own test, since a readable text can still be an unknown word.
    if (read.failed || !kind || !tempo) return std::nullopt;
    slot.kind = *kind;
    slot.tempo = *tempo;
    return slot;
}

int ProgramClock::itemCount() const {
    // Summed in 64 bits and then held to the int range, because a few large stored counts could
    // overflow an int.
    qint64 sum = 0;
    for (const ClockSlot& slot : clockSlots) sum += slot.count;
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QJsonObject ProgramClock::toJson() const {
    return QJsonObject{{kId, JsonFields::idText(id)}, {kName, name}, {kSlots, StoredList::array(clockSlots)}};
}

std::optional<ProgramClock> ProgramClock::fromJson(const QJsonObject& object) {
    JsonFields read(object);
    ProgramClock clock;
    clock.id = read.requiredID(kId);
    clock.name = read.requiredText(kName);
    auto clockSlots = StoredList::fromArray<ClockSlot>(read.requiredArray(kSlots));
    // Checked before the list is moved out, as an empty optional has nothing to move.
    if (read.failed || !clockSlots) return std::nullopt;
    clock.clockSlots = std::move(*clockSlots);
    return clock;
}

} // namespace vorn

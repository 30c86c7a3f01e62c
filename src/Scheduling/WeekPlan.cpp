/*
 * Looks up the clock for a moment in the week grid, puts day sets into words, and turns the plan
 * into JSON and back. The lookup and the day names rest on the same Monday-first index, which is
 * also the row order in the file. decode() gives a whole plan or nothing, never a partly filled
 * one.
 */
#include "Scheduling/WeekPlan.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace vorn {

namespace {

const QString kCells = QStringLiteral("cells"), kDefaultClock = QStringLiteral("defaultClock"),
              kAutoFill = QStringLiteral("autoFill"), kLeadMinutes = QStringLiteral("leadMinutes");

} // namespace

std::optional<QUuid> WeekPlan::clockID(const QDateTime& moment) const {
    const QDateTime local = moment.toLocalTime();
    // Wednesday 14:30 local time reads cells[2][14]. The moment must be valid, since an invalid
    // date has no weekday and so no row.
    const auto& cell = cells[size_t(dayIndex(local.date()))][size_t(local.time().hour())];
    return cell ? cell : defaultClock;
}

QStringList WeekPlan::dayNames() {
    return {L("Maandag"), L("Dinsdag"),  L("Woensdag"), L("Donderdag"),
            L("Vrijdag"), L("Zaterdag"), L("Zondag")};
}

QStringList WeekPlan::shortDayNames() {
    return {L("ma"), L("di"), L("wo"), L("do"), L("vr"), L("za"), L("zo")};
}

int WeekPlan::dayIndex(const QDate& date) { return date.dayOfWeek() - 1; } // Qt: Monday 1 … Sunday 7

QString WeekPlan::daysText(const QSet<int>& days) {
    QList<int> valid;
    for (const int day : days)
        if (day >= 0 && day < dayCount) valid.append(day);
    // A QSet has no fixed order, and the comparisons below need ascending days: {6, 9, 5} drops 9
    // and becomes {5, 6}, the weekend. An empty set ends as an empty text.
    std::sort(valid.begin(), valid.end());
    if (valid.size() == dayCount) return L("elke dag");
    if (valid == QList<int>{0, 1, 2, 3, 4}) return L("werkdagen");
    if (valid == QList<int>{5, 6}) return L("weekend");
    const QStringList names = shortDayNames();
    QStringList parts;
    for (const int day : valid) parts.append(names[day]);
    return parts.join(QLatin1Char(' '));
}

QJsonDocument WeekPlan::encode(const WeekPlan& plan) {
    QJsonArray rows;
    for (const Row& row : plan.cells) {
        QJsonArray cells;
        // An empty cell is written as null, not left out, because the position in the row is the
        // hour.
        for (const auto& cell : row)
            cells.append(cell ? QJsonValue(JsonFields::idText(*cell)) : QJsonValue());
        rows.append(cells);
    }
    QJsonObject object{{kCells, rows}, {kAutoFill, plan.autoFill}, {kLeadMinutes, plan.leadMinutes}};
    // Without a default clock the key is absent, which decode() accepts.
    if (plan.defaultClock) object[kDefaultClock] = JsonFields::idText(*plan.defaultClock);
    return QJsonDocument(object);
}

std::optional<WeekPlan> WeekPlan::decode(const QJsonDocument& document) {
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    JsonFields read(object);
    WeekPlan plan;
    const QJsonArray rows = read.requiredArray(kCells);
    plan.defaultClock = read.optionalID(kDefaultClock);
    plan.autoFill = read.requiredFlag(kAutoFill);
    plan.leadMinutes = read.requiredWhole(kLeadMinutes);
    // One check covers all the reads above, and the row count must be right before the loop
    // indexes the rows.
    if (read.failed || rows.size() != dayCount) return std::nullopt;
    for (qsizetype day = 0; day < dayCount; ++day) {
        if (!rows[day].isArray()) return std::nullopt;
        const QJsonArray row = rows[day].toArray();
        if (row.size() != hourCount) return std::nullopt;
        for (qsizetype hour = 0; hour < hourCount; ++hour) {
            // Null keeps the cell empty, as the new plan has it; any other value that gives no id
            // rejects the document.
            if (row[hour].isNull()) continue;
            const auto id = JsonFields::id(row[hour]);
            if (!id) return std::nullopt;
            plan.cells[size_t(day)][size_t(hour)] = id;
        }
    }
    return plan;
}

} // namespace vorn

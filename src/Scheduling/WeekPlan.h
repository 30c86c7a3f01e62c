#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <array>
#include <optional>

namespace vorn {

// Which hour clock fills each hour of the week: 7 rows (Monday first) of 24 cells,
// each a clock id or none, with a clock for the empty cells and the top-up settings.
// Also the week's day index and day names that events and fetch jobs use.
struct WeekPlan {
    static constexpr int dayCount = 7;
    static constexpr int hourCount = 24;
    using Row = std::array<std::optional<QUuid>, hourCount>;

    std::array<Row, dayCount> cells{};
    std::optional<QUuid> defaultClock;
    bool autoFill = false;
    int leadMinutes = 30;

    // The clock id of the hour that holds the moment: its cell, else the default clock.
    std::optional<QUuid> clockID(const QDateTime& moment) const;

    // Computed at every call, so a language switch shows at the next one.
    static QStringList dayNames();      // "Maandag" … "Zondag"
    static QStringList shortDayNames(); // "ma" … "zo"
    // 0 = Monday … 6 = Sunday, whatever the locale's first day of the week.
    static int dayIndex(const QDate& date);
    // "elke dag", "werkdagen", "weekend", or the short names in day order ("ma wo vr");
    // days outside 0…6 are left out.
    static QString daysText(const QSet<int>& days);

    // "weekplan.json": cells as 7 arrays of 24 UUID texts or null. Nothing unless every
    // required key has its type and the grid is exactly 7 × 24.
    static QJsonDocument encode(const WeekPlan& plan);
    static std::optional<WeekPlan> decode(const QJsonDocument& document);

    bool operator==(const WeekPlan&) const = default;
};

} // namespace vorn

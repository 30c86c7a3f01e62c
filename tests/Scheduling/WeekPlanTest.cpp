/*
 * Checks the week plan twice over: as a value, with its day names, day indexes and hour lookup,
 * and as a JSON file kept by its store. The value tests fill cells directly and ask for the clock
 * of a moment. The file tests write bytes or call setPlan, build a store on the same folder and
 * compare what it holds with a default or expected plan. Language and default locale are
 * process-wide state, so a change made in one test outlives the statement that made it.
 */
#include "Scheduling/WeekPlan.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/WeekPlanStore.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

class WeekDays : public SchedulingFolder {};
class WeekPlanFile : public SchedulingFolder {};

const QUuid clockA = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid clockB = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));

// A plan in the file's form: `rows` rows of `cells` nulls, with the given extra keys.
QByteArray planFile(int rows, int cells, const QString& extra) {
    // `extra` goes in after the closing bracket of the rows and has to bring its own leading
    // comma: planFile(1, 2, ",\"a\":1") gives {"cells":[[null,null]],"a":1}.
    QStringList rowTexts;
    for (int r = 0; r < rows; ++r) {
        QStringList cellTexts;
        for (int c = 0; c < cells; ++c) cellTexts.append(QStringLiteral("null"));
        rowTexts.append(QLatin1Char('[') + cellTexts.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    return (QStringLiteral("{\"cells\":[") + rowTexts.join(QLatin1Char(',')) + QStringLiteral("]") + extra +
            QLatin1Char('}'))
        .toUtf8();
}

// Only the address of `clocks` is passed on, so the tests declare the clock store before the plan
// store and it is destroyed after it.
WeekPlanStore::Options options(ClockStore& clocks) {
    WeekPlanStore::Options options;
    options.clocks = &clocks;
    return options;
}

} // namespace

TEST_F(WeekDays, NamesFollowTheLanguageAtEveryAccess) {
    EXPECT_EQ(WeekPlan::dayNames(),
              (QStringList{"Maandag", "Dinsdag", "Woensdag", "Donderdag", "Vrijdag", "Zaterdag", "Zondag"}));
    EXPECT_EQ(WeekPlan::shortDayNames(), (QStringList{"ma", "di", "wo", "do", "vr", "za", "zo"}));
    // The same static calls must now answer in English, so a list built once at first use would
    // fail here.
    AppLanguage::shared().set("en");
    EXPECT_EQ(WeekPlan::dayNames().first(), "Monday");
    EXPECT_EQ(WeekPlan::dayNames().last(), "Sunday");
    EXPECT_EQ(WeekPlan::shortDayNames().at(2), "Wed");
    EXPECT_EQ(WeekPlan::daysText({0, 1, 2, 3, 4, 5, 6}), "every day");
}

TEST_F(WeekDays, IndexCountsFromMondayWhateverTheLocale) {
    // A locale whose week starts on Sunday changes nothing.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Guards the premise: under a locale that starts on Monday the checks below would pass without
    // proving anything.
    ASSERT_EQ(QLocale().firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(WeekPlan::dayIndex(QDate(2024, 3, 4)), 0);  // Monday
    EXPECT_EQ(WeekPlan::dayIndex(QDate(2024, 3, 9)), 5);  // Saturday
    EXPECT_EQ(WeekPlan::dayIndex(QDate(2024, 3, 10)), 6); // Sunday
    WeekPlan plan;
    // Row 6 is Sunday and column 10 the hour from 10:00, so 10:30 finds it. With rows counted from
    // Sunday the lookup would land on row 0, which is empty.
    plan.cells[6][10] = clockA;
    EXPECT_EQ(plan.clockID(QDateTime(QDate(2024, 3, 10), QTime(10, 30))), clockA);
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
}

// Days come out in week order whatever the order of the set, and a group name needs an exact match
// after filtering. {5, 6, 7} loses the 7 and becomes "weekend"; {0, 1, 2, 3, 4, 5, 17} has seven
// members but only six days, so a bare count would wrongly give "elke dag".
TEST_F(WeekDays, DaysText) {
    const struct {
        QSet<int> days;
        QString text;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, "elke dag"},
        {{0, 1, 2, 3, 4}, "werkdagen"},
        {{5, 6}, "weekend"},
        {{4, 0, 2}, "ma wo vr"},
        {{}, ""},
        {{6}, "zo"},
        // Hand-edited days outside the week are left out, never looked up.
        {{0, 2, 9, -1}, "ma wo"},
        {{0, 1, 2, 3, 4, 5, 17}, "ma di wo do vr za"},
        {{5, 6, 7}, "weekend"},
    };
    for (const auto& c : cases) EXPECT_EQ(WeekPlan::daysText(c.days), c.text);
}

TEST_F(WeekDays, ClockOfAnHourIsItsCellElseTheDefault) {
    WeekPlan plan;
    plan.cells[1][14] = clockA; // Tuesday 14:00
    // Minutes and seconds are dropped: 14:59:59 still belongs to column 14, while 15:00 is already
    // the next, empty cell.
    EXPECT_EQ(plan.clockID(QDateTime(QDate(2024, 3, 5), QTime(14, 59, 59))), clockA);
    EXPECT_EQ(plan.clockID(QDateTime(QDate(2024, 3, 5), QTime(15, 0))), std::nullopt);
    // The default fills in for empty cells only; the filled cell at 14:00 still wins.
    plan.defaultClock = clockB;
    EXPECT_EQ(plan.clockID(QDateTime(QDate(2024, 3, 5), QTime(15, 0))), clockB);
    EXPECT_EQ(plan.clockID(QDateTime(QDate(2024, 3, 5), QTime(14, 0))), clockA);
}

TEST_F(WeekPlanFile, DefaultPlanAtAFirstStartWritesNothing) {
    ClockStore clocks;
    WeekPlanStore store(options(clocks));
    EXPECT_EQ(store.plan(), WeekPlan());
    EXPECT_EQ(store.plan().leadMinutes, 30);
    EXPECT_FALSE(store.plan().autoFill);
    EXPECT_FALSE(exists("weekplan.json"));
}

TEST_F(WeekPlanFile, ChangedPlanIsWrittenAndReadBack) {
    ClockStore clocks;
    WeekPlan plan;
    // The first and last cells of the grid are used, and each other field differs from its
    // default, so a value lost in writing or a swapped row and column shows up in the comparison.
    plan.cells[0][0] = clockA;
    plan.cells[6][23] = clockB;
    plan.defaultClock = clockB;
    plan.autoFill = true;
    plan.leadMinutes = 45;
    {
        // The scope ends the first store before the file is read, so the second one can know the
        // plan from disk only.
        WeekPlanStore store(options(clocks));
        store.setPlan(plan);
    }
    const QByteArray written = readFile("weekplan.json");
    EXPECT_TRUE(written.contains("\n    ")) << "indented";
    // QUuid writes its hex digits in lower case, so the upper case has to be made when saving.
    // clockB has letters to show it; clockA is all digits.
    EXPECT_TRUE(written.contains("\"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE\"")) << "ids upper case";
    WeekPlanStore again(options(clocks));
    EXPECT_EQ(again.plan(), plan);
    // An equal plan writes nothing.
    remove("weekplan.json");
    // With the file gone, any write at all would bring it back, which makes a skipped write
    // visible.
    again.setPlan(plan);
    EXPECT_FALSE(exists("weekplan.json"));
}

TEST_F(WeekPlanFile, WithoutDefaultClockLoads) {
    writeFile("weekplan.json", planFile(7, 24, ",\"autoFill\":true,\"leadMinutes\":20"));
    ClockStore clocks;
    WeekPlanStore store(options(clocks));
    EXPECT_TRUE(store.plan().autoFill);
    EXPECT_EQ(store.plan().leadMinutes, 20);
    EXPECT_EQ(store.plan().defaultClock, std::nullopt);
    // Of the keys beside the cells, defaultClock alone may be absent; such a file counts as
    // readable, so no copy is set aside.
    EXPECT_FALSE(exists("weekplan.json.unreadable"));
}

TEST_F(WeekPlanFile, PlansThatAreNotTakenLeaveTheDefaultAndAreKeptAside) {
    // Both values differ from the defaults (false and 30), so a plan that was taken over in part
    // would not equal WeekPlan().
    const QString keys = QStringLiteral(",\"autoFill\":true,\"leadMinutes\":20");
    const QByteArray cases[] = {
        planFile(7, 23, keys),                                        // one short row…
        planFile(6, 24, keys),                                        // a day missing
        planFile(7, 24, ",\"autoFill\":true"),                        // no leadMinutes
        planFile(7, 24, ",\"autoFill\":true,\"leadMinutes\":20.5"),   // a fraction
        planFile(7, 24, ",\"autoFill\":true,\"leadMinutes\":1e20"),   // beyond an int
        planFile(7, 24, ",\"autoFill\":\"true\",\"leadMinutes\":20"), // a wrong type
        planFile(7, 24, keys + ",\"defaultClock\":\"nope\""),         // not an id
        planFile(7, 24, ",\"autoFill\":null,\"leadMinutes\":20"),     // null where required
        "not json",
        "[]",
    };
    QByteArray shortRow = planFile(7, 24, keys);
    // The text starts with {"cells":[[null, so the match is the bracket of the first row, and the
    // five characters removed are one "null,". That row keeps 23 cells and the other six 24, so
    // each row's length has to be checked, not just one.
    shortRow.remove(shortRow.indexOf("[null,") + 1, 5); // only the first row is short
    ClockStore clocks;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // A copy left by the previous case must not pass for the copy of this one.
        remove("weekplan.json.unreadable");
        writeFile("weekplan.json", bytes);
        WeekPlanStore store(options(clocks));
        EXPECT_EQ(store.plan(), WeekPlan());
        // The refused file stays in place as well: what is set aside is a copy, not the file moved
        // away.
        EXPECT_EQ(readFile("weekplan.json"), bytes) << "not rewritten";
        EXPECT_EQ(readFile("weekplan.json.unreadable"), bytes);
    }
    remove("weekplan.json.unreadable");
    writeFile("weekplan.json", shortRow);
    WeekPlanStore store(options(clocks));
    EXPECT_EQ(store.plan(), WeekPlan());
    EXPECT_EQ(readFile("weekplan.json.unreadable"), shortRow);
}

TEST_F(WeekPlanFile, ClockOfAMomentFromTheStore) {
    ClockStore clocks;
    const ProgramClock example = clocks.clocks().first();
    WeekPlanStore store(options(clocks));
    WeekPlan plan;
    plan.cells[1][14] = example.id;
    // The plan may name an id that the clock store lacks. The lookup then gives no clock, just as
    // for the empty cell at 16:00 without a default.
    plan.cells[1][15] = clockA; // a clock deleted since
    store.setPlan(plan);
    EXPECT_EQ(store.clock(QDateTime(QDate(2024, 3, 5), QTime(14, 10)))->name, "Voorbeeld");
    EXPECT_FALSE(store.clock(QDateTime(QDate(2024, 3, 5), QTime(15, 10))));
    EXPECT_FALSE(store.clock(QDateTime(QDate(2024, 3, 5), QTime(16, 10))));
}

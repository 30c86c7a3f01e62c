/*
 * Checks how seconds and date-times turn into display text: a clock that truncates, a form rounded
 * to milliseconds, and wall-clock strings. Each test stands alone, except that one changes Qt's
 * process-wide default locale and sets it to C when done.
 */
#include "Core/TimeFormat.h"

#include <gtest/gtest.h>

using namespace vorn;

// Truncation keeps 59.95 at 0:59.9, where rounding would show a full minute. From 3600 on the
// hours appear and the tenths go, even when asked for. Negative and NaN input read as zero.
TEST(TimeFormat, ClockTruncatesAndSwitchesToHours) {
    struct Case {
        double seconds;
        bool tenths;
        const char* text;
    };
    for (const Case& c :
         {Case{-5, false, "0:00"}, Case{59.95, true, "0:59.9"}, Case{61, false, "1:01"},
          Case{3599.99, true, "59:59.9"}, Case{3600, true, "1:00:00"}, Case{36000, false, "10:00:00"},
          Case{187.4, true, "3:07.4"}, Case{std::nan(""), true, "0:00.0"}, Case{3723, false, "1:02:03"}})
        EXPECT_EQ(TimeFormat::clock(c.seconds, c.tenths), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(TimeFormat, PreciseRoundsToTheMillisecondBeforeSplittingMinutes) {
    EXPECT_EQ(TimeFormat::precise(75.5), "1:15.500");
    EXPECT_EQ(TimeFormat::precise(-1), "0:00.000");
    // Rounded first this is 60000 ms, hence 1:00.000; splitting first would leave 60.000 beside
    // minute 0.
    EXPECT_EQ(TimeFormat::precise(59.9996), "1:00.000");
    EXPECT_EQ(TimeFormat::precise(3725.5), "62:05.500");
    EXPECT_EQ(TimeFormat::precise(187.4124), "3:07.412");
}

TEST(TimeFormat, WallClockIsTwentyFourHourWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime moment(QDate(2026, 3, 2), QTime(14, 5, 9));
    EXPECT_EQ(TimeFormat::wallSeconds(moment), "14:05:09");
    EXPECT_EQ(TimeFormat::wallMinutes(moment), "14:05");
    QLocale::setDefault(QLocale::c());
}

// From seconds and the offset in force the same text as from the date-time, on both
// sides of a DST change, before 1970 and past midnight.
TEST(TimeFormat, WallSecondsFromSecondsAndOffset) {
    for (const QDateTime& moment :
         {QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)), QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::UTC),
          QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC), QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)),
          QDateTime(QDate(2026, 6, 1), QTime(23, 59, 59))}) {
        const QDateTime local = moment.toLocalTime();
        EXPECT_EQ(TimeFormat::wallSeconds(local.toSecsSinceEpoch(), local.offsetFromUtc()),
                  TimeFormat::wallSeconds(moment))
            << moment.toString(Qt::ISODate).toStdString();
    }
    // 86399 + 3600 = 89999, which wraps past 86400 to 3599.
    EXPECT_EQ(TimeFormat::wallSeconds(86399, 3600), "00:59:59");
    // A negative second counts back from midnight, so the remainder has to be made non-negative.
    EXPECT_EQ(TimeFormat::wallSeconds(-1, 0), "23:59:59");
}

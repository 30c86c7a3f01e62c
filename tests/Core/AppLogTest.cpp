/*
 * Checks the log from both ends: the day files on disk and the list of recent lines in memory.
 * Records are written on the log's own queue, so a test drains that queue before it reads a file.
 * Lines logged on another thread reach the list through the main thread's events. A manual clock
 * fixes dates where exact bytes are compared, and helper processes cover logging at exit and from
 * two programs at once.
 */
#include "Core/AppLog.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;

namespace {

// The empty task returns after the writes queued before it, so the file is complete when read. A
// file that cannot be opened gives an empty array, the same as an empty file.
QByteArray drainAndRead(const QString& path) {
    AppLog::shared().queue().sync([] {});
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Labels are padded to nine characters and followed by two spaces, so the text starts in a fixed
// column. The anchor at the start matters: a time further along a line does not count as a record.
const QRegularExpression recordPattern(
    QStringLiteral(R"(^\d\d:\d\d:\d\d  (ON AIR   |BEDIENING|LET OP   |FOUT     |INFO     )  )"));

} // namespace

TEST(AppLog, RecordLayoutAndDayFiles) {
    // Two seconds across midnight must give two files, the day being taken from the clock at the
    // time of logging.
    ManualClock clock(QDateTime(QDate(2026, 12, 30), QTime(23, 59, 59)));
    AppLog::shared().log(AppLog::Kind::error, "Laden mislukt");
    clock.set(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 1)));
    AppLog::shared().log(AppLog::Kind::control, "");

    const QString first = PathRoots::logs() + "/Vorn Playout 2026-12-30.log";
    const QString second = PathRoots::logs() + "/Vorn Playout 2026-12-31.log";
    EXPECT_EQ(drainAndRead(first), QByteArray("23:59:59  FOUT       Laden mislukt\n"));
    // An empty text still gives a full record, with its two separating spaces at the end.
    EXPECT_EQ(drainAndRead(second), QByteArray("00:00:01  BEDIENING  \n"));
    EXPECT_EQ(AppLog::dayFilePath(Clock::now()), second);
}

// Both a line feed and a carriage return in a text start a new line in the file, but one that does
// not begin with a time at the first column.
TEST(AppLog, LineBreaksInATextCannotForgeARecord) {
    ManualClock clock(QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0)));
    AppLog::shared().log(AppLog::Kind::info, "Titel\n12:00:00  ON AIR     vals\rnog een");
    const QList<QByteArray> lines = drainAndRead(AppLog::dayFilePath(Clock::now())).split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the final line feed
    EXPECT_TRUE(recordPattern.match(QString::fromUtf8(lines[0])).hasMatch());
    EXPECT_FALSE(recordPattern.match(QString::fromUtf8(lines[1])).hasMatch());
    EXPECT_FALSE(recordPattern.match(QString::fromUtf8(lines[2])).hasMatch());
    // The text itself is kept; what stops it from passing for a record is the white space before
    // it.
    EXPECT_TRUE(lines[1].trimmed().startsWith("12:00:00  ON AIR"));
}

TEST(AppLog, KeepsTheLastThousandLinesButWritesEveryRecord) {
    // One more than the list holds: "regel 0" drops out, so the list runs from 1 to 1000 while the
    // file has all 1001 lines.
    for (int i = 0; i < 1001; ++i)
        AppLog::shared().log(AppLog::Kind::info, QStringLiteral("regel %1").arg(i));
    const auto& lines = AppLog::shared().lines();
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.front().text, "regel 1");
    EXPECT_EQ(lines.back().text, "regel 1000");
    EXPECT_EQ(drainAndRead(AppLog::dayFilePath(Clock::now())).count('\n'), 1001);
}

TEST(AppLog, LinesFromOtherThreadsReachTheListOnTheMainThread) {
    std::thread worker([] { AppLog::shared().log(AppLog::Kind::warning, "van elders"); });
    worker.join();
    // The join proves the line was logged, not that it is listed; the events that run here bring
    // it over.
    QCoreApplication::processEvents();
    ASSERT_FALSE(AppLog::shared().lines().isEmpty());
    EXPECT_EQ(AppLog::shared().lines().back().text, "van elders");
}

// As the program ends, an exit handler may wait for a server that does not answer
// while lines still come, from that handler or from another thread.
TEST(AppLog, LinesLoggedWhileTheProcessEndsKeepTheirTimeAndDay) {
    // The day is taken before and after the helper runs, since midnight may pass meanwhile. A file
    // with another name means a record got a wrong date.
    const QString dayBefore = QFileInfo(AppLog::dayFilePath(Clock::now())).fileName();
    QProcess helper;
    helper.start(VORN_TEST_HELPER, {"log-while-ending"});
    ASSERT_TRUE(helper.waitForFinished(60000));
    ASSERT_EQ(helper.exitCode(), 0);
    const QString dayAfter = QFileInfo(AppLog::dayFilePath(Clock::now())).fileName();

    QByteArray all;
    for (const QString& name : QDir(PathRoots::logs()).entryList(QDir::Files)) {
        EXPECT_TRUE(name == dayBefore || name == dayAfter) << name.toStdString();
        all += drainAndRead(PathRoots::logs() + "/" + name);
    }
    const QList<QByteArray> records = all.split('\n');
    ASSERT_EQ(records.size(), 4) << all.constData(); // three records and the empty rest
    for (const QByteArray& record : records.mid(0, 3))
        EXPECT_TRUE(recordPattern.match(QString::fromUtf8(record)).hasMatch()) << record.constData();
    EXPECT_TRUE(all.contains("  FOUT       bij het einde\n"));
    EXPECT_TRUE(all.contains("  FOUT       van elders bij het einde\n"));
}

// The label on screen follows the language, the word in the file does not, so recordPattern fits
// files written in either language.
TEST(AppLog, FileKeepsDutchRawValuesInEnglish) {
    AppLanguage::shared().set("en");
    EXPECT_EQ(AppLog::label(AppLog::Kind::control), "CONTROL");
    AppLog::shared().log(AppLog::Kind::control, "Fade-out A");
    EXPECT_TRUE(drainAndRead(AppLog::dayFilePath(Clock::now())).contains("  BEDIENING  Fade-out A\n"));
    AppLanguage::shared().set("nl");
    EXPECT_EQ(AppLog::label(AppLog::Kind::control), "BEDIENING");
}

TEST(AppLog, TwoProcessesLoggingAtOnceLoseNoLine) {
    QProcess first, second;
    first.start(VORN_TEST_HELPER, {"log", "2000", "eerste %1"});
    second.start(VORN_TEST_HELPER, {"log", "2000", "tweede %1"});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);

    QByteArray all;
    for (const QString& name : QDir(PathRoots::logs()).entryList({"*.log"}))
        all += drainAndRead(PathRoots::logs() + "/" + name);
    // Counting alone would miss torn or mixed lines, so each non-empty line must also match the
    // layout: 2 times 2000 whole records make 4000.
    int records = 0;
    for (const QByteArray& line : all.split('\n')) {
        if (line.isEmpty()) continue;
        EXPECT_TRUE(recordPattern.match(QString::fromUtf8(line)).hasMatch()) << line.constData();
        ++records;
    }
    EXPECT_EQ(records, 4000);
    EXPECT_TRUE(all.contains("eerste 1999\n"));
    EXPECT_TRUE(all.contains("tweede 1999\n"));
}

// The file exists before this test logs its line, so the log has to append to it rather than start
// it anew.
TEST(AppLog, AnExistingDayFileIsNeverReplaced) {
    QDir().mkpath(PathRoots::logs());
    const QString path = AppLog::dayFilePath(Clock::now());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("eerder\n");
    file.close();
    AppLog::shared().log(AppLog::Kind::info, "daarna");
    const QByteArray content = drainAndRead(path);
    EXPECT_TRUE(content.startsWith("eerder\n"));
    EXPECT_TRUE(content.endsWith("  INFO       daarna\n"));
}

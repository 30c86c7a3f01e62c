/*
 * Checks what happens to store files that cannot be read, and how moments are stored as numbers.
 * The first two cases put something unusable in the place of a store file, construct the scheduler
 * that reads it, and then save through that scheduler to show that the place is usable again.
 */
#include "Scheduling/StoreFile.h"
#include "Core/AppLog.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/FetchScheduler.h"
#include "Scheduling/SchedulingTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

class StoreFiles : public SchedulingFolder {};

} // namespace

TEST_F(StoreFiles, EveryUnreadableFileIsKeptUnderANameOfItsOwnThatTheLogNames) {
    const QStringList copies{filePath("events.json.unreadable"), filePath("events.json.unreadable-2"),
                             filePath("events.json.unreadable-3")};
    for (const QByteArray& bytes : {QByteArray("eerste"), QByteArray("tweede"), QByteArray("derde")}) {
        writeFile("events.json", bytes);
        EventScheduler scheduler;
        // Saving after each failed load shows that a fresh write leaves the copies already kept
        // untouched.
        scheduler.setEvents({ScheduledEvent()});
    }
    EXPECT_EQ(readFile("events.json.unreadable"), "eerste");
    EXPECT_EQ(readFile("events.json.unreadable-2"), "tweede");
    EXPECT_EQ(readFile("events.json.unreadable-3"), "derde");
    EXPECT_EQ(EventScheduler().events().size(), 1);
    QStringList told; // in either language
    // The first name is the beginning of the other two, so this one search finds all three lines;
    // the endings checked below tell them apart.
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.text.contains(copies[0])) told << line.text;
    ASSERT_EQ(told.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(told[i].startsWith("events.json ") && told[i].endsWith(copies[i])) << told[i].toStdString();
}

TEST_F(StoreFiles, NoRegularFileInThePlaceIsMovedAsideWithoutWaiting) {
    // A FIFO would block a plain read for ever; a folder cannot be read at all.
    ASSERT_EQ(::mkfifo(QFile::encodeName(filePath("downloads.json")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(filePath("events.json")));
    FetchScheduler fetch;
    EventScheduler events;
    EXPECT_TRUE(fetch.jobs().isEmpty());
    EXPECT_TRUE(events.events().isEmpty());
    const QFileInfo fifo(filePath("downloads.json.unreadable"));
    EXPECT_FALSE(fifo.isFile());
    EXPECT_TRUE(fifo.exists()) << "the FIFO itself, moved";
    EXPECT_TRUE(QFileInfo(filePath("events.json.unreadable")).isDir());
    // Both saves work only if the FIFO and the folder have left their places.
    fetch.setJobs({FetchJob()});
    events.setEvents({ScheduledEvent()});
    EXPECT_EQ(FetchScheduler().jobs().size(), 1);
    EXPECT_EQ(EventScheduler().events().size(), 1);
}

TEST_F(StoreFiles, DatesAreSecondsSinceTwoThousandOne) {
    EXPECT_EQ(StoredDate::moment(0), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // 8464 days of 86400 s make 731289600, and 12 hours add 43200.
    EXPECT_DOUBLE_EQ(StoredDate::seconds(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0, 250), Qt::UTC)),
                     731332800.25);
    // Moments before 2001 are negative and keep their fraction too.
    EXPECT_DOUBLE_EQ(StoredDate::seconds(StoredDate::moment(-12.5)), -12.5);
}

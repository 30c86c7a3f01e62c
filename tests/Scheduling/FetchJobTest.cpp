/*
 * Checks what a fetch job derives from its settings, and how a list of jobs survives in
 * downloads.json. The first group uses plain FetchJob values: schedule text, moments of a day,
 * next moment and target file. The second writes the JSON itself, lets the constructor of
 * FetchScheduler read it, and then compares the jobs and the bytes on disk. Days count from 0 for
 * Monday, and times are seconds since midnight.
 */
#include "Scheduling/FetchJob.h"
#include "Core/PathRoots.h"
#include "Scheduling/FetchScheduler.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/StoreFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

class FetchJobs : public SchedulingFolder {};
class DownloadsFile : public SchedulingFolder {};

QDateTime local(int y, int m, int d, int h, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// A complete record that can be read as it stands, without the optional lastRun and lastResult.
// Tests change one or more keys, so a refusal can be traced to the change.
QJsonObject jobObject() {
    return QJsonObject{{"id", "F37C0000-0000-4000-8000-000000000001"},
                       {"enabled", true},
                       {"name", "Nieuws"},
                       {"url", "https://nieuws.example/laatste.mp3"},
                       {"user", ""},
                       {"hourly", true},
                       {"minute", 55},
                       {"times", QJsonArray{}},
                       {"days", QJsonArray{0, 1, 2, 3, 4, 5, 6}},
                       {"target", ""},
                       {"minSeconds", 5},
                       {"lastOK", false}};
}

// The file holds an array of jobs, also when there is only one.
QByteArray compact(const QJsonObject& job) {
    return QJsonDocument(QJsonArray{job}).toJson(QJsonDocument::Compact);
}

} // namespace

TEST_F(FetchJobs, NewJob) {
    const FetchJob job;
    EXPECT_TRUE(job.enabled);
    EXPECT_EQ(job.name, "Nieuw");
    EXPECT_TRUE(job.hourly);
    EXPECT_EQ(job.minute, 55);
    EXPECT_EQ(job.days.size(), 7);
    EXPECT_EQ(job.minSeconds, 5);
    EXPECT_FALSE(job.lastRun);
    EXPECT_FALSE(job.lastResult);
    EXPECT_FALSE(job.lastOK);
    EXPECT_EQ(job.scheduleText(), "elk uur om :55, elke dag");
    // QUuid prints its digits in lower case, while the account name has them in capitals.
    EXPECT_EQ(job.passwordAccount(), "fetch." + job.id.toString(QUuid::WithoutBraces).toUpper());
    AppLanguage::shared().set("en");
    // The default name is chosen when a job is made, so it takes a new job to see the other
    // language.
    EXPECT_EQ(FetchJob().name, "New");
}

TEST_F(FetchJobs, ScheduleTexts) {
    FetchJob hourly;
    hourly.minute = 5;
    hourly.days = {0, 1, 2, 3, 4};
    FetchJob times;
    times.hourly = false;
    // Out of order on purpose: the text sorts the times, while the job keeps them as entered.
    times.times = {18 * 3600 + 30 * 60, 7 * 3600 + 15 * 60, 9 * 3600};
    times.days = {5, 6};
    FetchJob noTimes;
    noTimes.hourly = false;
    noTimes.days = {0, 2, 4};
    FetchJob noDays;
    // With no days the text simply ends after the comma.
    noDays.days = {};
    const struct {
        FetchJob job;
        QString text;
    } cases[] = {
        {hourly, "elk uur om :05, werkdagen"},
        {times, "07:15, 09:00, 18:30, weekend"},
        {noTimes, "geen tijden, ma wo vr"},
        {noDays, "elk uur om :55, "},
    };
    for (const auto& c : cases) EXPECT_EQ(c.job.scheduleText(), c.text);
}

TEST_F(FetchJobs, MomentsOfADay) {
    FetchJob hourly;
    hourly.minute = 5;
    // Only the date of the argument counts: asked at 14:30, the list still begins at 00:05.
    const auto moments = hourly.moments(local(2024, 3, 5, 14, 30));
    ASSERT_EQ(moments.size(), 24);
    EXPECT_EQ(moments.first(), local(2024, 3, 5, 0, 5));
    EXPECT_EQ(moments.last(), local(2024, 3, 5, 23, 5));
    FetchJob fixed;
    fixed.hourly = false;
    fixed.times = {9 * 3600, 7 * 3600};
    // 5 March 2024 is a Tuesday, day 1. The times come back in stored order, 9:00 before 7:00, so
    // a caller that wants the earliest must compare them.
    fixed.days = {1};
    EXPECT_EQ(fixed.moments(local(2024, 3, 5, 1)),
              (QList<QDateTime>{local(2024, 3, 5, 9), local(2024, 3, 5, 7)}));
    EXPECT_TRUE(fixed.moments(local(2024, 3, 6, 1)).isEmpty());
}

TEST_F(FetchJobs, NextMoment) {
    FetchJob monday;
    monday.hourly = false;
    monday.times = {18 * 3600, 8 * 3600};
    monday.days = {0};
    // 4 March is a Monday and both its times have passed, so the answer lies a week ahead. There
    // it is 8:00, although 18:00 is stored first.
    EXPECT_EQ(monday.next(local(2024, 3, 4, 19)), local(2024, 3, 11, 8)) << "after Monday's last time";
    EXPECT_EQ(monday.next(local(2024, 3, 4, 9)), local(2024, 3, 4, 18));
    EXPECT_EQ(monday.next(local(2024, 3, 4, 8)), local(2024, 3, 4, 18)) << "strictly after";
    FetchJob hourly;
    // 23:55 is itself a moment of this job and does not count, which carries the answer over
    // midnight.
    EXPECT_EQ(hourly.next(local(2024, 3, 5, 23, 55)), local(2024, 3, 6, 0, 55));
    FetchJob noDays;
    noDays.days = {};
    // Without days there is no moment to find, and the search has to end with an empty answer.
    EXPECT_FALSE(noDays.next(local(2024, 3, 4, 9)));
    FetchJob disabled;
    disabled.enabled = false;
    EXPECT_FALSE(disabled.next(local(2024, 3, 4, 9)));
}

TEST_F(FetchJobs, TargetFile) {
    const QString downloads =
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + "/Vorn Playout/Downloads/";
    ASSERT_EQ(PathRoots::music() + "/Downloads/", downloads);
    FetchJob job;
    // Both characters become a hyphen; a slash left in the name would point into another folder.
    job.name = "A/B:C";
    const struct {
        QString url;
        QString file;
    } cases[] = {
        {"https://x.example/nieuws/Laatste.Mp3", "A-B-C.mp3"},
        {"https://x.example/nieuws/laatste", "A-B-C.mp3"},
        {"https://x.example/uitzending.WAV?token=1", "A-B-C.wav"},
        {"  https://x.example/uitzending.m4a\t", "A-B-C.m4a"},
        {"geen adres", "A-B-C.mp3"},
        {"", "A-B-C.mp3"},
    };
    // The extension comes from the path of the address in lower case, without the query. Where
    // there is none, it is mp3.
    for (const auto& c : cases) {
        job.url = c.url;
        EXPECT_EQ(job.targetURL().toLocalFile(), downloads + c.file) << c.url.toStdString();
    }
    job.name = "Nieuws 08:00";
    job.url = "https://x.example/a.MP3";
    EXPECT_EQ(job.targetURL().toLocalFile(), downloads + "Nieuws 08-00.mp3");
    // A target that is filled in is used as it is; name and address no longer matter.
    job.target = "/srv/audio/vast.wav";
    EXPECT_EQ(job.targetURL(), QUrl::fromLocalFile("/srv/audio/vast.wav"));
}

TEST_F(DownloadsFile, JobsAreReadAndWrittenBackWithTheirResults) {
    QJsonObject withResult = jobObject();
    withResult["id"] = "f37c0000-0000-4000-8000-000000000002";
    withResult["hourly"] = false;
    withResult["times"] = QJsonArray{64800, 27900};
    withResult["days"] = QJsonArray{6, 5};
    // The half second must survive, so the date is compared as seconds and not as text.
    withResult["lastRun"] = 731000000.5;
    withResult["lastResult"] = "0:10 · Nieuws.wav";
    withResult["lastOK"] = true;
    const QByteArray original =
        QJsonDocument(QJsonArray{jobObject(), withResult}).toJson(QJsonDocument::Compact);
    writeFile("downloads.json", original);
    FetchScheduler scheduler;
    ASSERT_EQ(scheduler.jobs().size(), 2);
    const FetchJob& second = scheduler.jobs()[1];
    EXPECT_EQ(second.times, (QList<int>{64800, 27900})) << "stored order";
    EXPECT_EQ(second.days, (QSet<int>{5, 6}));
    ASSERT_TRUE(second.lastRun);
    EXPECT_DOUBLE_EQ(StoredDate::seconds(*second.lastRun), 731000000.5);
    EXPECT_EQ(second.lastResult, "0:10 · Nieuws.wav");
    EXPECT_TRUE(second.lastOK);
    EXPECT_FALSE(scheduler.jobs()[0].lastRun);
    // Nothing was changed or saved here: reading alone has already written the file again.
    const QByteArray written = readFile("downloads.json");
    EXPECT_NE(written, original);
    // A job that never ran leaves its optional keys out instead of storing null.
    EXPECT_FALSE(written.contains("null"));
    EXPECT_EQ(FetchScheduler().jobs(), scheduler.jobs());

    // With the file gone, even a write of identical bytes would be noticed.
    remove("downloads.json");
    scheduler.setJobs(scheduler.jobs());
    EXPECT_FALSE(exists("downloads.json")) << "an equal list writes nothing";
}

TEST_F(DownloadsFile, UndecodableFilesGiveNoJobsAndAreKeptAside) {
    const auto with = [](const QString& key, const QJsonValue& value) {
        // An undefined value stands for leaving the key out; QJsonValue() is a null, which is
        // stored as such.
        QJsonObject o = jobObject();
        if (value.isUndefined()) o.remove(key);
        else o[key] = value;
        return compact(o);
    };
    // One fault per case: a key left out, a fraction, a number too large for an int, a wrong type
    // inside a list, a null for a text. Optional keys may be absent but not of the wrong type, and
    // the last case is not an object at all.
    const QByteArray cases[] = {
        with("target", QJsonValue::Undefined),
        with("lastOK", QJsonValue::Undefined),
        with("minute", 5.5),
        with("minute", 1e20),
        with("times", QJsonArray{3600, "07:00"}),
        with("minSeconds", "5"),
        with("lastRun", "gisteren"),
        with("lastResult", 3),
        with("user", QJsonValue()),
        "[1]",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // Clears the copy of the previous round, so the one found below was made in this round.
        remove("downloads.json.unreadable");
        writeFile("downloads.json", bytes);
        FetchScheduler scheduler;
        EXPECT_TRUE(scheduler.jobs().isEmpty());
        // The empty list of jobs must not be saved over the file, which would destroy what can
        // perhaps still be repaired by hand.
        EXPECT_EQ(readFile("downloads.json"), bytes);
        EXPECT_EQ(readFile("downloads.json.unreadable"), bytes);
    }
}

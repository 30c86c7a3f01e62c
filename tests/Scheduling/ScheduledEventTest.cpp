/*
 * Checks how an event describes itself, when it fires, and how a list of events passes through
 * events.json. The text and moment cases build events in memory. The file cases put bytes in the
 * data folder first and then construct an EventScheduler, which reads them in its constructor, so
 * the order of those two steps matters. The shared fixture clears the scheduling files and sets
 * Dutch before each case, so the expected texts are Dutch until a case switches language.
 */
#include "Scheduling/ScheduledEvent.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/StoreFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Kind = ScheduledEvent::Kind;
using Start = ScheduledEvent::Start;

namespace {

class EventTexts : public SchedulingFolder {};
class EventMoments : public SchedulingFolder {};
class EventsFile : public SchedulingFolder {};

// Fields that are not passed keep the defaults NewEvent checks, such as a time of 43200 s and the
// code NEXT.
ScheduledEvent event(Kind kind, const QString& path = {}, Start start = Start::hard) {
    ScheduledEvent e;
    e.kind = kind;
    e.path = path;
    e.start = start;
    return e;
}

// Without a zone QDateTime means local time, so the clock-change case needs a process that runs in
// a zone where the clocks go forward on 31 March 2024.
QDateTime local(int y, int m, int d, int h, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// One event object of the file, every key present.
QJsonObject eventObject() {
    // Loads as it stands, so a case that removes or changes one key tests that key alone. Days
    // count from Monday as 0, which makes 0, 2, 4 Monday, Wednesday and Friday; 50400 s is 14:00.
    // The optional "once" is left out.
    return QJsonObject{{"id", "0A1B2C3D-0000-4000-8000-00000000000F"},
                       {"enabled", true},
                       {"name", "Nieuws"},
                       {"days", QJsonArray{0, 2, 4}},
                       {"time", 50400},
                       {"kind", "file"},
                       {"path", "/muziek/nieuws.mp3"},
                       {"minutes", 5},
                       {"code", "NEXT"},
                       {"start", "hard"},
                       {"inLive", false}};
}

QByteArray compact(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

} // namespace

TEST_F(EventTexts, NewEvent) {
    const ScheduledEvent e;
    EXPECT_TRUE(e.enabled);
    // Seconds from the start of the day: 43200 is 12:00.
    EXPECT_EQ(e.time, 43200);
    EXPECT_EQ(e.kind, Kind::file);
    EXPECT_EQ(e.start, Start::hard);
    EXPECT_EQ(e.code, "NEXT");
    EXPECT_EQ(e.minutes, 5);
    EXPECT_FALSE(e.inLive);
    EXPECT_EQ(e.daysText(), "elke dag");
    EXPECT_EQ(e.summary(), "Bestand spelen: — · hard");
}

TEST_F(EventTexts, Summaries) {
    ScheduledEvent stream = event(Kind::stream, "http://radio.example/live", Start::soft);
    // The summary cuts the fraction off: 2.9 shows as 2, not 3.
    stream.minutes = 2.9;
    ScheduledEvent huge = event(Kind::stream, "http://x");
    // Far beyond a 64-bit integer, so the summary has to limit the value before converting it; the
    // text stops at 9000000000000000000.
    huge.minutes = 1e300; // only a hand-edited file holds this
    ScheduledEvent unknownCode = event(Kind::action);
    unknownCode.code = "GEEN-ACTIE";
    ScheduledEvent knownCode = event(Kind::action);
    // Spaces around the code must not stop it from being found, while a code that names no action
    // shows a dash.
    knownCode.code = " playa ";
    // The start word appears only for the four kinds that add items; an action or a mode switch
    // ends without it.
    const struct {
        ScheduledEvent event;
        QString summary;
    } cases[] = {
        {stream, "Stream spelen (2 min) · zacht"},
        {huge, "Stream spelen (9000000000000000000 min) · hard"},
        {event(Kind::playlist, "/lijsten/Ochtend.m3u"), "Playlist invoegen: Ochtend.m3u · hard"},
        {event(Kind::file, "/muziek/Nieuws.wav", Start::soft), "Bestand spelen: Nieuws.wav · zacht"},
        {event(Kind::traffic, {}, Start::soft), "Verkeer voorlezen · zacht"},
        {unknownCode, "Actie (knopcode): —"},
        {knownCode, "Actie (knopcode): " + SurfaceAction(SurfaceAction::Kind::playA).label()},
        {event(Kind::autoOn), "Naar automatisch"},
        {event(Kind::autoOff), "Naar live"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.event.summary(), c.summary);
}

TEST_F(EventTexts, KindsStartsAndLabelsAsStored) {
    // These are the words the file stores, in the order of allKinds(). The order counts here: the
    // check on addsItems expects the item-adding kinds at indexes 0 to 3.
    const QStringList kinds{"file", "stream", "playlist", "traffic", "action", "autoOn", "autoOff"};
    ASSERT_EQ(ScheduledEvent::allKinds().size(), kinds.size());
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(ScheduledEvent::toString(ScheduledEvent::allKinds()[i]), kinds[i]);
        EXPECT_EQ(ScheduledEvent::kindFromString(kinds[i]), ScheduledEvent::allKinds()[i]);
        EXPECT_EQ(ScheduledEvent::addsItems(ScheduledEvent::allKinds()[i]), i < 4);
    }
    // Stored words match by exact case, so "File" gives no kind instead of falling back to one.
    EXPECT_EQ(ScheduledEvent::kindFromString("File"), std::nullopt);
    EXPECT_EQ(ScheduledEvent::toString(Start::hard), "hard");
    EXPECT_EQ(ScheduledEvent::toString(Start::soft), "soft");
    EXPECT_EQ(ScheduledEvent::startFromString("Soft"), std::nullopt);
    EXPECT_EQ(ScheduledEvent::label(Start::soft), "Zachte start (na het lopende item)");
    AppLanguage::shared().set("en");
    EXPECT_EQ(ScheduledEvent::label(Kind::file), "Play file");
    EXPECT_EQ(event(Kind::file).summary(), "Play file: — · hard") << "start words stay";
}

TEST_F(EventTexts, OneOffShowsItsDate) {
    ScheduledEvent e;
    e.once = local(2024, 3, 5, 23, 30);
    // With no weekdays left, the text can only come from the one-off date.
    e.days = {};
    const QString text = e.daysText();
    EXPECT_TRUE(text.startsWith("op 5 ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" 2024")) << text.toStdString();
}

TEST_F(EventMoments, FireMomentIsTheDayStartPlusTheTime) {
    ScheduledEvent e;
    e.days = {6}; // Sunday
    // The day the clocks go forward in Amsterdam: 43200 s after midnight reads 13:00.
    const auto moment = e.fireDate(local(2024, 3, 31, 8));
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->toLocalTime().time(), QTime(13, 0));
    EXPECT_EQ(moment->toSecsSinceEpoch() - local(2024, 3, 31, 0).toSecsSinceEpoch(), 43200);
    EXPECT_FALSE(e.fireDate(local(2024, 3, 30, 8))) << "a Saturday";
    // An ordinary day: the wall clock agrees.
    e.days = {0};
    // The argument only picks the day: asked at 23:59, the event still gives noon of that day,
    // though it has passed.
    EXPECT_EQ(e.fireDate(local(2024, 4, 1, 23, 59))->toLocalTime(), local(2024, 4, 1, 12));
}

TEST_F(EventMoments, NextMoment) {
    ScheduledEvent weekly;
    weekly.days = {1}; // Tuesday 12:00
    const QDateTime tuesdayNoon = local(2024, 3, 5, 12);
    EXPECT_EQ(weekly.next(tuesdayNoon), local(2024, 3, 12, 12)) << "exactly at its moment: a week on";
    // The result lies strictly after the given time, so one second before noon still gives the
    // same noon.
    EXPECT_EQ(weekly.next(tuesdayNoon.addSecs(-1)), tuesdayNoon);
    EXPECT_EQ(weekly.next(local(2024, 3, 6, 0)), local(2024, 3, 12, 12));

    ScheduledEvent once;
    // The days keep their default of the whole week, yet the event fires on this date only; the
    // hour comes from the time field, so 03:00 here becomes 12:00.
    once.once = local(2024, 3, 13, 3); // its own time of day is not used
    // The search reaches today and the seven days after it, just enough for a weekly event asked
    // at its own moment. From 6 March the 13th is day seven and is found; from 5 March it is day
    // eight and is not.
    EXPECT_EQ(once.next(local(2024, 3, 6, 12)), local(2024, 3, 13, 12)) << "seven days ahead";
    EXPECT_FALSE(once.next(local(2024, 3, 5, 11))) << "eight days ahead";
    EXPECT_FALSE(once.next(local(2024, 3, 13, 12))) << "at its moment";
    EXPECT_EQ(once.fireDate(local(2024, 3, 13, 0)), local(2024, 3, 13, 12));
    EXPECT_FALSE(once.fireDate(local(2024, 3, 12, 23, 59)));

    ScheduledEvent noDays;
    noDays.days = {};
    EXPECT_FALSE(noDays.next(tuesdayNoon));
    ScheduledEvent disabled;
    disabled.enabled = false;
    EXPECT_FALSE(disabled.next(tuesdayNoon));
}

TEST_F(EventsFile, MissingFileGivesNoEventsAndWritesNothing) {
    EventScheduler scheduler;
    EXPECT_TRUE(scheduler.events().isEmpty());
    // Merely constructing a scheduler must not create the file.
    EXPECT_FALSE(exists("events.json"));
}

TEST_F(EventsFile, CompactFileIsWrittenBackPrettyAndReadsTheSame) {
    QJsonObject oneOff = eventObject();
    oneOff["id"] = "0a1b2c3d-0000-4000-8000-0000000000aa"; // lower case reads too
    // This is 1 March 2024, 15:33:20.25 UTC, counted from the start of 2001. The quarter second
    // shows that fractions survive reading.
    oneOff["once"] = 731000000.25;
    oneOff["kind"] = "stream";
    oneOff["start"] = "soft";
    const QByteArray original = compact({eventObject(), oneOff});
    writeFile("events.json", original);
    EventScheduler scheduler;
    ASSERT_EQ(scheduler.events().size(), 2);
    const ScheduledEvent& first = scheduler.events()[0];
    EXPECT_EQ(first.name, "Nieuws");
    EXPECT_EQ(first.days, (QSet<int>{0, 2, 4}));
    EXPECT_EQ(first.time, 50400);
    EXPECT_FALSE(first.once);
    const ScheduledEvent& second = scheduler.events()[1];
    ASSERT_TRUE(second.once);
    EXPECT_DOUBLE_EQ(StoredDate::seconds(*second.once), 731000000.25);
    EXPECT_EQ(second.kind, Kind::stream);
    EXPECT_EQ(second.start, Start::soft);

    // Nothing was edited: loading alone has replaced the compact bytes with the indented form.
    const QByteArray written = readFile("events.json");
    EXPECT_NE(written, original);
    EXPECT_TRUE(written.contains("\n        \"enabled\": true")) << written.toStdString();
    EXPECT_TRUE(written.contains("0A1B2C3D-0000-4000-8000-0000000000AA")) << "ids upper case";
    EXPECT_FALSE(exists("events.json.unreadable"));
    // A second scheduler reads the rewritten file, so equality shows that the rewrite lost
    // nothing.
    EventScheduler again;
    EXPECT_EQ(again.events(), scheduler.events());
}

TEST_F(EventsFile, WritesOnlyOnAChange) {
    EventScheduler scheduler;
    ScheduledEvent e;
    scheduler.setEvents({e});
    ASSERT_TRUE(exists("events.json"));
    // With the file gone, any later write shows up as the file coming back.
    remove("events.json");
    scheduler.setEvents({e});
    EXPECT_FALSE(exists("events.json")) << "an equal list writes nothing";
    // A copy that keeps the id, so the name is the only difference setEvents can notice.
    QList<ScheduledEvent> renamed = scheduler.events();
    renamed[0].name = "Nieuws";
    scheduler.setEvents(renamed);
    EXPECT_TRUE(readFile("events.json").contains("\"Nieuws\""));
    remove("events.json");
    scheduler.setEvents(renamed);
    EXPECT_FALSE(exists("events.json")) << "one rename, one write";
}

TEST_F(EventsFile, UndecodableFilesGiveNoEventsAndAreKeptAside) {
    // A good event stands before the damaged one, and the list must still come out empty: one bad
    // event rejects the whole file.
    const auto without = [](const QString& key) {
        QJsonObject o = eventObject();
        o.remove(key);
        return compact({eventObject(), o});
    };
    const auto with = [](const QString& key, const QJsonValue& value) {
        QJsonObject o = eventObject();
        o[key] = value;
        return compact({o});
    };
    // Besides missing keys and wrong types, these hold fractions where whole numbers belong, a
    // number too large for an integer, and an id in braces, which QUuid itself would accept.
    const QByteArray cases[] = {
        without("inLive"),
        without("id"),
        with("kind", "video"),
        with("start", "Hard"),
        with("time", 43200.5),
        with("time", 1e20),
        with("days", QJsonArray{0, 1.5}),
        with("days", QJsonArray{"ma"}),
        with("minutes", "5"),
        with("name", QJsonValue()),
        with("id", "{0A1B2C3D-0000-4000-8000-00000000000F}"),
        with("once", "gisteren"),
        "{\"not\": \"a list\"}",
        "[{\"id\": ",
        "\xff\xfe",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        // A copy left from the previous round would push this one to a numbered name.
        remove("events.json.unreadable");
        writeFile("events.json", bytes);
        EventScheduler scheduler;
        EXPECT_TRUE(scheduler.events().isEmpty());
        // Loading leaves the rejected bytes in place as well as copying them; the file changes
        // only at the first edit.
        EXPECT_EQ(readFile("events.json"), bytes);
        EXPECT_EQ(readFile("events.json.unreadable"), bytes);
    }
}

TEST_F(EventsFile, OriginalSurvivesTheFirstEdit) {
    QJsonObject broken = eventObject();
    broken.remove("inLive");
    const QByteArray original = compact({eventObject(), broken});
    writeFile("events.json", original);
    EventScheduler scheduler;
    scheduler.setEvents({ScheduledEvent()});
    EXPECT_EQ(readFile("events.json.unreadable"), original);
    // One event, the default one just set: the edit replaced the old content, whose first event
    // was readable.
    EXPECT_EQ(EventScheduler().events().size(), 1);
}

// Null counts as absent for this key, whereas a null name rejects the file.
TEST_F(EventsFile, OptionalOnceMayBeNull) {
    QJsonObject o = eventObject();
    o["once"] = QJsonValue();
    writeFile("events.json", compact({o}));
    EventScheduler scheduler;
    ASSERT_EQ(scheduler.events().size(), 1);
    EXPECT_FALSE(scheduler.events()[0].once);
}

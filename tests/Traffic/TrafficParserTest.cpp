/*
 * Feeds small hand-made documents to the parser and checks the items that come out, from single
 * numbers and times to whole situations. The helpers wrap records in a situation and a
 * publication, parse them against a small fixed table and a fixed current time, and return the
 * list. Points are given by their code in that table, and at() takes the primary point first and
 * the second point after it. A refused document gives no list at all, which differs from an empty
 * list.
 */
#include "Traffic/TrafficParser.h"

#include "Traffic/TrafficFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Item = TrafficInfo::Item;
using Kind = TrafficInfo::Item::Kind;

namespace {

// Records are kept or skipped by comparing their times with this moment, so it is fixed, and the
// times in the tests are chosen around it.
const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);

// A refused document fails the test here, and the empty list returned instead lets the caller's
// own checks run on without reading a missing value.
QList<Item> parse(const QByteArray& document) {
    TrafficParser parser(parserTable(), now);
    auto items = parser.parse(document);
    EXPECT_TRUE(items.has_value()) << document.toStdString();
    return items.value_or(QList<Item>());
}

// All records share one situation, which matters for the cause of a jam.
QList<Item> parseRecords(const QList<QByteArray>& records) {
    return parse(publication({situation(records)}));
}

// One jam on the A2 from Vianen (second point) to Everdingen (primary), with extra elements.
QByteArray jam(const QByteArray& body, const QByteArray& id = "j1") {
    return record("AbnormalTraffic", id, at(2, 1) + body);
}

// With an empty list value(0) gives a default item, so a wrong count is reported without a crash.
Item only(const QList<Item>& items) {
    EXPECT_EQ(items.size(), 1);
    return items.value(0);
}

} // namespace

// The 3600 metres become 3.6 km and the 720 seconds 12 minutes. The end is 12:00 at +01:00, which
// is 11:00 UTC and so still ahead of now; a passed end would drop the record.
TEST(TrafficParser, MakesAJamWithPlaceEndsProvincesAndNumbers) {
    const Item item =
        only(parseRecords({jam(element("queueLength", "3600") + element("delayTimeValue", "720") +
                               element("abnormalTrafficType", "stationaryTraffic") +
                               element("trafficTrendType", "trafficBuildingUp") +
                               element("overallStartTime", "2026-03-05T09:12:00Z") +
                               element("overallEndTime", "2026-03-05T12:00:00+01:00"))}));
    EXPECT_EQ(item.id, "j1");
    EXPECT_EQ(item.kind, Kind::jam);
    EXPECT_EQ(item.road, "A2");
    EXPECT_EQ(item.from, "Utrecht");
    EXPECT_EQ(item.to, "Amsterdam");
    EXPECT_EQ(item.between, "tussen Vianen en Everdingen");
    EXPECT_EQ(item.km, 3.6);
    EXPECT_EQ(item.delay, 12);
    EXPECT_EQ(item.level, "stationary");
    EXPECT_EQ(item.trend, "building");
    EXPECT_EQ(item.cause, "");
    EXPECT_EQ(item.provinces, QStringList({"Utrecht"}));
    EXPECT_EQ(item.since, QDateTime(QDate(2026, 3, 5), QTime(9, 12), Qt::UTC));
    EXPECT_FALSE(item.until) << "only closures carry their end";
}

// Every type value the feed uses for a jam's level, and every trend value.
TEST(TrafficParser, ReadsTheLevelAndTrendOfAJam) {
    const struct {
        const char* type; // nullptr: no element
        const char* level;
    } levels[] = {{"stationaryTraffic", "stationary"},
                  {"queuingTraffic", "queuing"},
                  {"slowTraffic", "slow"},
                  {"heavyTraffic", "slow"},
                  {nullptr, "slow"}};
    for (const auto& c : levels) {
        // A row with nullptr leaves the element out altogether, which is not the same as sending
        // it empty.
        const QByteArray body = c.type ? element("abnormalTrafficType", c.type) : QByteArray();
        EXPECT_EQ(only(parseRecords({jam(body)})).level, c.level) << (c.type ? c.type : "(none)");
    }
    const struct {
        const char* trend;
        const char* read;
    } trends[] = {{"trafficBuildingUp", "building"},
                  {"trafficEasing", "easing"},
                  {"trafficStable", ""},
                  {nullptr, ""}};
    for (const auto& c : trends) {
        const QByteArray body = c.trend ? element("trafficTrendType", c.trend) : QByteArray();
        EXPECT_EQ(only(parseRecords({jam(body)})).trend, c.read) << (c.trend ? c.trend : "(none)");
    }
}

// Lengths are rounded to a tenth of a kilometre: 950 m is 0.95 km and becomes 1.0, 949 m becomes
// 0.9. Text that is no finite number as a whole counts as 0, and the record is kept. Hexadecimal
// is read, so 0x3E8 is 1000 m.
TEST(TrafficParser, RoundsLengthsAndDelaysHalfAwayFromZero) {
    const struct {
        QByteArray metres;
        double km;
    } lengths[] = {{"950", 1.0}, {"949", 0.9}, {"50", 0.1},  {"49", 0.0},   {"0x3E8", 1.0}, {"inf", 0},
                   {"nan", 0},   {"1e400", 0}, {"12 km", 0}, {"+500", 0.5}, {"", 0}};
    for (const auto& length : lengths)
        EXPECT_EQ(only(parseRecords({jam(element("queueLength", length.metres))})).km, length.km)
            << length.metres.toStdString();

    // Delays go to whole minutes: 90 seconds is 1.5 and becomes 2, and -90 becomes -2. 1e30 is a
    // finite number, but its minutes do not fit in 64 bits, so it counts as 0 like the others.
    const struct {
        QByteArray seconds;
        qint64 minutes;
    } delays[] = {{"90", 2},  {"89", 1},   {"30", 1},  {"29", 0},    {"-90", -2}, {"0x78", 2},
                  {"inf", 0}, {"-inf", 0}, {"nan", 0}, {"1e400", 0}, {"1e30", 0}, {"5,5", 0}};
    for (const auto& delay : delays)
        EXPECT_EQ(only(parseRecords({jam(element("delayTimeValue", delay.seconds))})).delay, delay.minutes)
            << delay.seconds.toStdString();
}

TEST(TrafficParser, ReadsFeedTimes) {
    const QDateTime base(QDate(2026, 3, 5), QTime(9, 15, 30), Qt::UTC);
    const struct {
        QString text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-03-05T10:15:30.1234567+01:00", base.addMSecs(123)},
        {"2026-03-05T09:15:30.123Z", base.addMSecs(123)},
        {"2026-03-05T09:15:30.5Z", base.addMSecs(500)},
        {"2026-03-05T09:15:30Z", base},
        {"2026-03-05T07:15:30-02:00", base},
        {"2026-03-05T09:15:30.123", std::nullopt},
        {"2026-03-05T09:15:30", std::nullopt},
        {"2026-03-05 09:15:30Z", std::nullopt},
        {"2026-02-30T09:15:30Z", std::nullopt},
        {"2026-03-05T24:00:00Z", std::nullopt},
        {"2026-03-05T09:15:30+0100", std::nullopt},
        {"gisteren", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(TrafficParser::date(each.text), each.expected) << each.text.toStdString();
}

// Both limits are inclusive: a start up to 60 seconds ahead is accepted, and a record ending
// exactly now still counts.
TEST(TrafficParser, JudgesStartAndEndAgainstNow) {
    const auto starting = [](int seconds) {
        return element("overallStartTime", now.addSecs(seconds).toString(Qt::ISODate).toUtf8());
    };
    const auto ending = [](int seconds) {
        return element("overallEndTime", now.addSecs(seconds).toString(Qt::ISODate).toUtf8());
    };
    EXPECT_EQ(parseRecords({jam(starting(60))}).size(), 1) << "60 s ahead counts as started";
    EXPECT_EQ(parseRecords({jam(starting(61))}).size(), 0);
    EXPECT_EQ(parseRecords({jam(ending(0))}).size(), 1) << "ending now is still on";
    EXPECT_EQ(parseRecords({jam(ending(-1))}).size(), 0);
    const Item unreadable = only(parseRecords({jam(element("overallStartTime", "morgen"))}));
    EXPECT_FALSE(unreadable.since) << "an unreadable time neither skips nor dates the record";
}

// Seven records go in and four come out. A closure counts when the road or carriageway is closed,
// but not when the record names an exit slip road or closes lanes only. Roadworks are skipped. The
// places differ between the records that stay, so the removal of repeats plays no part.
TEST(TrafficParser, TellsKindsApart) {
    const QList<Item> items = parseRecords({
        record("Accident", "a", at(1) + element("queueLength", "2000") + element("delayTimeValue", "600")),
        record("RoadOrCarriagewayOrLaneManagement", "c1",
               at(5) + element("roadOrCarriagewayOrLaneManagementType", "roadClosed") +
                   element("overallEndTime", "2026-03-05T22:00:00Z")),
        record("RoadOrCarriagewayOrLaneManagement", "c2",
               at(6) + element("roadOrCarriagewayOrLaneManagementType", "carriagewayClosures") +
                   element("carriageway", "mainCarriageway")),
        record("RoadOrCarriagewayOrLaneManagement", "side",
               at(7) + element("roadOrCarriagewayOrLaneManagementType", "roadClosed") +
                   element("carriageway", "exitSlipRoad")),
        record("RoadOrCarriagewayOrLaneManagement", "lanes",
               at(7) + element("roadOrCarriagewayOrLaneManagementType", "laneClosures")),
        record("MaintenanceWorks", "werk", at(1)),
        record("AbnormalTraffic", "slow", at(11)),
    });
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].kind, Kind::accident);
    // The accident was sent with a queue of 2000 m and a delay of 600 s; both belong to jams and
    // are ignored.
    EXPECT_EQ(items[0].km, 0);
    EXPECT_EQ(items[0].delay, 0);
    EXPECT_EQ(items[0].level, "");
    EXPECT_EQ(items[0].trend, "");
    EXPECT_EQ(items[0].cause, "");
    EXPECT_EQ(items[1].kind, Kind::closure);
    EXPECT_EQ(items[1].until, QDateTime(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC));
    EXPECT_EQ(items[2].id, "c2");
    EXPECT_EQ(items[3].id, "slow");
    EXPECT_EQ(items[3].level, "slow") << "a jam without a type is slow";
    EXPECT_EQ(items[3].km, 0);
}

// The cause comes from the other records of the same situation, wherever they stand in it. An
// accident outranks a broken-down vehicle, even when it comes later.
TEST(TrafficParser, NamesTheCauseFromTheWholeSituation) {
    const QByteArray brokenDown =
        record("VehicleObstruction", "v", at(1) + element("vehicleObstructionType", "brokenDownVehicle"));
    const QByteArray accident = record("Accident", "a", at(3));
    const QList<Item> both = parseRecords({jam({}), brokenDown, accident});
    // The vehicle gives a cause but is no item itself, so the jam and the accident remain.
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[0].cause, "ongeval");
    EXPECT_EQ(only(parseRecords({brokenDown, jam({})})).cause, "pechgeval");
    EXPECT_EQ(only(parse(publication({situation({jam({})}), situation({brokenDown})}))).cause, "")
        << "another situation's vehicle is not this jam's cause";
}

// The second point is named first, as traffic comes from there: at(2, 1) runs from Vianen to
// Everdingen. One name, or one known point, gives "bij", and a link road on its own gives "op".
TEST(TrafficParser, WordsThePlaceByThePoints) {
    const auto between = [](const QByteArray& location) {
        return only(parseRecords({record("Accident", "a", location)})).between;
    };
    EXPECT_EQ(between(at(2, 1)), "tussen Vianen en Everdingen");
    EXPECT_EQ(between(at(1, 3)), "bij Vianen") << "two points of one name";
    EXPECT_EQ(between(at(2)), "bij Everdingen");
    EXPECT_EQ(between(at(2, 4242)), "bij Everdingen") << "a second code the table lacks";
    EXPECT_EQ(between(at(6)), "op verbindingsweg Coenplein");
    EXPECT_EQ(between(at(7, 6)), "tussen verbindingsweg Coenplein en Zaandam");
    EXPECT_EQ(between(at(4)), "bij de grens");
    EXPECT_EQ(between(at(4, 5)), "tussen Breda en de grens");

    const Item samePlace = only(parseRecords({record("Accident", "a", at(1, 3))}));
    EXPECT_EQ(samePlace.provinces, QStringList({"Noord-Holland", "Utrecht"})) << "both points, sorted";
    const Item noLine = only(parseRecords({record("Accident", "a", at(11))}));
    EXPECT_EQ(noLine.from, "");
    EXPECT_EQ(noLine.to, "");
}

// Each end is read from the line its point lies on. Point 2 is on Utrecht to Amsterdam and point 7
// on Amsterdam-Noord to Zaandam, so at(7, 2) runs from Utrecht to Zaandam. In the negative
// direction each line is turned by itself, which gives Amsterdam to Amsterdam-Noord and not the
// first answer reversed.
TEST(TrafficParser, TurnsTheEndsForTheNegativeDirection) {
    const Item forward = only(parseRecords({record("Accident", "a", at(7, 2))}));
    EXPECT_EQ(forward.from, "Utrecht") << "from the second point's line";
    EXPECT_EQ(forward.to, "Zaandam") << "to the primary point's line";
    const Item negative =
        only(parseRecords({record("Accident", "a", at(7, 2) + element("alertCDirectionCoded", "negative"))}));
    EXPECT_EQ(negative.from, "Amsterdam");
    EXPECT_EQ(negative.to, "Amsterdam-Noord");
    const Item single = only(parseRecords({record("Accident", "a", at(2, 4242))}));
    EXPECT_EQ(single.from, "Utrecht") << "without a second point both ends come from the primary";
}

// The position is a fallback for when no known code is given. A readable latitude and longitude
// are used first, then the posList. A record without a usable position near a point is dropped.
TEST(TrafficParser, FindsAPointByPositionWhenTheCodeIsUnknown) {
    // Gives the wording of the place, or nothing when the record was dropped, so both outcomes can
    // be checked in one line.
    const auto road = [](const QByteArray& body) -> std::optional<QString> {
        const QList<Item> items = parseRecords({record("Accident", "a", body)});
        if (items.isEmpty()) return std::nullopt;
        return items[0].between;
    };
    const QByteArray unknown = element("specificLocation", "4242");
    EXPECT_EQ(road(unknown + element("latitude", "52.4301") + element("longitude", "4.8301")), "bij Zaandam");
    // The posList holds two pairs, latitude first. The answer is the link road near 52.41 4.90 and
    // not Zaandam near 52.43 4.83, so the first pair decides.
    EXPECT_EQ(road(unknown + element("latitude", "52.4301") + element("posList", "52.41 4.90 52.43 4.83")),
              "op verbindingsweg Coenplein")
        << "a latitude without a longitude gives way to the posList";
    EXPECT_EQ(
        road(element("latitude", "noord") + element("latitude", "52.4301") + element("longitude", "4.8301")),
        "bij Zaandam")
        << "a latitude that is no number is passed over";
    EXPECT_EQ(
        road(element("latitude", "52.4301") + element("latitude", "52.41") + element("longitude", "4.8301")),
        "bij Zaandam")
        << "the first readable latitude wins";
    // A line break between the numbers is not accepted as a separator.
    EXPECT_FALSE(road(element("posList", "52.41\n4.90")));
    EXPECT_FALSE(road(element("latitude", "52.4301")));
    EXPECT_FALSE(road(element("latitude", "inf") + element("longitude", "4.83")));
    EXPECT_FALSE(road(element("latitude", "60") + element("longitude", "4.83")))
        << "too far from every point";
    EXPECT_FALSE(road({}));
}

// Points 8, 9 and 10 lie on other roads. Point 11 is the counterpart that must stay, so the empty
// lists are not due to the record itself.
TEST(TrafficParser, KeepsOnlyAAndNRoads) {
    EXPECT_TRUE(parseRecords({record("Accident", "a", at(8))}).isEmpty());
    EXPECT_TRUE(parseRecords({record("Accident", "a", at(9))}).isEmpty()) << "lower case";
    EXPECT_TRUE(parseRecords({record("Accident", "a", at(10))}).isEmpty());
    EXPECT_EQ(parseRecords({record("Accident", "a", at(11))}).size(), 1);
}

// The blank element is passed over, 2000 is taken, and the later 5000 no longer changes it.
TEST(TrafficParser, TakesTheFirstTextOfAWantedField) {
    const Item item = only(parseRecords({jam(element("queueLength", " ") + element("queueLength", "2000") +
                                             element("queueLength", "5000"))}));
    EXPECT_EQ(item.km, 2.0);
}

// Elements and the type attribute are matched without their prefix, and the prefix inside the
// value "d2:AbnormalTraffic" is dropped too. The second document has a plain type attribute with
// no prefix anywhere near it.
TEST(TrafficParser, RecognisesNamesWithAnyPrefix) {
    const QByteArray document =
        "<?xml version=\"1.0\"?><d2:d2LogicalModel xmlns:d2=\"http://datex2.eu/schema/2/2_0\" "
        "xmlns:x=\"http://www.w3.org/2001/XMLSchema-instance\"><d2:payloadPublication>"
        "<d2:situation><d2:situationRecord x:type=\"d2:AbnormalTraffic\" id=\"p\">"
        "<d2:specificLocation>2</d2:specificLocation><d2:queueLength>1000</d2:queueLength>"
        "</d2:situationRecord></d2:situation></d2:payloadPublication></d2:d2LogicalModel>";
    const Item item = only(parse(document));
    EXPECT_EQ(item.kind, Kind::jam);
    EXPECT_EQ(item.km, 1.0);
    const QByteArray plainType = publication(
        {situation({"<situationRecord type=\"Accident\" id=\"t\">" + at(2) + "</situationRecord>"})});
    EXPECT_EQ(only(parse(plainType)).kind, Kind::accident);
}

// A repeat has the same kind and the same points; its id, length and situation do not matter. So
// "again" falls away despite its 900 m, and "elsewhere" despite standing in another situation. The
// accident at the same place stays, as its kind differs.
TEST(TrafficParser, RemovesRepeatsOfOneKindAtOnePlace) {
    const QList<Item> items = parse(publication({
        situation({jam({}, "first"), jam(element("queueLength", "900"), "again")}),
        situation({jam({}, "elsewhere"), record("Accident", "accident", at(2, 1))}),
    }));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, "first");
    EXPECT_EQ(items[1].id, "accident");
}

// The jam stands beside an empty situation, directly under the root, and is ignored. The document
// is readable, so the result is an empty list and not a refusal.
TEST(TrafficParser, OnlyRecordsInsideASituationCount) {
    const QByteArray loose = "<root>" + jam({}) + situation({}) + "</root>";
    EXPECT_TRUE(parse(loose).isEmpty());
    EXPECT_TRUE(parse(publication({})).isEmpty()) << "no situation: an empty list";
}

// A document that breaks off is refused as a whole, even though its first record might already
// have been read. Half a list would look like traffic that has cleared.
TEST(TrafficParser, RefusesDocumentsThatAreNoXml) {
    for (const QByteArray& broken : {publication({situation({jam({})})}).chopped(20),
                                     QByteArray("no xml at all"), QByteArray(), QByteArray("<a><b></a>")}) {
        TrafficParser parser(parserTable(), now);
        EXPECT_FALSE(parser.parse(broken)) << broken.toStdString();
    }
}

// The entity points to a real file holding 5000, so a parser that followed it would report 5 km.
// Both refusing the document and reading it with a length of 0 are accepted.
TEST(TrafficParser, NeverLoadsAnExternalEntity) {
    const QString path = test::TestEnvironment::home() + "/length.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("5000");
    // Closing writes the text to disk before the parser runs; otherwise the file might still be
    // empty and prove nothing.
    file.close();
    const QByteArray body = publication({situation({jam(element("queueLength", "&outside;"))})});
    // A DOCTYPE has to come before the root element, so the body is cut at its root and given a
    // new start.
    const QByteArray document =
        "<?xml version=\"1.0\"?><!DOCTYPE d2LogicalModel [<!ENTITY outside SYSTEM \"file://" + path.toUtf8() +
        "\">]>" + body.mid(body.indexOf("<d2LogicalModel"));
    TrafficParser parser(parserTable(), now);
    const auto items = parser.parse(document);
    if (items) {
        ASSERT_EQ(items->size(), 1);
        EXPECT_EQ(items->at(0).km, 0) << "the file's text never reaches the record";
    }
}

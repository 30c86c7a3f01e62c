/*
 * Checks the parts of the traffic service that work on items alone: the names of the kinds, the
 * filter, the radio order, the JSON form and equality. No service, network or table is involved;
 * items are built by hand and passed to static functions or to their own methods. Results are
 * mostly compared by id or road, so one line shows both which items remain and in what order.
 */
#include "Traffic/TrafficInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using Item = TrafficInfo::Item;
using Kind = TrafficInfo::Item::Kind;

namespace {

// The id is the road followed directly by the length, so expected ids need careful reading: "A15"
// is the A1 with 5 km, "A24.9" the A2 with 4.9 km and "A60" the A6 with 0 km.
Item make(Kind kind, const QString& road, double km = 0, qint64 delay = 0, QStringList provinces = {}) {
    Item item;
    item.id = road + QString::number(km);
    item.kind = kind;
    item.road = road;
    item.km = km;
    item.delay = delay;
    item.provinces = std::move(provinces);
    return item;
}

QStringList ids(const QList<Item>& items) {
    QStringList out;
    for (const Item& item : items) out << item.id;
    return out;
}

// The sort must be stable: items that radioOrder puts level keep the order they came in, and the
// tests below rely on that.
QStringList roadsInRadioOrder(QList<Item> items) {
    std::stable_sort(items.begin(), items.end(), &TrafficInfo::radioOrder);
    QStringList roads;
    for (const Item& item : items) roads << item.road;
    return roads;
}

} // namespace

// The names are matched exactly, so another case or an empty text gives no kind. They also appear
// as "type" in the item's JSON.
TEST(TrafficItems, KindsHaveTheirStoredNames) {
    EXPECT_EQ(Item::toString(Kind::jam), "jam");
    EXPECT_EQ(Item::toString(Kind::accident), "accident");
    EXPECT_EQ(Item::toString(Kind::closure), "closure");
    for (const Kind kind : {Kind::jam, Kind::accident, Kind::closure})
        EXPECT_EQ(Item::kindFromString(Item::toString(kind)), kind);
    EXPECT_FALSE(Item::kindFromString("Jam"));
    EXPECT_FALSE(Item::kindFromString(""));
}

TEST(TrafficItems, FilterTestsProvinceLengthAndDelay) {
    const QList<Item> items{
        make(Kind::jam, "A1", 5.0, 0, {"Utrecht"}),
        make(Kind::jam, "A2", 4.9, 30, {"Utrecht"}),
        make(Kind::jam, "A3", 8.0, 10, {"Gelderland"}),
        make(Kind::jam, "A4", 8.0, 11, {}),
        make(Kind::accident, "A5", 0, 0, {"utrecht"}),
        make(Kind::closure, "A6", 0, 0, {"Utrecht", "Zeeland"}),
    };
    // An empty province and two zeros switch all tests off. Even the A1 without delay passes,
    // although 0 is not more than 0.
    EXPECT_EQ(TrafficInfo::filter(items, "", 0, 0).size(), 6);
    EXPECT_EQ(ids(TrafficInfo::filter(items, "Utrecht", 0, 0)), QStringList({"A15", "A24.9", "A60"}))
        << "exact names only; an empty list of provinces never matches";
    EXPECT_EQ(ids(TrafficInfo::filter(items, "", 5, 0)), QStringList({"A15", "A38", "A48", "A50", "A60"}))
        << "5.0 passes, 4.9 does not; accidents and closures always do";
    EXPECT_EQ(ids(TrafficInfo::filter(items, "", 0, 10)), QStringList({"A24.9", "A48", "A50", "A60"}))
        << "10 minutes is not more than 10";
    // Each of the others fails on one point or more: the A1 has no delay, the A2 is too short, the
    // A3 and A4 are not in Utrecht, and the A5 spells it in lower case. The closure is judged by
    // its province alone.
    EXPECT_EQ(ids(TrafficInfo::filter(items, "Utrecht", 5, 10)), QStringList({"A60"}));
}

// The order is decided in steps: first the group (A, then N, then the rest), then the number, then
// the length. The number is compared as a number, so A9 comes before A10.
TEST(TrafficItems, RadioOrderGroupsANAndTheRestByNumber) {
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "A1"), make(Kind::jam, "A10"), make(Kind::jam, "A2"),
                                 make(Kind::jam, "N3"), make(Kind::jam, "A9")}),
              QStringList({"A1", "A2", "A9", "A10", "N3"}));
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "s100"), make(Kind::jam, ""), make(Kind::jam, "N1"),
                                 make(Kind::jam, "A99"), make(Kind::jam, "a1")}),
              QStringList({"A99", "N1", "", "a1", "s100"}))
        << "lower case and empty roads go last; among them the number counts";
    // A road without digits counts as 0 and so comes before A1.
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "A1"), make(Kind::jam, "A")}), QStringList({"A", "A1"}));
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "A12a"), make(Kind::jam, "A4")}),
              QStringList({"A4", "A12a"}))
        << "letters after the number are ignored";
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "A3"), make(Kind::jam, "A²")}), QStringList({"A²", "A3"}))
        << "a numeral that is no ASCII digit counts as 0";
    EXPECT_EQ(roadsInRadioOrder({make(Kind::jam, "A3"), make(Kind::jam, "A99999999999999999999")}),
              QStringList({"A99999999999999999999", "A3"}))
        << "a number beyond 64 bits counts as 0";

    QList<Item> sameRoad{make(Kind::jam, "A4", 2.0), make(Kind::jam, "A4", 6.5), make(Kind::accident, "A4"),
                         make(Kind::accident, "A4")};
    // make() would give both accidents the id "A40", so they get their own to show which came
    // first.
    sameRoad[2].id = "first accident";
    sameRoad[3].id = "second accident";
    std::stable_sort(sameRoad.begin(), sameRoad.end(), &TrafficInfo::radioOrder);
    // On one road the longest jam leads: 6.5 km, then 2.0. The accidents have 0 km and are equal,
    // so they keep their order.
    EXPECT_EQ(ids(sameRoad), QStringList({"A46.5", "A42", "first accident", "second accident"}));

    // A length that is not a number must not come before another length, nor the other way round.
    // The sort needs an order that never contradicts itself.
    const Item unknown = make(Kind::jam, "A4", std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(TrafficInfo::radioOrder(unknown, make(Kind::jam, "A4", 1)));
    EXPECT_FALSE(TrafficInfo::radioOrder(make(Kind::jam, "A4", 1), unknown));
}

TEST(TrafficItems, TheItemDocumentCarriesWhatTheKindHas) {
    Item jam = make(Kind::jam, "A2", 0, 0, {"Utrecht"});
    jam.from = "Utrecht";
    jam.to = "Amsterdam";
    jam.between = "bij Vianen";
    jam.level = "slow";
    jam.since = QDateTime::fromMSecsSinceEpoch(1767225600123, Qt::UTC);
    // The keys are in alphabetical order because QJsonObject keeps them sorted. A jam sends its
    // length even when it is 0, while a delay of 0 and an empty trend or cause are left out.
    EXPECT_EQ(
        QJsonDocument(jam.json()).toJson(QJsonDocument::Compact),
        R"({"between":"bij Vianen","from":"Utrecht","id":"A20","km":0,"level":"slow","provinces":["Utrecht"],)"
        R"("road":"A2","since":1767225600123,"to":"Amsterdam","type":"jam"})");

    jam.trend = "easing";
    jam.cause = "pechgeval";
    jam.delay = 7;
    jam.km = 2.5;
    const QJsonObject full = jam.json();
    EXPECT_EQ(full.value("trend"), "easing");
    EXPECT_EQ(full.value("cause"), "pechgeval");
    EXPECT_EQ(full.value("delay"), 7);
    EXPECT_EQ(full.value("km"), 2.5);

    // Length, level and delay belong to jams. The level is set here on purpose, to show that the
    // kind decides and not whether the field has a value.
    Item accident = make(Kind::accident, "A12");
    accident.level = "slow"; // never sent for other kinds
    const QJsonObject accidentDocument = accident.json();
    EXPECT_EQ(accidentDocument.value("type"), "accident");
    EXPECT_FALSE(accidentDocument.contains("km"));
    EXPECT_FALSE(accidentDocument.contains("level"));
    EXPECT_FALSE(accidentDocument.contains("delay"));
    EXPECT_FALSE(accidentDocument.contains("since"));

    Item closure = make(Kind::closure, "A16");
    closure.until = QDateTime::fromMSecsSinceEpoch(1767229200000, Qt::UTC);
    // Times are sent as milliseconds since 1970, which do not fit in 32 bits, hence toInteger().
    EXPECT_EQ(closure.json().value("until").toInteger(), 1767229200000);
    EXPECT_EQ(closure.json().value("type"), "closure");
}

TEST(TrafficItems, ItemsAreEqualOnlyWhenEveryFieldIs) {
    Item base = make(Kind::jam, "A2", 3.0, 5, {"Utrecht"});
    base.since = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    EXPECT_EQ(base, base);
    // Each function changes a single field of a copy, so a comparison that forgets a field fails
    // on its row. A new field of Item needs a row here as well.
    const std::function<void(Item&)> changes[] = {
        [](Item& i) { i.id = "x"; },
        [](Item& i) { i.kind = Kind::accident; },
        [](Item& i) { i.road = "A3"; },
        [](Item& i) { i.from = "x"; },
        [](Item& i) { i.to = "x"; },
        [](Item& i) { i.between = "x"; },
        [](Item& i) { i.km = 3.1; },
        [](Item& i) { i.level = "x"; },
        [](Item& i) { i.trend = "x"; },
        [](Item& i) { i.cause = "x"; },
        [](Item& i) { i.delay = 6; },
        [](Item& i) { i.provinces << "Zeeland"; },
        [](Item& i) { i.since.reset(); },
        [](Item& i) { i.until = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); },
    };
    // The base has a since and no until, so the last two rows also compare an empty time with a
    // set one.
    for (const auto& change : changes) {
        Item other = base;
        change(other);
        EXPECT_FALSE(other == base);
    }
}

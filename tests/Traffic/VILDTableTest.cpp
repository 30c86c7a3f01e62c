/*
 * Checks how a location table is read from JSON and how its nearest-point lookup decides. Small
 * inline tables go through fromJson, and the expectations then look at the points, lines and
 * provinces that came out, or at the point code that nearest returns. Malformed input is tried at
 * three depths: a single element, a whole member and the document itself. The last test loads the
 * table that comes with the program and checks that its codes, line references and province
 * indexes agree with each other.
 */
#include "Traffic/VILDTable.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;

namespace {

// A rejected document is recorded as a failure together with its text, but the test runs on with
// an empty table, so the expectations after it fail too instead of reading an empty optional.
VILDTable table(const char* json) {
    auto loaded = VILDTable::fromJson(json);
    EXPECT_TRUE(loaded.has_value()) << json;
    return loaded.value_or(VILDTable{});
}

// One point at (52, 5) with a road, for the distance rules.
VILDTable onePoint() { return table(R"({"points": {"7": ["A2", "Vianen", "Afrit", 1, 0, 52.0, 5.0]}})"); }

} // namespace

TEST(VILDTable, ReadsEachMemberByPositionAndTypeDefaults) {
    // Of the eight keys under points, "1", "+3", "6" and "7" survive. Point "2" lacks its seventh
    // element, while the surplus eighth element of point "1" does no harm.
    const VILDTable loaded = table(R"({
        "version": "2025.2",
        "provinces": ["Utrecht", "Zeeland"],
        "points": {
            "1": ["A2", "Vianen", "Afrit", 10, 1, 52.0, 5.1, "extra"],
            "2": ["A2", "Kort", "Afrit", 10, 1, 52.0],
            "+3": ["N201", "Plus", "Afrit", 3.9, -1.9, 51.0, 4.0],
            "4 ": ["A1", "Blank", "", 0, 0, 1, 1],
            "x5": ["A1", "Letter", "", 0, 0, 1, 1],
            "6": [7, null, false, "10", "1", "52", true],
            "7": ["A4", "Ver", "", 1e30, -1e30, 1, 1],
            "99999999999999999999": ["A1", "Te groot", "", 0, 0, 1, 1]
        },
        "lines": {
            "10": ["A2", "Utrecht", "Amsterdam"],
            "11": ["A2", "Kort"],
            "-12": [0, 5, "Eind"]
        }
    })");
    EXPECT_EQ(loaded.version, "2025.2");
    EXPECT_EQ(loaded.provinces, QStringList({"Utrecht", "Zeeland"}));
    ASSERT_EQ(loaded.points.size(), 4)
        << "six elements, a blank, a letter and more than 64 bits are not codes";

    const VILDTable::Point first = loaded.points.value(1);
    EXPECT_EQ(first.road, "A2");
    EXPECT_EQ(first.name, "Vianen");
    EXPECT_EQ(first.kind, "Afrit");
    EXPECT_EQ(first.line, 10);
    EXPECT_EQ(first.province, 1);
    EXPECT_EQ(first.lat, 52.0);
    EXPECT_EQ(first.lon, 5.1);

    ASSERT_TRUE(loaded.points.contains(3)) << "a leading plus sign";
    EXPECT_EQ(loaded.points.value(3).line, 3) << "cut toward zero";
    EXPECT_EQ(loaded.points.value(3).province, -1);

    // No element of this point has the expected type, and the point is still kept. The string "10"
    // is not converted to a number. An unreadable province becomes -1 rather than 0, because 0 is
    // a real index into the province names.
    const VILDTable::Point wrongTypes = loaded.points.value(6);
    EXPECT_EQ(wrongTypes.road, "");
    EXPECT_EQ(wrongTypes.name, "");
    EXPECT_EQ(wrongTypes.kind, "");
    EXPECT_EQ(wrongTypes.line, 0);
    EXPECT_EQ(wrongTypes.province, -1);
    EXPECT_EQ(wrongTypes.lat, 0);
    EXPECT_EQ(wrongTypes.lon, 0);

    EXPECT_EQ(loaded.points.value(7).line, 0) << "beyond 64 bits is no number";
    EXPECT_EQ(loaded.points.value(7).province, -1);

    // Line "11" has two elements instead of three and is dropped. The first element is not kept,
    // so the 0 in "-12" does not matter, and the number 5 in place of a name reads as an empty
    // string.
    ASSERT_EQ(loaded.lines.size(), 2);
    EXPECT_EQ(loaded.lines.value(10), qMakePair(QString("Utrecht"), QString("Amsterdam")));
    EXPECT_EQ(loaded.lines.value(-12), qMakePair(QString(), QString("Eind")));
}

TEST(VILDTable, ToleratesMalformedMembersOneByOne) {
    const VILDTable oneString = table(R"({
        "points": {"1": ["A2", "Vianen", "", 1, 0, 52, 5], "2": "A2"},
        "lines": {"1": ["A2", "Utrecht", "Amsterdam"]},
        "provinces": ["Utrecht", 3]
    })");
    // A value of the wrong type costs the whole member, the good point "1" included, whereas an
    // array that is merely too short costs only its own entry. The lines in the same document are
    // unaffected.
    EXPECT_TRUE(oneString.points.isEmpty()) << "one value that is no array leaves no points";
    EXPECT_EQ(oneString.lines.size(), 1);
    EXPECT_TRUE(oneString.provinces.isEmpty()) << "a number among the province names";

    const VILDTable wrongTypes = table(R"({"points": [], "lines": 3, "provinces": "Utrecht", "version": 2})");
    EXPECT_TRUE(wrongTypes.points.isEmpty());
    EXPECT_TRUE(wrongTypes.lines.isEmpty());
    EXPECT_TRUE(wrongTypes.provinces.isEmpty());
    EXPECT_EQ(wrongTypes.version, "");

    // Wrong members still give a table, but a top level that is no object, a text cut short, an
    // empty text or an absent file gives no table at all.
    EXPECT_FALSE(VILDTable::fromJson("[1, 2]")) << "the top level is an array";
    EXPECT_FALSE(VILDTable::fromJson("{\"points\": "));
    EXPECT_FALSE(VILDTable::fromJson(""));
    EXPECT_FALSE(VILDTable::load(test::TestEnvironment::home() + "/missing/vild.json"));
}

TEST(VILDTable, NearestTakesOnlyPointsStrictlyInsideTheBound) {
    const VILDTable single = onePoint();
    // The distance is a sum of squares in degrees with a bound of 0.0001. A latitude difference of
    // 0.0099 gives 0.00009801 and is inside; 0.0101 gives 0.00010201 and is outside.
    EXPECT_EQ(single.nearest(52.0, 5.0), 7) << "exactly on the point";
    EXPECT_EQ(single.nearest(52.0099, 5.0), 7);
    EXPECT_FALSE(single.nearest(52.0101, 5.0));
    // The longitude difference is scaled before squaring: 0.016 × 0.61 is 0.00976, just under
    // 0.01, while 0.0165 × 0.61 is 0.010065, just over it.
    EXPECT_EQ(single.nearest(52.0, 5.016), 7) << "longitude differences count 0.61";
    EXPECT_FALSE(single.nearest(52.0, 5.0165));
    // Comparisons with NaN are false and an infinite latitude gives an infinite distance, so
    // neither query may find a point.
    EXPECT_FALSE(single.nearest(std::numeric_limits<double>::quiet_NaN(), 5.0));
    EXPECT_FALSE(single.nearest(std::numeric_limits<double>::infinity(), 5.0));

    // A point at latitude 0.01 and a query at 0: d is 0.01 × 0.01, exactly the bound in binary.
    const VILDTable edge = table(R"({"points": {"1": ["A1", "Rand", "", 0, 0, 0.01, 3.0]}})");
    // Guards the premise of the next expectation: if the product were rounded differently, the
    // query would no longer test equality with the bound.
    ASSERT_EQ(0.01 * 0.01, 0.0001);
    EXPECT_FALSE(edge.nearest(0, 3.0)) << "d equal to the bound is not taken";
    EXPECT_EQ(edge.nearest(0.000001, 3.0), 1);

    const VILDTable skipped = table(R"({"points": {
        "1": ["", "Zonder weg", "", 0, 0, 52.0, 5.0],
        "2": ["A2", "Evenaar", "", 0, 0, 0, 5.0]
    }})");
    // Both queries lie exactly on a point, so only the empty road and the latitude of 0 can be
    // what keeps these points out.
    EXPECT_FALSE(skipped.nearest(52.0, 5.0));
    EXPECT_FALSE(skipped.nearest(0, 5.0));
    EXPECT_TRUE(skipped.points.contains(1)) << "still found by code";
    EXPECT_TRUE(skipped.points.contains(2));

    EXPECT_FALSE(VILDTable{}.nearest(52.0, 5.0));
}

TEST(VILDTable, TheShippedTableIsComplete) {
    const auto shipped = VILDTable::load();
    ASSERT_TRUE(shipped) << VILDTable::resourcePath().toStdString();
    EXPECT_EQ(shipped->provinces, QStringList({"Groningen", "Friesland", "Drenthe", "Overijssel", "Flevoland",
                                               "Gelderland", "Utrecht", "Noord-Holland", "Zuid-Holland",
                                               "Zeeland", "Noord-Brabant", "Limburg"}));
    // The loop holds each index between 0 and the number of names, which is 12, so a set of 12
    // distinct values means that no province is left out.
    QSet<qint64> provincesUsed;
    for (auto point = shipped->points.cbegin(); point != shipped->points.cend(); ++point) {
        // National location codes are 16-bit numbers: ours never land on a real place.
        EXPECT_GT(point.key(), 65535);
        if (point->line != 0) {
            EXPECT_TRUE(shipped->lines.contains(point->line)) << point.key();
            EXPECT_GT(point->line, 65535);
        }
        EXPECT_GE(point->province, 0);
        EXPECT_LT(point->province, shipped->provinces.size());
        provincesUsed.insert(point->province);
    }
    EXPECT_EQ(provincesUsed.size(), 12) << "a point in every province";
}

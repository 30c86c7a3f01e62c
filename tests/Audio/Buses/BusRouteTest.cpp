/*
 * Checks how routes and PFL targets are written to and read from JSON, next to a short check of
 * the bus names. Reading a single route is strict and gives nothing for an ill-formed object,
 * while reading a settings map drops the bad entries and keeps the others.
 */
#include "Audio/Buses/BusRoute.h"

#include "Core/AppLanguage.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vorn;

namespace {
// Text that is not valid JSON gives an empty object here, not an error, so a slip in a literal
// shows up only in the comparison.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

TEST(BusID, RawValuesAreExactAndNamesFollowTheLanguage) {
    EXPECT_FALSE(busIDFromString("PlayerA").has_value());
    EXPECT_EQ(busIDFromString("playerA"), BusID::playerA);
    ASSERT_EQ(allBusIDs().size(), 8);
    EXPECT_EQ(toString(allBusIDs().last()), "preview");
    EXPECT_EQ(displayName(BusID::preview), "PFL / preview (editor)");
    EXPECT_EQ(label(PFLTarget::pflOutput), "PFL-uitgang");
    AppLanguage::shared().set("en");
    EXPECT_EQ(label(PFLTarget::pflOutput), "PFL output");
    EXPECT_EQ(toString(PFLTarget::pflOutput), "pflOutput");
    AppLanguage::shared().set("nl");
}

TEST(BusRoute, StoredForm) {
    // A route without a device leaves the key out; it is not written as null.
    EXPECT_EQ(BusRoute{}.toJson(), parse(R"({"firstChannel":0})"));
    const auto route = BusRoute::fromJson(parse(R"({"firstChannel":2})"));
    ASSERT_TRUE(route.has_value());
    EXPECT_FALSE(route->deviceUID.has_value());
    EXPECT_EQ(route->firstChannel, 2);
    // One fault each: no channel, a channel as text, a device UID as a number and a channel that
    // is not whole.
    for (const char* bad : {R"({"deviceUID":"X"})", R"({"deviceUID":"X","firstChannel":"2"})",
                            R"({"deviceUID":3,"firstChannel":2})", R"({"firstChannel":2.5})"})
        EXPECT_FALSE(BusRoute::fromJson(parse(bad)).has_value()) << bad;
    EXPECT_EQ((BusRoute{QString("X"), 2}), (BusRoute{QString("X"), 2}));
    EXPECT_NE((BusRoute{QString("X"), 2}), (BusRoute{std::nullopt, 2}));
    EXPECT_EQ((BusRoute{std::nullopt, 0}), (BusRoute{}));
    EXPECT_NE((BusRoute{QString(""), 0}), (BusRoute{}));
}

TEST(BusRoute, SettingsMapsKeepTheReadableMembers) {
    const auto routes = BusRoute::routesFromJson(parse(
        R"({"playerA":{"deviceUID":"system","firstChannel":2},"playerB":{"deviceUID":"x"},"nope":{"firstChannel":0},"cart1":{"firstChannel":4}})"));
    // playerB lacks its channel and "nope" is no bus, so two of the four entries remain.
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[BusID::playerA], (BusRoute{QString("system"), 2}));
    EXPECT_EQ(routes[BusID::cart1], (BusRoute{std::nullopt, 4}));
    EXPECT_EQ(BusRoute::routesFromJson(BusRoute::routesToJson(routes)), routes);

    const auto targets = BusRoute::pflTargetsFromJson(
        parse(R"({"playerA":"playerOutput","playerB":"elders","x":"pflOutput"})"));
    // An unknown target gives its bus no entry at all, rather than a default one.
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[BusID::playerA], PFLTarget::playerOutput);
}

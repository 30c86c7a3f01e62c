/*
 * Checks how a jingle pad's settings go to JSON and come back, which stored forms are accepted,
 * and which names and labels the modes have. Reading gives an optional, so a rejected form shows
 * as no value and not as a pad with defaults. The tests share no state and can run in any order.
 */
#include "Playout/Jingles/JingleSlotConfig.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Text that does not parse gives an empty object here, so a typo in a test row looks like an
// unreadable pad and not like a parse error.
std::optional<JingleSlotConfig> read(const char* json) {
    return JingleSlotConfig::fromJson(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(JingleSlotConfig, RoundTripsAndLeavesAnEmptyPadsURLOut) {
    // The space and the é make the path prove the encoding: é is two bytes in UTF-8, hence %C3%A9
    // in the stored URL.
    JingleSlotConfig pad{QUrl::fromLocalFile(QStringLiteral("/jingles/sweeper één.wav")), QStringLiteral("Sweeper"), 5,
                         JingleMode::restart};
    EXPECT_EQ(JingleSlotConfig::fromJson(pad.toJson()), pad);
    EXPECT_EQ(pad.toJson().value(QStringLiteral("url")).toString(),
              QStringLiteral("file:///jingles/sweeper%20%C3%A9%C3%A9n.wav"));

    const JingleSlotConfig empty;
    EXPECT_FALSE(empty.toJson().contains(QStringLiteral("url")));
    EXPECT_EQ(JingleSlotConfig::fromJson(empty.toJson()), empty);
}

TEST(JingleSlotConfig, ReadsTheStoredForms) {
    struct Case {
        const char* json;
        bool readable;
        JingleMode mode;
    };
    // A missing key or a wrong type rejects the whole pad, but an unknown mode such as "shuffle"
    // falls back to toggle. 3.0 counts as a whole number; 1.5 does not, and 1e12 does not fit a
    // 32-bit int.
    const Case cases[] = {
        {R"({"title":"","colorIndex":0,"mode":"loop"})", true, JingleMode::loop},
        {R"({"title":"","colorIndex":-1,"mode":"fade","url":null})", true, JingleMode::fade},
        {R"({"title":"","colorIndex":3,"mode":"shuffle"})", true, JingleMode::toggle},
        {R"({"title":"","colorIndex":3.0,"mode":"toggle","extra":1})", true, JingleMode::toggle},
        {R"({"colorIndex":0,"mode":"loop"})", false, {}},
        {R"({"title":"","mode":"loop"})", false, {}},
        {R"({"title":"","colorIndex":0})", false, {}},
        {R"({"title":"","colorIndex":1.5,"mode":"loop"})", false, {}},
        {R"({"title":"","colorIndex":1e12,"mode":"loop"})", false, {}},
        {R"({"title":"","colorIndex":"1","mode":"loop"})", false, {}},
        {R"({"title":"","colorIndex":0,"mode":"loop","url":3})", false, {}},
    };
    for (const Case& c : cases) {
        const auto config = read(c.json);
        EXPECT_EQ(config.has_value(), c.readable) << c.json;
        // The mode in the rejected rows is a filler, so it is compared only when a pad was
        // expected and read.
        if (config && c.readable) {
            EXPECT_EQ(config->mode, c.mode) << c.json;
        }
    }
}

TEST(JingleSlotConfig, ModesKeepTheirStoredNamesAndLabels) {
    QStringList names;
    for (const JingleMode mode : allJingleModes()) names << toString(mode);
    // The order counts too, since the whole list is compared.
    EXPECT_EQ(names, (QStringList{"toggle", "fade", "restart", "loop"}));
    EXPECT_EQ(label(JingleMode::toggle), QStringLiteral("Start/stop"));
    EXPECT_EQ(label(JingleMode::fade), QStringLiteral("Start/fade"));
}

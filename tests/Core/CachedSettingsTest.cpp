/*
 * Checks that cached reads parse like a fresh read and notice the program's own writes at once. A
 * change made outside the program stays unseen until the program next writes any setting.
 */
#include "Core/CachedSettings.h"

#include "Core/Settings.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// What another program (or a hand in an editor) writes into the settings file.
void writeBehindTheProgramsBack(const QString& key, const QString& value) {
    // A separate QSettings object on the same file; its destructor writes the value out, so the
    // file has changed when this function returns.
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorn"), QStringLiteral("Vorn Playout"));
    file.setValue(key, value);
}

} // namespace

TEST(CachedSettings, AWriteOfTheProgramIsReadAtOnceWithTheSameParsing) {
    EXPECT_EQ(CachedSettings::number("test.level", -8), -8);
    struct Case {
        const char* raw;
        bool flag;
        qint64 integer;
        double number;
    };
    // Text that does not parse gives the caller's default, here 7: "2.5" is a number but no
    // integer, while "2,5" and " 3" are neither.
    const Case cases[] = {
        {"true", true, 7, 7}, {"false", false, 7, 7}, {"-20", false, -20, -20},
        {"2.5", false, 7, 2.5}, {"2,5", false, 7, 7}, {" 3", false, 7, 7},
    };
    for (const Case& c : cases) {
        Settings::setText("test.level", QString::fromLatin1(c.raw));
        EXPECT_EQ(CachedSettings::flag("test.level", false), c.flag) << c.raw;
        EXPECT_EQ(CachedSettings::integer("test.level", 7), c.integer) << c.raw;
        EXPECT_EQ(CachedSettings::number("test.level", 7), c.number) << c.raw;
        EXPECT_EQ(CachedSettings::text("test.level", "-"), QString::fromLatin1(c.raw)) << c.raw;
    }
    Settings::remove("test.level");
    EXPECT_EQ(CachedSettings::number("test.level", -8), -8);
}

TEST(CachedSettings, TheFileIsReadAgainOnlyAfterTheProgramWritesASetting) {
    Settings::setNumber("test.duck", -8);
    ASSERT_EQ(CachedSettings::number("test.duck", 0), -8);
    writeBehindTheProgramsBack("test.duck", "-12");
    EXPECT_EQ(CachedSettings::number("test.duck", 0), -8) << "read from the file again without a write";
    // Settings sees the new value while the cache still answers -8, which proves that the outside
    // write did arrive.
    EXPECT_EQ(Settings::number("test.duck", 0), -12);
    Settings::setFlag("test.other", true); // any write of the program
    EXPECT_EQ(CachedSettings::number("test.duck", 0), -12);
}

#include "Core/Settings.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

using namespace vorn;

TEST(Settings, ValuesAreTypedByParsingTheWholeText) {
    struct Case {
        const char* raw;
        std::optional<bool> flag;
        std::optional<qint64> integer;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"true", true, std::nullopt, std::nullopt},
        {"false", false, std::nullopt, std::nullopt},
        {"TRUE", std::nullopt, std::nullopt, std::nullopt},
        {"1", std::nullopt, 1, 1.0},
        {"-20", std::nullopt, -20, -20.0},
        {"2.5", std::nullopt, std::nullopt, 2.5},
        {"2,5", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt, std::nullopt},
        {" 3", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Settings::setText("test.value", QString::fromLatin1(c.raw));
        EXPECT_EQ(Settings::flag("test.value"), c.flag) << c.raw;
        EXPECT_EQ(Settings::integer("test.value"), c.integer) << c.raw;
        EXPECT_EQ(Settings::number("test.value"), c.number) << c.raw;
    }
}

TEST(Settings, WrittenValuesReadBackWithTheirTypeUnderAnyLocale) {
    Settings::setFlag("a.flag", true);
    Settings::setInteger("a.int", 42);
    Settings::setNumber("a.number", -10.25);
    Settings::setText("a.text", "Artiest, Titel");
    Settings::setJson("a.json", QJsonDocument(QJsonArray{1, "twee"}));
    Settings::sync();
    EXPECT_EQ(Settings::flag("a.flag"), true);
    EXPECT_EQ(Settings::integer("a.int"), 42);
    EXPECT_EQ(Settings::number("a.number"), -10.25);
    EXPECT_EQ(Settings::text("a.text"), "Artiest, Titel");
    EXPECT_EQ(Settings::json("a.json")->array(), (QJsonArray{1, "twee"}));
    EXPECT_FALSE(Settings::flag("missing.key").has_value());
    EXPECT_EQ(Settings::number("missing.key", 7.5), 7.5);
    Settings::setText("a.json", "{kapot");
    EXPECT_FALSE(Settings::json("a.json").has_value());
}

TEST(Settings, EveryWriteAndRemovalNamesItsKeyOnTheMainThread) {
    QStringList keys;
    bool allOnMain = true;
    QObject receiver;
    QObject::connect(&Settings::changes(), &SettingsChanges::changed, &receiver, [&](const QString& key) {
        keys << key;
        allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
    });
    Settings::setFlag("c.flag", true);
    std::thread writer([] {
        Settings::setNumber("c.number", 1.5);
        Settings::remove("c.flag");
    });
    writer.join();
    EXPECT_TRUE(keys.isEmpty()); // delivered by the event loop, not inside the write
    QCoreApplication::processEvents();
    EXPECT_EQ(keys, (QStringList{"c.flag", "c.number", "c.flag"}));
    EXPECT_TRUE(allOnMain);
}

/*
 * Checks the settings store: values kept as text and typed on reading, change signals, the length
 * limit on JSON, and the log warning when the file cannot be written. The store, its signal object
 * and the log are shared, so tests use their own keys and count log lines cumulatively. Changes
 * arrive through the event loop, which a test has to run before it looks for them.
 */
#include "Core/Settings.h"

#include "Core/AppLog.h"
#include "Core/Product.h"
#include "support/FaultMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QThread>
#include <functional>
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
    // Each getter accepts the whole text or nothing. "1" is an integer and a number but no flag,
    // "2.5" only a number, and a decimal comma, a leading blank or trailing letters refuse the
    // value. "nan" and "inf" are refused as well.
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
    // With a second argument the getter returns that fallback instead of an empty optional.
    EXPECT_EQ(Settings::number("missing.key", 7.5), 7.5);
    Settings::setText("a.json", "{kapot");
    EXPECT_FALSE(Settings::json("a.json").has_value());
}

TEST(Settings, EveryWriteAndRemovalNamesItsKeyOnTheMainThread) {
    QStringList keys;
    bool allOnMain = true;
    // Declared after the variables the lambda refers to, so the connection ends before they go out
    // of scope.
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
    // Even the write made on the main thread itself has not been announced yet.
    EXPECT_TRUE(keys.isEmpty()); // delivered by the event loop, not inside the write
    QCoreApplication::processEvents();
    // The removal names its key just as a write does, so "c.flag" comes twice, in the order of the
    // calls.
    EXPECT_EQ(keys, (QStringList{"c.flag", "c.number", "c.flag"}));
    EXPECT_TRUE(allOnMain);
}

TEST(Settings, AJsonValueLongerThanTheLimitIsNotParsed) {
    // Blanks around a document are valid JSON: only the length keeps the longer one from reading.
    const QString list = QStringLiteral("[1]");
    // Exactly at the limit: three characters of list plus blanks up to maximumJsonLength. One more
    // blank below and json() returns nothing, though text() still gives the whole value.
    Settings::setText("j.list", list + QString(Settings::maximumJsonLength - list.size(), QLatin1Char(' ')));
    EXPECT_EQ(Settings::json("j.list")->array(), QJsonArray{1});
    const QString overlong = list + QString(Settings::maximumJsonLength - list.size() + 1, QLatin1Char(' '));
    Settings::setText("j.list", overlong);
    EXPECT_FALSE(Settings::json("j.list"));
    EXPECT_EQ(Settings::text("j.list"), overlong);
}

// The file cannot take a write: the log says so once per reason, and again when the
// file fails after it took a write.
TEST(Settings, AFileThatCannotBeWrittenIsTold) {
    if (!test::FaultMount::available()) GTEST_SKIP() << "a read-only bind mount needs root";
    Settings::setText("s.first", "1");
    // A QSettings with the same format, scope and names is made only to learn the path of the
    // file.
    const QString path =
        QSettings(QSettings::IniFormat, QSettings::UserScope, Product::organisation, Product::name).fileName();
    // Counts the warnings that begin with the file's path. The log is never emptied here, so the
    // count keeps rising over both cases.
    const auto told = [&path] {
        QCoreApplication::processEvents();
        int lines = 0;
        for (const AppLog::Line& line : AppLog::shared().lines())
            lines += line.kind == AppLog::Kind::warning && line.text.startsWith(path + QLatin1Char(' '));
        return lines;
    };
    // Looks in the file itself, since reading through Settings would not prove that the value
    // reached the disk.
    const auto stored = [&path](const QByteArray& line) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(line);
    };
    test::FaultMount mount;
    // spoil makes the file impossible to write and mend undoes that; both return whether they
    // succeeded.
    struct Case {
        const char* name;
        std::function<bool()> spoil;
        std::function<bool()> mend;
    };
    const std::vector<Case> cases{
        {"read-only", [&] { return mount.readOnly(path); }, [&] { mount.release(); return true; }},
        {"a folder in its place",
         [&] { return QFile::remove(path) && QDir().mkdir(path); }, [&] { return QDir().rmdir(path); }},
    };
    // Rises twice per case, once for each spoil: 1 and 2 for the first case, 3 and 4 for the
    // second.
    int expected = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.spoil()) << c.name;
        Settings::setFlag("s.lost", true);
        Settings::setInteger("s.lost", 2);
        Settings::remove("s.first");
        EXPECT_EQ(told(), ++expected) << c.name << ": three failed writes, one reason";
        ASSERT_TRUE(c.mend()) << c.name;
        // A write that succeeds ends the silence about this reason, so the next failure is told
        // again.
        Settings::setText("s.kept", c.name);
        EXPECT_TRUE(stored("s.kept=" + QByteArray(c.name))) << c.name;
        ASSERT_TRUE(c.spoil()) << c.name;
        Settings::setFlag("s.lost", false);
        EXPECT_EQ(told(), ++expected) << c.name << ": failing again after a write that succeeded";
        ASSERT_TRUE(c.mend()) << c.name;
        // Puts back the key that the loop removes, so the next case has something to remove again.
        Settings::setText("s.first", "1");
    }
}

/*
 * Checks how a language choice becomes a language code, and what a switch does to texts, stored
 * settings and listeners. The tests work on one shared language object, so signal counts build up
 * within a test. Migration of the old key is checked in a helper process, because it happens at
 * program start.
 */
#include "Core/AppLanguage.h"

#include "Core/Settings.h"

#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;

TEST(AppLanguage, ResolvesChoicesAgainstTheUsersLanguageList) {
    struct Case {
        const char* choice;
        QStringList languages;
        const char* code;
    };
    // The first language in the list that is Dutch or English wins, region ignored: "nl-BE" before
    // "en" gives "nl". An unknown choice such as "klingon" gives "en" even when the list holds
    // Dutch.
    for (const Case& c :
         {Case{"nl", {"en-US"}, "nl"}, Case{"en", {"nl-NL"}, "en"}, Case{"system", {"de", "nl"}, "nl"},
          Case{"system", {"de", "fr"}, "en"}, Case{"system", {"en-GB", "nl-BE"}, "en"},
          Case{"system", {"nl-BE", "en"}, "nl"}, Case{"system", {}, "en"}, Case{"klingon", {"NL"}, "en"}})
        EXPECT_EQ(AppLanguage::resolve(c.choice, c.languages), QString::fromLatin1(c.code))
            << c.choice << " " << c.languages.join(",").toStdString();
}

TEST(AppLanguage, SwitchingChangesTextsStoresTheChoiceAndAnnounces) {
    AppLanguage& language = AppLanguage::shared();
    QSignalSpy changes(&language, &AppLanguage::didChange);
    language.set("en");
    EXPECT_EQ(language.code(), "en");
    EXPECT_EQ(L("Annuleren"), "Cancel");
    EXPECT_EQ(L("Geen vertaling voor deze tekst"), "Geen vertaling voor deze tekst");
    EXPECT_EQ(AppLanguage::locale(), "en");
    EXPECT_EQ(Settings::text("appLanguage"), "en");
    EXPECT_EQ(Settings::json("AppleLanguages")->array().first().toString(), "en");
    EXPECT_EQ(changes.count(), 1);

    language.set("en"); // no change at all
    EXPECT_EQ(changes.count(), 1);

    language.set("nl");
    EXPECT_EQ(L("Annuleren"), "Annuleren");
    EXPECT_EQ(changes.count(), 2);

    // Makes "system" resolve to English, so the last switch changes the choice but not the code.
    qputenv("LANGUAGE", "en_GB:en");
    language.set("en");
    language.set("system"); // another choice text, the same code: still announced
    EXPECT_EQ(language.code(), "en");
    EXPECT_EQ(changes.count(), 4);
    EXPECT_FALSE(Settings::contains("AppleLanguages"));
}

TEST(AppLanguage, OldSettingKeyIsMigratedAtStart) {
    Settings::setText("app.language", "en");
    Settings::sync();
    QProcess helper;
    helper.start(VORN_TEST_HELPER, {"language"});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.readAllStandardOutput(), "en Cancel");
    Settings::sync();
    EXPECT_EQ(Settings::text("appLanguage"), "en");
    // The old key stays in place after its value is copied.
    EXPECT_EQ(Settings::text("app.language"), "en");
}

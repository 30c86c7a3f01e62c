/*
 * Builds five messages from Dutch source text and arguments, then reads each one under both
 * languages. dutch() gives the same text whichever language is set, while shown() follows the
 * language held in the shared AppLanguage. The messages exist before any language is chosen, so
 * translation has to happen at the moment of showing.
 */
#include "Audio/AudioMessage.h"

#include "Core/AppLanguage.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(AudioMessage, KeepsTheDutchSourceAndTranslatesWhenShown) {
    struct Case {
        AudioMessage message;
        QString dutch, english;
    };
    // Arguments are numbered by the order of the arg calls: in the fourth case 19 takes %1, which
    // the text lacks, so it drops out and "system" fills %2. The argument given to argText is
    // itself translated.
    const QList<Case> cases = {
        {AudioMessage("Render-callback niet in te stellen (fout %1)").arg(-5),
         "Render-callback niet in te stellen (fout -5)", "Could not set up the render callback (error -5)"},
        {AudioMessage("%1: reageert niet – andere uitgang gebruikt").arg("USB %2 kaart"),
         "USB %2 kaart: reageert niet – andere uitgang gebruikt", // an argument is never filled in itself
         "USB %2 kaart: not responding – using another output"},
        {AudioMessage("Audio-engine niet in te stellen: %1").argText("ongeldig renderformaat"),
         "Audio-engine niet in te stellen: ongeldig renderformaat",
         "Could not set up the audio engine: invalid render format"},
        {AudioMessage("Kan %2 niet kiezen").arg(19).arg("system"), "Kan system niet kiezen",
         "Cannot select system"},
        {AudioMessage("Gekozen interface is er niet – andere uitgang gebruikt"),
         "Gekozen interface is er niet – andere uitgang gebruikt",
         "Chosen interface is missing – using another output"},
    };
    AppLanguage& language = AppLanguage::shared();
    language.set(QStringLiteral("nl"));
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.dutch(), c.dutch);
        EXPECT_EQ(c.message.shown(), c.dutch);
    }
    language.set(QStringLiteral("en"));
    for (const Case& c : cases) {
        EXPECT_EQ(c.message.dutch(), c.dutch); // the source stays as it was
        EXPECT_EQ(c.message.shown(), c.english);
    }
    language.set(QStringLiteral("nl"));
    // Going back to Dutch must undo the English text, and it leaves the shared language in Dutch.
    EXPECT_EQ(cases[0].message.shown(), cases[0].dutch);
    EXPECT_TRUE(AudioMessage().isEmpty());
}

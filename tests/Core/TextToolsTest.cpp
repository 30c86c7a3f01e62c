#include "Core/TextTools.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(TextTools, KeyFoldsCaseAccentsAndSeparators) {
    EXPECT_EQ(TextTools::key("The Beatles"), TextTools::key("the   beatles!"));
    EXPECT_EQ(TextTools::key("The Beatles"), "the beatles");
    EXPECT_EQ(TextTools::key(QString::fromUtf8("Beyonc\u00e9")), "beyonce");
    EXPECT_EQ(TextTools::key("AC/DC"), "ac dc");
    EXPECT_EQ(TextTools::key("don't"), "don t");
    EXPECT_EQ(TextTools::key("?!-- ..."), "");
    EXPECT_EQ(TextTools::key(QString::fromUtf8("Sigur R\u00f3s \u2013 \u00c1g\u00e6tis")),
              QString::fromUtf8("sigur ros ag\u00e6tis"));
}

// Letters, digits and marks beyond the basic plane are two UTF-16 units each and count
// as one character: a title of such letters has a key of its own.
TEST(TextTools, KeyWorksPerCodePointBeyondTheBasicPlane) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"\U0001D400\U0001D401 x", "\U0001D400\U0001D401 x"}, // mathematical bold letters
        {"\U0001D402\U0001D403", "\U0001D402\U0001D403"},
        {"\U00020000\u4E00", "\U00020000\u4E00"},         // CJK extension B beside the basic plane
        {"track\U0001F3B5two", "track two"},              // a symbol separates
        {"\U0001D7CE\U0001D7CF", "\U0001D7CE\U0001D7CF"}, // digits
        {"a\U0001D167b", "ab"},                           // a combining mark is folded away
        {"\xF0\x9F", ""},                                 // a broken half stays no letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextTools::key(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
    EXPECT_NE(TextTools::key(QString::fromUtf8("\U0001D400\U0001D401")),
              TextTools::key(QString::fromUtf8("\U0001D402\U0001D403")));
    EXPECT_EQ(TextTools::fold(QString::fromUtf8("\U00010400")), QString::fromUtf8("\U00010428")); // Deseret
}

// Plain ASCII takes a short way; every character of it must fold and split exactly as
// the full way does (seen through a text that also holds one accented letter).
TEST(TextTools, PlainASCIIFoldsAndSplitsLikeEveryOtherText) {
    for (char16_t c = 0; c < 0x80; ++c) {
        const QString text = QStringLiteral("Ab") + QChar(c) + QStringLiteral("Cd");
        const QString accented = text + QStringLiteral(" \u00c9");
        EXPECT_EQ(TextTools::fold(text) + QStringLiteral(" e"), TextTools::fold(accented)) << int(c);
        const QString slowKey = TextTools::key(accented);
        EXPECT_EQ(TextTools::key(text) + QStringLiteral(" e"), slowKey) << int(c);
    }
}

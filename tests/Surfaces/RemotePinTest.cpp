/*
 * Checks that a PIN matches only as whole text: a prefix, a longer text, a trailing blank or
 * another letter case fails.
 */
#include "Surfaces/RemotePin.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(RemotePin, MatchesOnlyTheExactText) {
    EXPECT_TRUE(RemotePin::matches("1234", "1234"));
    EXPECT_FALSE(RemotePin::matches("1234 ", "1234"));
    EXPECT_FALSE(RemotePin::matches("123", "1234"));
    EXPECT_FALSE(RemotePin::matches("12345", "1234"));
    EXPECT_FALSE(RemotePin::matches("", "1234"));
    EXPECT_FALSE(RemotePin::matches("1235", "1234"));
    EXPECT_FALSE(RemotePin::matches("abc", "ABC"));
    // Text outside ASCII has to match itself too, so both sides are built from UTF-8.
    EXPECT_TRUE(RemotePin::matches(QString::fromUtf8("p\u00edn"), QString::fromUtf8("p\u00edn")));
    // A text and the same text with a NUL appended differ.
    EXPECT_FALSE(RemotePin::matches(QString("12") + QChar(0), "12"));
}

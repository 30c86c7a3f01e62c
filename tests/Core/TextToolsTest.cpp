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

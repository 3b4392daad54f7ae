#include <gtest/gtest.h>

#include "KestrovaEngine/platform/UnicodeText.h"

using namespace kestrova;

TEST(UnicodeText, TrimSetIsSpaceSeparatorsControlsAndLineSeparators) {
    EXPECT_EQ(unicode::trim(" \t\n\r\v\f\u0085\u00A0\u2028\u2029\u3000 a b \u2003"), "a b");
    EXPECT_EQ(unicode::trim("\u200Bx\u200B"), "\u200Bx\u200B") << "zero-width space is not Zs";
    EXPECT_TRUE(unicode::isBlank(" \u00A0\n"));
    EXPECT_FALSE(unicode::isBlank(" . "));
    EXPECT_EQ(unicode::trim(""), "");
}

TEST(UnicodeText, GraphemeClusters) {
    EXPECT_EQ(unicode::graphemeCount(""), 0u);
    EXPECT_EQ(unicode::graphemeCount("abc"), 3u);
    EXPECT_EQ(unicode::graphemeCount("a\r\nb"), 3u);
    EXPECT_EQ(unicode::graphemeCount("e\u0301"), 1u);
    EXPECT_EQ(unicode::graphemeCount("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1u);
    EXPECT_EQ(unicode::graphemeCount("\U0001F1E9\U0001F1EA"), 1u);
}

TEST(UnicodeText, Utf16RoundTripAndLowercase) {
    std::string text = "Grüße \U0001F600";
    EXPECT_EQ(unicode::toUtf16(text).size(), 8u);
    EXPECT_EQ(unicode::toUtf8(unicode::toUtf16(text)), text);
    EXPECT_EQ(unicode::lowercased("ÄPFEL Google Gemini"), "äpfel google gemini");
}

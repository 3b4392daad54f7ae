/*
 * Pins down how regex matches and text helpers count and classify characters. Match ranges are a
 * start and a length in UTF-16 units, while graphemePrefix counts characters as a reader sees
 * them, so the two must not be mixed.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/platform/Regex.h"
#include "KestrovaEngine/platform/UnicodeText.h"

using namespace kestrova;
using unicode::Utf16Range;

TEST(Regex, RangesCountUtf16UnitsAndAbsentGroupsStayAbsent) {
    Regex r(u"(a)|(b+)");
    // "😀" takes two UTF-16 code units.
    auto matches = r.allMatches(u"😀bb a");
    // The emoji fills units 0 and 1, "bb" 2 and 3, the space 4 and "a" 5, hence the ranges {2, 2}
    // and {5, 1}.
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].range, (Utf16Range{2, 2}));
    EXPECT_EQ(matches[0].group(1), std::nullopt);
    EXPECT_EQ(matches[0].group(2), (Utf16Range{2, 2}));
    EXPECT_EQ(matches[1].range, (Utf16Range{5, 1}));
    // The pattern has just two groups; asking for a number beyond them gives no value rather than
    // an error.
    EXPECT_EQ(matches[1].group(7), std::nullopt);
}

TEST(Regex, EscapedLiteralsMatchOnlyThemselves) {
    for (std::u16string literal :
         {u"(a)", u"$100", u"1.5", u"a+b*c?", u"[x]{2}", u"\\E\\Q", u"^|"}) {
        Regex r(Regex::escapedPattern(literal));
        auto m = r.firstMatch(u"zz" + literal + u"zz");
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->range, (Utf16Range{2, literal.size()}));
        EXPECT_FALSE(Regex(u"^" + Regex::escapedPattern(literal) + u"$").firstMatch(u"zzz"));
    }
    // For a malformed pattern compile returns no value, whereas the constructor throws.
    EXPECT_EQ(Regex::compile(u"(unclosed"), std::nullopt);
    EXPECT_THROW(Regex(u"[z-a]"), RegexError);
    EXPECT_TRUE(Regex(u"résumé", Regex::caseInsensitive).firstMatch(u"RÉSUMÉ"));
    // Ignoring case does not ignore accents.
    EXPECT_FALSE(Regex(u"résumé", Regex::caseInsensitive).firstMatch(u"resume"));
}

TEST(UnicodeText, OffsetsPrefixesAndWords) {
    // One unit for "a", two for the emoji and one for "é".
    EXPECT_EQ(unicode::utf16Length("a😀é"), 4u);
    EXPECT_EQ(unicode::utf16Length(""), 0u);
    // A combining sequence and a CR LF pair each count as one character.
    EXPECT_EQ(unicode::graphemePrefix("e\u0301x\r\ny", 3), "e\u0301x\r\n");
    EXPECT_EQ(unicode::graphemePrefix("abc", 10), "abc");
    EXPECT_EQ(unicode::graphemePrefix("abc", 0), "");
    // The no-break space and the line separator U+2028 split words too, and runs of separators
    // yield no empty words.
    EXPECT_EQ(unicode::words("  one\ttwo\u00A0\u2028three  "),
              (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(unicode::words(" \n ").empty());
    // A combining mark counts as alphanumeric, so a word with a decomposed accent is not split at
    // it.
    EXPECT_TRUE(unicode::isAlphanumeric(U'\u0301'));
    EXPECT_TRUE(unicode::isAlphanumeric(U'\u0663'));
    EXPECT_FALSE(unicode::isAlphanumeric(U'-'));
    // The fraction ½ is a number without being a decimal digit.
    EXPECT_TRUE(unicode::isNumber(U'\u00BD'));
    EXPECT_FALSE(unicode::isLetter(U'_'));
    std::string out;
    unicode::appendCodePoint(out, U'😀');
    EXPECT_EQ(out, "😀");
}

/*
 * Checks how CitationRangeFinder locates a cited passage in a document's text, and which search
 * strings it offers for a PDF. findBestRange looks for the snippet, then for its sentences, then
 * for the anchor's heading or sheet name, and gives no range when these fail. A hit is widened to
 * its paragraph unless that is very long. found() cuts the range out of the text, so tests can
 * compare words instead of offsets.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/CitationRangeFinder.h"

using namespace kestrova;
using unicode::Utf16Range;

namespace {

std::optional<std::string> found(const std::string& text, std::optional<SemanticAnchor> anchor,
                                 std::optional<std::string> snippet) {
    auto range = CitationRangeFinder::findBestRange(text, anchor, snippet);
    if (!range) {
        return std::nullopt;
    }
    // The range counts UTF-16 units, so the text is converted before it is cut. Byte offsets would
    // drift after a character such as U+2029, which takes three bytes in UTF-8 but one unit here.
    std::u16string u = unicode::toUtf16(text);
    return unicode::toUtf8(u.substr(range->location, range->length));
}

} // namespace

TEST(CitationRangeFinder, FindsThePassageAcrossCaseAndWhiteSpaceAndWidensToItsParagraph) {
    // A single line break already ends a paragraph here, so "The tenant" and the line after it are
    // two. The snippets use one space where the text has a line break or two spaces.
    const std::string text = "Preamble.\n\nThe tenant\nshall  pay rent monthly.\nNext paragraph.";
    // The match spans two lines, so both paragraphs are returned, with their separators.
    EXPECT_EQ(found(text, std::nullopt, "The Tenant shall pay rent"),
              "The tenant\nshall  pay rent monthly.\n");
    EXPECT_EQ(found(text, std::nullopt, "shall pay RENT"), "shall  pay rent monthly.\n");
    EXPECT_EQ(found("a\r\nThe tenant shall pay\r\nb", std::nullopt, "tenant shall pay"),
              "The tenant shall pay\r\n");
    // U+2029 separates paragraphs just as a line break does, and is returned with the paragraph it
    // ends.
    EXPECT_EQ(found("x\u2029one two three\u2029y", std::nullopt, "one two three"),
              "one two three\u2029");
}

TEST(CitationRangeFinder, LongParagraphsGive400UnitsFromTheHit) {
    std::string paragraph(1000, 'x');
    // Fifteen characters are replaced by eighteen, which makes the paragraph 1003 long. The phrase
    // starts after its leading space, at 301, and the range begins there rather than at the
    // paragraph's start.
    paragraph.replace(300, 15, " alpha beta gamma ");
    auto range = CitationRangeFinder::findBestRange(paragraph, std::nullopt, "alpha beta gamma");
    EXPECT_EQ(range, (Utf16Range{301, 400}));

    // 899 + 19 + 82 characters make 1000, with the phrase at 900. Only 100 units are left after
    // that point, so the range ends with the text instead of running to 400.
    std::string nearEnd = std::string(899, 'y') + " delta epsilon zeta" + std::string(82, 'y');
    ASSERT_EQ(nearEnd.size(), 1000u);
    range = CitationRangeFinder::findBestRange(nearEnd, std::nullopt, "delta epsilon zeta");
    EXPECT_EQ(range, (Utf16Range{900, 100}));
}

TEST(CitationRangeFinder, FallsBackToSentencesThenAnchorLabels) {
    const std::string text = "Intro line.\nThe deposit is refundable within thirty days.\n"
                             "TERMINATION\nEither party may end it.\nRevenue Q1";
    struct Case {
        std::string name;
        std::optional<SemanticAnchor> anchor;
        std::optional<std::string> snippet;
        std::optional<std::string> expected;
    };
    // "Either party" does occur in the text, so the heading result shows that a two-word snippet
    // is passed over. "Either party may" occurs too, but is not accepted as a sentence, although a
    // whole snippet of three words is searched in the tests above. Labels match across letter
    // case, outer spaces and doubled spaces.
    std::vector<Case> cases = {
        {"a later intact sentence is found when the opening words were changed", std::nullopt,
         "Garbled opening words here. The deposit is refundable within thirty days.",
         "The deposit is refundable within thirty days.\n"},
        {"a two-word snippet is not searched; the heading is",
         SemanticAnchor::heading("Termination"), "Either party", "TERMINATION\n"},
        {"no snippet: the heading title in any letter case",
         SemanticAnchor::heading(" termination "), std::nullopt, "TERMINATION\n"},
        {"sheet name", SemanticAnchor::sheetRow("Revenue  Q1", "2-9"), "zz", "Revenue Q1"},
        {"a page anchor has no label", SemanticAnchor::page(3), "Either party", std::nullopt},
        {"short sentences are skipped", std::nullopt, "Either party may. End it now.",
         std::nullopt},
        {"diacritics are not folded", std::nullopt, "Thé deposit is", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(found(text, c.anchor, c.snippet), c.expected) << c.name;
    }
    EXPECT_EQ(found("", SemanticAnchor::heading("x"), "any words at all"), std::nullopt);
}

TEST(CitationRangeFinder, RegexCharactersInWordsAreLiteral) {
    const std::string text = "Pay (a) $100 at 1.5 percent.\nOther 1x5 text.";
    EXPECT_EQ(found(text, std::nullopt, "(a) $100 at 1.5"), "Pay (a) $100 at 1.5 percent.\n");
    // All three words occur in the text, but in another order, which is no match.
    EXPECT_EQ(found(text, std::nullopt, "text 1.5 at"), std::nullopt);
    // An unescaped dot would match the x in "1x5".
    EXPECT_EQ(found("Other 1x5 text here", std::nullopt, "Other 1.5 text"), std::nullopt);
}

TEST(CitationRangeFinder, PdfSearchCandidates) {
    // Two characters after trimming are too few to search for.
    EXPECT_TRUE(CitationRangeFinder::pdfSearchCandidates(" ab ").empty());

    std::string thirty;
    for (int i = 1; i <= 30; ++i) {
        thirty += (i > 1 ? " w" : "w") + std::to_string(i);
    }
    auto candidates = CitationRangeFinder::pdfSearchCandidates(thirty);
    // Guards the indexing below. The 30 words are not offered whole, unlike the shorter text
    // further down; the first candidate is their opening twelve.
    ASSERT_GE(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], "w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12");
    EXPECT_EQ(candidates[1], "w1 w2 w3 w4 w5 w6 w7 w8");
    EXPECT_EQ(candidates[2], "w1 w2 w3 w4 w5");
    EXPECT_EQ(candidates.size(), 3u); // the line's own pieces repeat these

    // White space is joined to single spaces before the 13 words are cut to 12, 8 and 5. Of the
    // pieces, only "Late fees apply after five days" has more than five words, so it alone adds a
    // shortened opening.
    EXPECT_EQ(CitationRangeFinder::pdfSearchCandidates(
                  "The rent is due.  Late fees apply after five days. Seriously\nok\nAddendum"),
              (std::vector<std::string>{
                  // whole, then its first 12, 8 and 5 words
                  "The rent is due. Late fees apply after five days. Seriously ok Addendum",
                  "The rent is due. Late fees apply after five days. Seriously ok",
                  "The rent is due. Late fees apply after", "The rent is due. Late",
                  // the pieces of the lines cut at ". ", and their openings; "ok" is too short
                  "The rent is due", "Late fees apply after five days",
                  "Late fees apply after five", "Seriously", "Addendum"}));
}

/*
 * Exercises CitationParser in three roles: finding bracketed source numbers, turning them into
 * links, and splitting Markdown into prose and fenced code. The helpers build anchors that can be
 * told apart by number, the expected link text, and a short form of the parsed citations. The two
 * ways of reading brackets differ: parseCitations also reports those inside code and links, while
 * injectCitationLinks leaves these untouched. markdownBlocks splits and links, whereas
 * splitMarkdownBlocks takes no anchors and only splits.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "KestrovaEngine/retrieval/CitationParser.h"

using namespace kestrova;
using unicode::Utf16Range;

namespace {

// The id, title and page all derive from the number, so a result reveals which anchor it came
// from.
std::vector<CitedAnchor> anchors(std::initializer_list<int> numbers) {
    std::vector<CitedAnchor> result;
    for (int n : numbers) {
        result.emplace_back(n, "doc" + std::to_string(n), "Title " + std::to_string(n),
                            SemanticAnchor::page(n), "snippet");
    }
    return result;
}

std::string link(int n) {
    return "[\\[" + std::to_string(n) + "\\]](kestrova://cite/" + std::to_string(n) + ")";
}

// Keeps just the number and range of a citation; the defaulted equality lets whole vectors be
// compared.
struct Cited {
    std::int64_t number;
    Utf16Range range;
    bool operator==(const Cited&) const = default;
};

std::vector<Cited> cited(std::string_view text, std::initializer_list<int> available) {
    std::vector<Cited> out;
    for (const ParsedCitation& c : CitationParser::parseCitations(text, anchors(available))) {
        out.push_back({c.sourceIndex, c.rangeInText});
    }
    return out;
}

} // namespace

TEST(CitationParser, ParsesBracketFormsWithRangesInUtf16Units) {
    struct Case {
        std::string text;
        std::vector<Cited> expected;
    };
    // Ranges are {location, length}. A single citation covers its brackets, so "See [1]" gives {4,
    // 3}, but in a list only the digits count: "Both [1, 3]." gives {6, 1} and {9, 1}. With
    // anchors 1 to 3 available, the 4 in "[1, 4]" is skipped without losing the 1.
    std::vector<Case> cases = {
        {"See [1] and [source 2].", {{1, {4, 3}}, {2, {12, 10}}}},
        {"See [SOURCE 2]", {{2, {4, 10}}}},
        {"Both [1, 3].", {{1, {6, 1}}, {3, {9, 1}}}},
        {"Mixed [1, source 3]", {{1, {7, 1}}, {3, {17, 1}}}},
        {"[ 2 ]", {{2, {0, 5}}}},
        {"[01]", {{1, {0, 4}}}},
        {"Only [4] and [1, 4]", {{1, {14, 1}}}},
        {"[2a] [-2] [] [2;3]", {}},
        // Arabic-Indic digits match \d but are not read as numbers.
        {"[\u0661]", {}},
        // Code spans, code blocks and links are parsed like any other text.
        {"`[1]` [see [2]](notes.md) ![3](img.png)", {{1, {1, 3}}, {2, {11, 3}}, {3, {27, 3}}}},
        // A character outside the BMP before the bracket takes two UTF-16 units.
        {"😀é [2]", {{2, {4, 3}}}},
        {"Twice [1] [1]", {{1, {6, 3}}, {1, {10, 3}}}},
        {"[99999999999999999999]", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cited(c.text, {1, 2, 3}), c.expected) << c.text;
    }
    // Without anchors even a well-formed citation yields nothing.
    EXPECT_TRUE(CitationParser::parseCitations("[1]", {}).empty());
}

TEST(CitationParser, FirstAnchorOfARepeatedNumberWins) {
    std::vector<CitedAnchor> list = {
        CitedAnchor(2, "a", "First", SemanticAnchor::heading("Scope"), ""),
        CitedAnchor(2, "b", "Second", SemanticAnchor::page(9), ""),
    };
    auto parsed = CitationParser::parseCitations("[2]", list);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].documentTitle, "First");
    EXPECT_EQ(parsed[0].anchor, SemanticAnchor::heading("Scope"));
    // Building the set needs a hash and an equality for ParsedCitation, so this stops compiling if
    // either is removed.
    std::unordered_set<ParsedCitation> set(parsed.begin(), parsed.end());
    EXPECT_EQ(set.size(), 1u);
}

TEST(CitationParser, LinksOnlyAvailableNumbersOutsideCodeAndLinks) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A number without an anchor keeps plain brackets even when its neighbour is linked: "[1, 7]"
    // becomes the link for 1 followed by ", [7]". The link is built from the number's value, so
    // "[01]" gives the same link as "[1]".
    std::vector<Case> cases = {
        {"See [1] and [source 2].", "See " + link(1) + " and " + link(2) + "."},
        {"[1, 7]", link(1) + ", [7]"},
        {"[01]", link(1)},
        {"[4] stays", "[4] stays"},
        {"[1, 4]", link(1) + ", [4]"},
        {"`[1]` and ``a ` [1]``", "`[1]` and ``a ` [1]``"},
        {"[see [1]](notes.md)", "[see [1]](notes.md)"},
        {"![1](img.png)", "![1](img.png)"},
        {"[1](note)", "[1](note)"},
        {"end [2]", "end " + link(2)},
        {"😀 [3]", "😀 " + link(3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CitationParser::injectCitationLinks(c.text, anchors({1, 2, 3})), c.expected)
            << c.text;
    }
    EXPECT_EQ(CitationParser::injectCitationLinks("[1]", {}), "[1]");
}

TEST(CitationParser, SplitsAtFencesAndLinksOnlyProse) {
    auto blocks =
        CitationParser::markdownBlocks("Intro\n\n```text\nx = [1]\n```\n\nEnd [1]", anchors({1}));
    // The [1] inside the fence stays as written while the one in the prose is linked. The empty
    // lines beside the fence belong to neither block.
    std::vector<MarkdownBlock> expected = {
        MarkdownBlock::prose("Intro"),
        MarkdownBlock::codeBlock("text", "x = [1]"),
        MarkdownBlock::prose("End " + link(1)),
    };
    EXPECT_EQ(blocks, expected);
}

TEST(CitationParser, FenceRules) {
    using B = MarkdownBlock;
    struct Case {
        std::string name;
        std::string text;
        std::vector<B> expected;
    };
    // A missing info string is nullopt, and a fence with no lines still yields a block with empty
    // code. Empty lines between prose and a fence are dropped, while those at the very start or
    // end of the text stay, so "\n\na" keeps its two breaks. A carriage return is removed only
    // before a line feed, which is why the final "c\r" keeps its own.
    std::vector<Case> cases = {
        {"tilde not closed by backticks",
         "~~~\na\n```\nb\n~~~",
         {B::codeBlock(std::nullopt, "a\n```\nb")}},
        {"shorter or trailed fence does not close; four backticks do",
         "```\na\n``\n``` x\n````\nafter",
         {B::codeBlock(std::nullopt, "a\n``\n``` x"), B::prose("after")}},
        {"closing fence may carry trailing spaces",
         "```\na\n```   \nb",
         {B::codeBlock(std::nullopt, "a"), B::prose("b")}},
        {"unclosed fence runs to the end",
         "p\n```py\nx\ny",
         {B::prose("p"), B::codeBlock("py", "x\ny")}},
        {"backtick in a backtick info string is prose", "``` a`b\nx", {B::prose("``` a`b\nx")}},
        {"tilde fence keeps such an info string", "~~~ a`b\nx\n~~~", {B::codeBlock("a`b", "x")}},
        {"four spaces are prose, three a fence",
         "    ```\nx\n   ```\ny\n```",
         {B::prose("    ```\nx"), B::codeBlock(std::nullopt, "y")}},
        {"CRLF splits like LF",
         "a\r\n```\r\nb\r\n```\r\nc\r",
         {B::prose("a"), B::codeBlock(std::nullopt, "b"), B::prose("c\r")}},
        {"outer prose keeps its outer empty lines",
         "\n\na\n\n```\n```\n\n\nb\n\n",
         {B::prose("\n\na"), B::codeBlock(std::nullopt, ""), B::prose("b\n\n")}},
        {"spaces-only lines are text",
         "a\n \n```\n```\n \nb",
         {B::prose("a\n "), B::codeBlock(std::nullopt, ""), B::prose(" \nb")}},
        {"tab before a fence is not skipped", "\t```\nx", {B::prose("\t```\nx")}},
        {"empty text", "", {}},
        {"only line breaks", "\n\n", {B::prose("\n\n")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CitationParser::splitMarkdownBlocks(c.text), c.expected) << c.name;
    }
}

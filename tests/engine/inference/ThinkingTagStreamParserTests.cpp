/*
 * Checks a parser that splits a model's text stream into thinking and answer chunks at the think
 * tags. Fragments go in through feed, which gives back what is already certain and keeps a tail
 * that could still begin a tag. finish must come after the last fragment to give out that tail.
 * The parser remembers between calls whether it is inside a thinking block, so a fresh one is used
 * for each text.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/inference/ThinkingTagStreamParser.h"
#include "tests/support/StreamCollector.h"

using kestrova::InferenceStreamChunk;
using kestrova::ThinkingTagStreamParser;
using kestrova::test::describe;

namespace {

std::vector<std::string> run(const std::vector<std::string>& fragments) {
    ThinkingTagStreamParser parser;
    std::vector<InferenceStreamChunk> all;
    for (const auto& fragment : fragments) {
        auto chunks = parser.feed(fragment);
        all.insert(all.end(), chunks.begin(), chunks.end());
    }
    auto rest = parser.finish();
    all.insert(all.end(), rest.begin(), rest.end());
    return describe(all);
}

// Joins neighbouring chunks of one kind, so that texts cut differently compare equal.
std::vector<std::string> merged(const std::vector<std::string>& chunks) {
    std::vector<std::string> out;
    for (const auto& chunk : chunks) {
        // The first two characters are the kind mark, "T:" or "C:", so "C:an" followed by "C:swer"
        // becomes "C:answer".
        if (!out.empty() && out.back().substr(0, 2) == chunk.substr(0, 2)) {
            out.back() += chunk.substr(2);
        } else {
            out.push_back(chunk);
        }
    }
    return out;
}

} // namespace

TEST(ThinkingTagStreamParser, SplitsReasoningFromAnswer) {
    struct Case {
        std::vector<std::string> fragments;
        std::vector<std::string> chunks;
    };
    const std::vector<Case> cases = {
        {{"<think>plan</think>answer"}, {"T:plan", "C:answer"}},
        {{"before <think>plan</think> after"}, {"C:before ", "T:plan", "C: after"}},
        {{"a</think>b"}, {"C:a</think>b"}},                      // a closing tag outside is text
        {{"<think>x<think>y</think>z"}, {"T:x<think>y", "C:z"}}, // an opening tag inside is text
        {{"<think></think>"}, {}},
        {{"<think>partial reasoning"}, {"T:partial reasoning"}}, // unclosed: the rest is thinking
        {{"<THINK>loud</THINK>"}, {"C:<THINK>loud</THINK>"}},
        {{"<think >spaced"}, {"C:<think >spaced"}},
        {{"x <thi", "s is not a tag"}, {"C:x ", "C:<this is not a tag"}},
        {{"<"}, {"C:<"}},
        {{"<", "", "think>r</think>"}, {"T:r"}}, // an empty fragment keeps the held prefix
        {{"<thi", "nk>r</th", "ink>done"}, {"T:r", "C:done"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.fragments), c.chunks) << c.fragments.front();
    }
}

// The characters of the two tags produce nothing. Each other character comes out as its own chunk
// at once, since none of them could begin a tag.
TEST(ThinkingTagStreamParser, OneCharacterAtATimeEmitsEachCharacterOnceKnown) {
    std::string text = "<think>plan</think>answer";
    std::vector<std::string> fragments;
    for (char c : text) {
        fragments.emplace_back(1, c);
    }
    EXPECT_EQ(run(fragments), (std::vector<std::string>{"T:p", "T:l", "T:a", "T:n", "C:a", "C:n",
                                                        "C:s", "C:w", "C:e", "C:r"}));
}

TEST(ThinkingTagStreamParser, HoldsBackOnlyAPossibleTagStart) {
    ThinkingTagStreamParser parser;
    EXPECT_EQ(describe(parser.feed("text <thi")), std::vector<std::string>{"C:text "});
    EXPECT_EQ(describe(parser.feed("")), std::vector<std::string>{});
    // The held "<thi" is now a whole tag: it switches the parser to thinking and yields nothing
    // itself.
    EXPECT_EQ(describe(parser.feed("nk>")), std::vector<std::string>{});
    EXPECT_EQ(describe(parser.feed("idea </thin")), std::vector<std::string>{"T:idea "});
    // No more text can complete the tag, so the tail comes out as text of the block still open.
    EXPECT_EQ(describe(parser.finish()), std::vector<std::string>{"T:</thin"});
}

TEST(ThinkingTagStreamParser, SameTextWhereverTheFragmentsAreCut) {
    const std::string text =
        "intro <think>step \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD one</think>answer \xC3\xA9 <b>";
    const auto expected = merged(run({text}));
    ASSERT_EQ(expected,
              (std::vector<std::string>{"C:intro ", "T:step \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD one",
                                        "C:answer \xC3\xA9 <b>"}));
    // Cuts the text in three at many pairs of places, through the tags and inside the UTF-8 bytes
    // of the emoji as well. Where both cuts meet, the middle fragment is empty. The second cut
    // moves in steps of 3, which leaves about a third of the runs.
    for (std::size_t first = 0; first <= text.size(); ++first) {
        for (std::size_t second = first; second <= text.size(); second += 3) {
            auto chunks = run(
                {text.substr(0, first), text.substr(first, second - first), text.substr(second)});
            EXPECT_EQ(merged(chunks), expected) << first << "," << second;
        }
    }
}

TEST(ThinkingTagStreamParser, ATagFusedWithACombiningMarkIsNoTag) {
    // ">" followed by U+0301 is one character, so the text holds no complete "<think>".
    EXPECT_EQ(run({"<think>\xCC\x81rest"}), std::vector<std::string>{"C:<think>\xCC\x81rest"});
    // "<" with U+0338 is one character ("≮"), so it is no tag start and is not held back.
    ThinkingTagStreamParser parser;
    EXPECT_EQ(describe(parser.feed("a<\xCC\xB8")), std::vector<std::string>{"C:a<\xCC\xB8"});
}

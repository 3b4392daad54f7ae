/*
 * Tests assemblePrompt, which fits retrieved passages and chat history around a question within a
 * token budget. Passages may use half of the budget, history 15 percent, and the system prompt is
 * cut to that same 15 percent. Tokens are estimated at four characters each, rounded up, and many
 * tests use a budget of 100 so the shares are 50 and 15 tokens. Besides the two prompts, the
 * result returns what was kept: citedAnchors and keptChunks run in step, and keptHistory holds the
 * messages used.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/ContextAssembler.h"

using namespace kestrova;
using ContextAssembler::assemblePrompt;

namespace {

// The token count starts at 0, which later shows whether a kept chunk was given a new estimate.
DocumentChunk chunk(std::string documentId, int index, std::string text,
                    SemanticAnchor anchor = SemanticAnchor::page(1)) {
    return DocumentChunk(documentId + "_chunk_" + std::to_string(index), documentId, index,
                         std::move(text), 0, std::move(anchor), std::nullopt, "", Date{});
}

ChatMessage message(ChatMessage::Role role, std::string content) {
    return ChatMessage("m", "s", role, std::move(content), std::nullopt, {}, Date{});
}

// A text of exactly `tokens` tokens in the system's estimate (four characters each).
std::string ofTokens(int tokens, char fill = 'a') {
    return std::string(4 * tokens, fill);
}

} // namespace

TEST(ContextAssembler, DefaultSystemPromptIsFiveLines) {
    const std::string& p = ContextAssembler::defaultSystemPrompt;
    // Four line breaks make five lines, as the last one has no break after it.
    EXPECT_EQ(std::count(p.begin(), p.end(), '\n'), 4);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(p.rfind("You are Vantorel, a concise and factual document assistant.\n", 0), 0u);
    EXPECT_NE(p.find("considering strictly the user's specific question.\n"), std::string::npos);
    EXPECT_TRUE(p.ends_with("state: \"The provided documents do not contain information to "
                            "answer this question.\""));
}

TEST(ContextAssembler, NoChunksAndNoHistoryGiveTheQuestionAlone) {
    // The question goes in exactly as typed, outer spaces included, and empty sections leave no
    // heading behind. Passing nullopt selects the default system prompt.
    auto r = assemblePrompt("  What is the term?  ", {}, {}, {}, std::nullopt, 8192);
    EXPECT_EQ(r.userPrompt, "User Query:   What is the term?  ");
    EXPECT_EQ(r.systemPrompt, ContextAssembler::defaultSystemPrompt);
    EXPECT_TRUE(r.citedAnchors.empty());
}

TEST(ContextAssembler, PassageHeadersAndTitles) {
    // d1 appears first and third to show that sources are numbered by position in this list, not
    // by document.
    std::vector<DocumentChunk> chunks = {
        chunk("d1", 0, "Scope text.", SemanticAnchor::heading("Scope")),
        chunk("d2", 3, "Rows.", SemanticAnchor::sheetRow("Q1", "2-51")),
        chunk("d1", 1, "Page text.", SemanticAnchor::page(7)),
    };
    auto r = assemblePrompt("Q?", chunks, {}, {{"d1", "Lease"}}, std::nullopt, 8192);
    EXPECT_EQ(r.userPrompt, "Context Passages:\n"
                            "[SOURCE 1] (\u00A7 Scope)\nScope text.\n\n"
                            "[SOURCE 2] (Q1: 2-51)\nRows.\n\n"
                            "[SOURCE 3] (p. 7)\nPage text.\n\n"
                            "User Query: Q?");
    ASSERT_EQ(r.citedAnchors.size(), 3u);
    EXPECT_EQ(r.citedAnchors[0],
              CitedAnchor(1, "d1", "Lease", SemanticAnchor::heading("Scope"), "Scope text."));
    // A document missing from the titles map is cited by its id.
    EXPECT_EQ(r.citedAnchors[1].documentTitle, "d2");
    EXPECT_EQ(r.citedAnchors[2].sourceIndex, 3);
}

TEST(ContextAssembler, PassageBudgetEdges) {
    // Budget 100 gives a passage share of 50 tokens. The header "[SOURCE n] (p. 1)\n" is 18
    // characters, so a chunk text of 4 * t - 18 characters makes a passage of exactly t tokens.
    auto text = [](int passageTokens, char fill) {
        // Works from 5 tokens upwards: 5 gives 2 characters, while 4 would give -2, which turns
        // into a huge string length.
        return std::string(4 * passageTokens - 18, fill);
    };
    struct Case {
        std::string name;
        std::vector<int> passageTokens;
        int maxTokens;
        std::size_t expectedSources;
    };
    // 20 + 30 fills the 50 tokens exactly. 20 + 31 is one over, and the passage of 5 after it is
    // refused as well, although 25 would fit. In the third case the budget of 50 counts as 100, so
    // two passages make 40 and a third would make 60.
    std::vector<Case> cases = {
        {"exactly filling the share is taken", {20, 30}, 100, 2},
        {"one token over stops, later smaller ones too", {20, 31, 5}, 100, 1},
        {"budget stops at the third chunk", {20, 20, 20, 5}, 50, 2},
        {"budgets below 100 count as 100", {50}, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<DocumentChunk> chunks;
        for (std::size_t k = 0; k < c.passageTokens.size(); ++k) {
            chunks.push_back(chunk("d", static_cast<int>(k), text(c.passageTokens[k], 'a' + k)));
        }
        auto r = assemblePrompt("q", chunks, {}, {}, std::nullopt, c.maxTokens);
        EXPECT_EQ(r.citedAnchors.size(), c.expectedSources) << c.name;
        // The number after the last expected source must be absent, so the prompt holds no passage
        // that is missing from the citations.
        EXPECT_EQ(r.userPrompt.find("[SOURCE " + std::to_string(c.expectedSources + 1) + "]"),
                  std::string::npos)
            << c.name;
    }
}

TEST(ContextAssembler, AnOversizedFirstChunkIsCutAndASecondIsDropped) {
    // The letters change exactly where the cut is expected, so a cut one character off shows up as
    // a missing x or a stray y.
    std::string long1 = std::string(160, 'x') + std::string(500, 'y');
    // All three budgets give the same prompt, because anything below 100 is raised to 100.
    for (int budget : {0, 50, 100}) {
        auto r = assemblePrompt("q", {chunk("d", 0, long1), chunk("d", 1, "small")}, {}, {},
                                std::nullopt, budget);
        // 4 * 50 - 40 = 160 characters of the text stay, behind the header.
        EXPECT_EQ(r.userPrompt, "Context Passages:\n[SOURCE 1] (p. 1)\n" + std::string(160, 'x') +
                                    "\n\nUser Query: q")
            << budget;
        ASSERT_EQ(r.citedAnchors.size(), 1u);
        EXPECT_EQ(r.citedAnchors[0].snippet, std::string(160, 'x'));
    }
    // An oversized chunk after a taken one is dropped whole.
    auto r = assemblePrompt("q", {chunk("d", 0, "small"), chunk("d", 1, long1)}, {}, {},
                            std::nullopt, 100);
    EXPECT_EQ(r.citedAnchors.size(), 1u);
    // The cut counts user-perceived characters; at least 20 are kept.
    std::string accents;
    // Each accented letter is two code points and three bytes. A cut that counted either of those
    // would keep fewer than the 160 letters expected below.
    for (int i = 0; i < 300; ++i) {
        accents += "e\u0301";
    }
    r = assemblePrompt("q", {chunk("d", 0, accents)}, {}, {}, std::nullopt, 100);
    std::string kept;
    for (int i = 0; i < 160; ++i) {
        kept += "e\u0301";
    }
    EXPECT_EQ(r.citedAnchors[0].snippet, kept);
}

TEST(ContextAssembler, ReturnsThePassagesItKeptAsTheyWentIntoThePrompt) {
    std::string oversized = std::string(160, 'x') + std::string(500, 'y');
    auto heading = SemanticAnchor::heading("Scope");
    struct Case {
        std::string name;
        std::vector<DocumentChunk> chunks;
        std::vector<std::string> keptTexts;
    };
    std::vector<Case> cases = {
        {"nothing retrieved", {}, {}},
        {"all fit",
         {chunk("d", 0, "first"), chunk("e", 4, "second", heading)},
         {"first", "second"}},
        {"a later oversized chunk is dropped",
         {chunk("d", 0, "small"), chunk("d", 1, oversized)},
         {"small"}},
        {"an oversized first chunk is kept cut",
         {chunk("d", 0, oversized, heading)},
         {std::string(160, 'x')}},
    };
    for (const Case& c : cases) {
        auto r = assemblePrompt("q", c.chunks, {}, {}, std::nullopt, 100);
        ASSERT_EQ(r.keptChunks.size(), c.keptTexts.size()) << c.name;
        // Entry k of both lists describes source k + 1, which the loop below relies on.
        ASSERT_EQ(r.keptChunks.size(), r.citedAnchors.size()) << c.name;
        for (std::size_t k = 0; k < r.keptChunks.size(); ++k) {
            const DocumentChunk& kept = r.keptChunks[k];
            EXPECT_EQ(kept.textContent, c.keptTexts[k]) << c.name;
            // Everything but the text and its estimate is the retrieved chunk's.
            DocumentChunk expected = c.chunks[k];
            expected.textContent = c.keptTexts[k];
            // Only a shortened chunk gets a new estimate: 160 characters make 40 tokens. A chunk
            // that fits keeps the count it came with, here 0.
            if (expected.textContent != c.chunks[k].textContent) {
                expected.tokenCount = 40;
            }
            EXPECT_EQ(kept, expected) << c.name;
            // The passage the prompt holds is exactly the kept chunk's, under its number.
            const auto sourceIndex = static_cast<std::int64_t>(k + 1);
            // Formatting the kept chunk again must reproduce the prompt's passage, so a caller can
            // rely on keptChunks for what the model was shown.
            EXPECT_NE(r.userPrompt.find(ContextAssembler::formatPassage(kept, sourceIndex)),
                      std::string::npos)
                << c.name;
            EXPECT_EQ(r.citedAnchors[k].sourceIndex, sourceIndex) << c.name;
        }
    }
}

TEST(ContextAssembler, SnippetIsTheFirst200Characters) {
    // The emoji is the 200th character but takes four bytes in UTF-8 and two UTF-16 units, so
    // counting either of those would lose or split it.
    std::string text = std::string(199, 'a') + "😀" + "tail";
    auto r = assemblePrompt("q", {chunk("d", 0, text)}, {}, {}, std::nullopt, 8192);
    EXPECT_EQ(r.citedAnchors[0].snippet, std::string(199, 'a') + "😀");
}

TEST(ContextAssembler, HistoryIsNewestFirstWithinItsShareAndWithoutSystemMessages) {
    using R = ChatMessage::Role;
    // Budget 100: a history share of 15 tokens. "User: " is 6 characters.
    std::vector<ChatMessage> history = {
        message(R::user, "oldest one"),
        message(R::assistant, std::string(26, 'b')), // "Assistant: " + 26 = 37 chars, 10 tokens
        message(R::system, std::string(400, 's')),
        message(R::user, std::string(14, 'c')), // 20 chars, 5 tokens
    };
    // Taken from the newest back: the user message costs 5 tokens, the system message is skipped
    // without being charged, and the assistant message brings the total to exactly 15. "User:
    // oldest one" needs 4 more and is left out.
    auto r = assemblePrompt("q", {}, history, {}, std::nullopt, 100);
    EXPECT_EQ(r.userPrompt, "Conversation History:\nAssistant: " + std::string(26, 'b') +
                                "\nUser: " + std::string(14, 'c') + "\n\nUser Query: q");
    // The messages taken, oldest first, exactly as given.
    EXPECT_EQ(r.keptHistory, (std::vector<ChatMessage>{history[1], history[3]}));

    // The newest message alone over the share: no history section at all.
    r = assemblePrompt("q", {}, {message(R::user, "hi"), message(R::user, ofTokens(20))}, {},
                       std::nullopt, 100);
    // The newest message needs 22 tokens with its prefix (86 characters), more than the 15
    // allowed. The older "hi" would fit, but is not taken in its place, so the history has no gap
    // at its recent end.
    EXPECT_EQ(r.userPrompt, "User Query: q");
    EXPECT_TRUE(r.keptHistory.empty());
}

TEST(ContextAssembler, SystemPromptOverrideAndCut) {
    // An empty override is still an override: it gives an empty system prompt, whereas nullopt
    // gives the default.
    auto r = assemblePrompt("q", {}, {}, {}, std::string(), 8192);
    EXPECT_EQ(r.systemPrompt, "");
    // Budget 100: history share 15 tokens, so at most 60 characters of the prompt stay.
    r = assemblePrompt("q", {}, {}, {}, std::string(61, 'p'), 100);
    EXPECT_EQ(r.systemPrompt, std::string(60, 'p'));
    r = assemblePrompt("q", {}, {}, {}, std::string(60, 'p'), 100);
    // Exactly 60 characters fit and stay whole, the other side of the limit tested just above.
    EXPECT_EQ(r.systemPrompt, std::string(60, 'p'));
    // The default prompt is cut the same way under a small budget.
    r = assemblePrompt("q", {}, {}, {}, std::nullopt, 100);
    // The first line is 59 characters and its line break the 60th, so the cut falls right after
    // it. Rewording that line changes this result.
    EXPECT_EQ(r.systemPrompt, "You are Vantorel, a concise and factual document assistant.\n");
}

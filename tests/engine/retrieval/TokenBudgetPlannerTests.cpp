/*
 * Pins the arithmetic that predicts a request's size and duration before it runs. A question and
 * its passages give a complexity, which together with the thinking flag and the budget mode sets
 * an output limit and an expected output range; the throughput rates turn those tokens into
 * seconds, and shouldConfirm() weighs the seconds against the user's threshold. The expected
 * values are exact, so changing a constant or a rounding step in the planner means recomputing the
 * tables here.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/retrieval/TokenBudgetPlanner.h"

using namespace kestrova;
namespace P = TokenBudgetPlanner;

namespace {

// Chunk k belongs to document k % documents, so chunks(3, 500, 2) yields d0, d1, d0: three chunks
// but two documents. The text is tiny on purpose, which lets tokensEach decide the size of a
// passage.
std::vector<DocumentChunk> chunks(int count, int tokensEach, int documents = 1) {
    std::vector<DocumentChunk> out;
    for (int k = 0; k < count; ++k) {
        std::string doc = "d" + std::to_string(k % documents);
        out.emplace_back(doc + "_chunk_" + std::to_string(k), doc, k, "short", tokensEach,
                         SemanticAnchor::page(1), std::nullopt, "", Date{});
    }
    return out;
}

// Both prompts are empty here, so the estimated seconds come from the output alone and can be
// worked out from the decode rate.
PreflightEstimate estimateFor(std::string query, const std::vector<DocumentChunk>& c, bool thinking,
                              TokenBudgetMode mode = TokenBudgetMode::autoElastic,
                              int ceiling = 8192, int cap = 4096,
                              ModelThroughputProfile rates = {220, 22}) {
    return P::estimate(query, "", "", c, thinking, mode, ceiling, cap, rates, false);
}

} // namespace

TEST(TokenBudgetPlanner, Labels) {
    EXPECT_EQ(rawValue(TokenBudgetMode::autoElastic), "Auto-Elastic");
    EXPECT_EQ(tokenBudgetModeFromRawValue("Manual Cap"), TokenBudgetMode::manual);
    // Raw values match by exact case, and an unknown one gives nullopt instead of a default, which
    // leaves the fallback to the caller.
    EXPECT_EQ(tokenBudgetModeFromRawValue("manual cap"), std::nullopt);
    EXPECT_EQ(displayName(PreflightThresholdOption::seconds15), "Over 15s (Recommended)");
    EXPECT_EQ(displayName(PreflightThresholdOption::never), "Off (Auto-Run)");
    EXPECT_EQ(preflightThresholdOptionFromRawValue(-1), PreflightThresholdOption::never);
    EXPECT_EQ(preflightThresholdOptionFromRawValue(20), std::nullopt);
    EXPECT_EQ(rawValue(QueryComplexity::broadAnalysis), "Deep Analysis");
}

TEST(TokenBudgetPlanner, ClassifiesQuestions) {
    struct Case {
        std::string query;
        int chunks;
        int tokens;
        QueryComplexity expected;
    };
    const auto T = QueryComplexity::targeted;
    const auto M = QueryComplexity::moderate;
    const auto B = QueryComplexity::broadAnalysis;
    // Wording is tested first with little or no context, then size. "Summarize" matches in any
    // case and "ANALYSIS" even inside a longer word, while the spelling "summarise" does not. Size
    // alone makes a question broad when it has both 4 chunks and 1600 tokens: 3 chunks with 2000
    // tokens, or 4 with 1599, stay moderate. Length counts in words: 13 are still targeted, 14 are
    // moderate.
    std::vector<Case> cases = {
        {"What is the notice period?", 0, 0, T},
        {"Please summarise the lease", 0, 0, T},
        {"Summarize the lease", 0, 0, B},
        {"Notes on PSYCHOANALYSIS", 0, 0, B},
        {"tl;dr please", 1, 10, B},
        {"What does this clause mean", 1, 10, B},
        {"Where is the rent clause", 3, 2000, M},
        {"Where is the rent clause", 4, 1600, B},
        {"Where is the rent clause", 4, 1599, M},
        {"Where is the rent clause", 1, 700, M},
        {"one two three four five six seven eight nine ten eleven twelve thirteen", 1, 0, T},
        {"one two three four five six seven eight nine ten eleven twelve thirteen 14", 1, 0, M},
        {"  spaced   words\tand\nlines  ", 0, 0, T},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(P::classifyQuery(c.query, c.chunks, c.tokens), c.expected) << c.query;
    }
}

TEST(TokenBudgetPlanner, OutputLimitTable) {
    struct Case {
        std::string name;
        std::string query;
        int chunkCount;
        int tokensEach;
        bool thinking;
        TokenBudgetMode mode;
        int ceiling;
        int cap;
        int expectedLimit;
        int expectedMin;
        int expectedMax;
    };
    const auto A = TokenBudgetMode::autoElastic;
    const auto Mn = TokenBudgetMode::manual;
    // Thinking adds 4096 to the targeted limit (1536 + 4096 = 5632) and 450 to 1600 to its range.
    // Each chunk, up to five, widens the range by 8%: three give 350 x 1.24 = 434 and 1100 x 1.24
    // = 1364. The moderate limit is 2560 plus half the passage tokens, so 7 x 10 tokens give 2595.
    // The upper end is cut to the limit, as where 9800 becomes 8192. A manual cap is bounded by
    // 512 and 32768, not by the ceiling: 50000 becomes 32768 although the ceiling is 8192.
    std::vector<Case> cases = {
        {"targeted, no thinking", "What is the rent?", 0, 0, false, A, 8192, 0, 1536, 180, 600},
        {"targeted, thinking", "What is the rent?", 0, 0, true, A, 8192, 0, 5632, 630, 2200},
        {"deep, thinking, capped by the ceiling", "Summarize", 5, 4000, true, A, 8192, 0, 8192,
         2870, 8192},
        {"deep, thinking, ceiling 32768", "Summarize", 5, 4000, true, A, 32768, 0, 14336, 2870,
         9800},
        {"ceiling 1000 counts as 2048, no thinking", "Summarize", 0, 0, false, A, 1000, 0, 2048,
         550, 1800},
        {"ceiling 1000 counts as 2048, thinking", "What?", 0, 0, true, A, 1000, 0, 2048, 630, 2048},
        {"moderate base grows with the passages", "Where is it", 3, 1000, false, A, 16384, 0,
         1500 + 2560, 434, 1364},
        {"manual cap raised to 512", "What?", 0, 0, false, Mn, 8192, 100, 512, 180, 512},
        {"manual cap lowered to 32768", "What?", 0, 0, true, Mn, 8192, 50000, 32768, 630, 2200},
        // 1.4 x 350 is 489.99999999999994 in binary floating point, cut toward zero.
        {"seven chunks count as five", "Where is it", 7, 10, false, A, 8192, 0, 2595, 489, 1540},
    };
    for (const Case& c : cases) {
        // A cap of 0 in the automatic rows has no effect on their limits; it counts in manual
        // mode.
        PreflightEstimate e = estimateFor(c.query, chunks(c.chunkCount, c.tokensEach), c.thinking,
                                          c.mode, c.ceiling, c.cap);
        EXPECT_EQ(e.recommendedMaxTokens, c.expectedLimit) << c.name;
        EXPECT_EQ(e.expectedOutputMin, c.expectedMin) << c.name;
        EXPECT_EQ(e.expectedOutputMax, c.expectedMax) << c.name;
    }
}

TEST(TokenBudgetPlanner, CountsAndDurations) {
    // Stored token counts win over the estimate when larger; documents are counted once.
    auto c = chunks(3, 500, 2);
    c[0].tokenCount = 0;
    c[0].textContent = std::string(400, 'x'); // 100 tokens
    PreflightEstimate e =
        P::estimate("Where is it", std::string(4000, 's'), std::string(4000, 'u'), c, false,
                    TokenBudgetMode::autoElastic, 8192, 0, ModelThroughputProfile(0, 0), true);
    // Four characters make a token, so the two prompts of 4000 give 1000 each. The passages' 100 +
    // 500 + 500 tokens are not added to this sum, nor is the question; they count towards the
    // complexity.
    EXPECT_EQ(e.inputTokens, 2000);
    EXPECT_EQ(e.chunkCount, 3);
    EXPECT_EQ(e.documentCount, 2);
    EXPECT_EQ(e.complexity, QueryComplexity::moderate);
    EXPECT_TRUE(e.isCloudRequest);
    // Rates 0 and 0 behave as 10 and 1: 2000 / 10 = 200 s of prompt, then the output at 1/s.
    EXPECT_EQ(e.estimatedSecondsMin, 200 + e.expectedOutputMin);
    EXPECT_EQ(e.estimatedSecondsMax, 200 + e.expectedOutputMax);

    // With such rates the work takes a tiny fraction of a second, and the estimate still reports 1
    // rather than 0.
    e = P::estimate("q", "", "", {}, false, TokenBudgetMode::autoElastic, 8192, 0,
                    ModelThroughputProfile(1e9, 1e9), false);
    EXPECT_EQ(e.estimatedSecondsMin, 1);
    EXPECT_EQ(e.estimatedSecondsMax, 1);
    EXPECT_EQ(e.documentCount, 0);

    // Rounded up: 180 / 22 = 8.18 s and 600 / 22 = 27.3 s.
    e = estimateFor("What?", {}, false);
    EXPECT_EQ(e.estimatedSecondsMin, 9);
    EXPECT_EQ(e.estimatedSecondsMax, 28);
}

TEST(TokenBudgetPlanner, ShouldConfirm) {
    PreflightEstimate e;
    struct Case {
        int seconds;
        bool cloud;
        PreflightThresholdOption threshold;
        bool confirmCloud;
        bool expected;
    };
    using O = PreflightThresholdOption;
    // The threshold is exclusive: 15 s passes at seconds15 and 16 s asks. The cloud question is
    // separate from it, so a cloud request with confirmCloud set asks even at "never", while a
    // local one with the same settings does not.
    std::vector<Case> cases = {
        {1, false, O::always, false, true},      {99, false, O::never, false, false},
        {15, false, O::seconds15, false, false}, {16, false, O::seconds15, false, true},
        {30, false, O::seconds30, false, false}, {31, false, O::seconds30, false, true},
        {1, true, O::never, true, true},         {1, false, O::never, true, false},
        {1, true, O::never, false, false},
    };
    for (const Case& c : cases) {
        // The one estimate is reused, so both fields are set in every round and nothing carries
        // over from the row before.
        e.estimatedSecondsMax = c.seconds;
        e.isCloudRequest = c.cloud;
        EXPECT_EQ(e.shouldConfirm(c.threshold, c.confirmCloud), c.expected)
            << c.seconds << " " << c.cloud << " " << rawValue(c.threshold);
    }
}

TEST(TokenBudgetPlanner, RetryLimit) {
    // The limit doubles, within 4096 and 32768: 1000 would give 2000 and is raised to 4096, 20000
    // would give 40000 and is cut to 32768. From 32768 on there is no larger limit to retry with,
    // hence nullopt; 32767 still gets its one extra token.
    std::vector<std::pair<int, std::optional<int>>> cases = {
        {0, 4096},      {1000, 4096},   {2048, 4096},          {8192, 16384},
        {20000, 32768}, {32767, 32768}, {32768, std::nullopt}, {100000, std::nullopt},
        {-5, 4096},
    };
    for (const auto& [limit, expected] : cases) {
        EXPECT_EQ(P::expandedRetryLimit(limit), expected) << limit;
    }
}

TEST(ModelThroughputProfile, NormalisesAndReadsItsJson) {
    // Rates have floors of 10 and 1. Infinity falls to the floor as well, not to some maximum, and
    // a NaN that was kept would fail this comparison, since NaN is unequal to itself.
    EXPECT_EQ(ModelThroughputProfile(5, 0.5), ModelThroughputProfile(10, 1));
    EXPECT_EQ(ModelThroughputProfile(NAN, INFINITY), ModelThroughputProfile(10, 1));
    EXPECT_EQ(ModelThroughputProfile(-INFINITY, 3), ModelThroughputProfile(10, 3));
    auto fromText = [](const char* text) {
        return ModelThroughputProfile::fromJson(json::parse(text));
    };
    // Reading applies the same floors, so a stored 3 comes back as 10.
    EXPECT_EQ(fromText(R"({"prefillTokPerSec": 3, "decodeTokPerSec": 12.5})"),
              ModelThroughputProfile(10, 12.5));
    // Both keys are required and must be numbers; a missing rate is an error and is not filled in
    // from the floor.
    EXPECT_THROW(fromText(R"({"prefillTokPerSec": 300})"), json::JsonError);
    EXPECT_THROW(fromText(R"({"prefillTokPerSec": "300", "decodeTokPerSec": 1})"), json::JsonError);
    EXPECT_THROW(fromText("[]"), json::JsonError);
    json::Value v = ModelThroughputProfile(318, 21.3).toJson();
    EXPECT_EQ(ModelThroughputProfile::fromJson(v), ModelThroughputProfile(318, 21.3));
}

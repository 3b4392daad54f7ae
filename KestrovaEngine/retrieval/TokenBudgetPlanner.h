// Sizes a chat request before it is sent: how large it is, how large an answer to allow, how
// long the answer is likely to be and how long the request will take. All sizes are the
// system's token estimate; no model tokenizer is used.
// Thread rules: pure functions on values, callable from any thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"
#include "KestrovaEngine/retrieval/ModelThroughputProfile.h"
#include "KestrovaEngine/retrieval/PreflightEstimate.h"

namespace kestrova::TokenBudgetPlanner {

inline constexpr int maxOutputTokensCeiling = 32768;
inline constexpr std::array<int, 3> elasticCeilingPresets = {8192, 16384, 32768};
inline constexpr std::array<int, 5> manualCapPresets = {2048, 4096, 8192, 16384, 32768};
// Substrings of the lower-cased question that make it a deep analysis, in order.
inline constexpr std::array<std::string_view, 16> broadAnalysisKeywords = {
    "summarize",    "summary",        "overview",  "tl;dr",     "tldr",       "compare",
    "comparison",   "analyze",        "analysis",  "explain",   "everything", "all sections",
    "what is this", "what does this", "breakdown", "synthesize"};

PreflightEstimate estimate(std::string_view query, std::string_view systemPrompt,
                           std::string_view userPrompt, const std::vector<DocumentChunk>& chunks,
                           bool enableThinking, TokenBudgetMode mode, int elasticCeiling,
                           int manualCap, const ModelThroughputProfile& throughput,
                           bool isCloudRequest);

QueryComplexity classifyQuery(std::string_view query, int chunkCount, int retrievedChunkTokens);

// The larger output limit for retrying an answer cut at `limit`: twice it, at least 4096 and at
// most 32768; nothing for a limit of 32768 or more.
std::optional<int> expandedRetryLimit(int limit);

} // namespace kestrova::TokenBudgetPlanner

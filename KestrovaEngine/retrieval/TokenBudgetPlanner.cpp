#include "KestrovaEngine/retrieval/TokenBudgetPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::TokenBudgetPlanner {
namespace {

struct OutputRange {
    int lowerBase;
    int lowerThinking;
    int upperBase;
    int upperThinking;
};

OutputRange outputRange(QueryComplexity complexity) {
    switch (complexity) {
    case QueryComplexity::targeted:
        return {180, 450, 600, 1600};
    case QueryComplexity::moderate:
        return {350, 900, 1100, 3000};
    case QueryComplexity::broadAnalysis:
        return {550, 1500, 1800, 5200};
    }
    return {180, 450, 600, 1600};
}

int answerAllowance(QueryComplexity complexity) {
    switch (complexity) {
    case QueryComplexity::targeted:
        return 1536;
    case QueryComplexity::moderate:
        return 2560;
    case QueryComplexity::broadAnalysis:
        return 4096;
    }
    return 1536;
}

int thinkingAllowance(QueryComplexity complexity) {
    return complexity == QueryComplexity::broadAnalysis ? 6144 : 4096;
}

int recommendedLimit(TokenBudgetMode mode, QueryComplexity complexity, int retrievedTokens,
                     bool enableThinking, int elasticCeiling, int manualCap) {
    if (mode == TokenBudgetMode::manual) {
        return std::clamp(manualCap, 512, maxOutputTokensCeiling);
    }
    const int ceiling = std::max(elasticCeiling, 2048);
    const int base = std::min(retrievedTokens, 8192) / 2 + answerAllowance(complexity);
    if (!enableThinking) {
        return std::min(std::max(base, 1536), std::min(ceiling, 8192));
    }
    return std::min(std::max(base + thinkingAllowance(complexity), 4096),
                    std::min(ceiling, maxOutputTokensCeiling));
}

} // namespace

QueryComplexity classifyQuery(std::string_view query, int chunkCount, int retrievedChunkTokens) {
    std::string lower = unicode::lowercased(query);
    for (std::string_view keyword : broadAnalysisKeywords) {
        if (lower.find(keyword) != std::string::npos) {
            return QueryComplexity::broadAnalysis;
        }
    }
    if (chunkCount >= 4 && retrievedChunkTokens >= 1600) {
        return QueryComplexity::broadAnalysis;
    }
    if (chunkCount <= 1 && retrievedChunkTokens < 700) {
        return unicode::words(lower).size() <= 13 ? QueryComplexity::targeted
                                                  : QueryComplexity::moderate;
    }
    return QueryComplexity::moderate;
}

PreflightEstimate estimate(std::string_view query, std::string_view systemPrompt,
                           std::string_view userPrompt, const std::vector<DocumentChunk>& chunks,
                           bool enableThinking, TokenBudgetMode mode, int elasticCeiling,
                           int manualCap, const ModelThroughputProfile& throughput,
                           bool isCloudRequest) {
    PreflightEstimate e;
    e.inputTokens = SemanticChunker::estimateTokenCount(systemPrompt) +
                    SemanticChunker::estimateTokenCount(userPrompt);
    long long retrieved = 0;
    std::set<std::string> documents;
    for (const DocumentChunk& chunk : chunks) {
        retrieved += std::max<long long>(SemanticChunker::estimateTokenCount(chunk.textContent),
                                         chunk.tokenCount);
        documents.insert(chunk.documentId);
    }
    // A stored token count could be anything; the sum is kept within the integer range.
    const int t = static_cast<int>(std::min<long long>(retrieved, std::numeric_limits<int>::max()));
    e.chunkCount = static_cast<int>(chunks.size());
    e.documentCount = static_cast<int>(documents.size());
    e.complexity = classifyQuery(query, e.chunkCount, t);
    e.recommendedMaxTokens =
        recommendedLimit(mode, e.complexity, t, enableThinking, elasticCeiling, manualCap);

    const OutputRange range = outputRange(e.complexity);
    const int lower = range.lowerBase + (enableThinking ? range.lowerThinking : 0);
    const int upper = range.upperBase + (enableThinking ? range.upperThinking : 0);
    const double f = 1 + 0.08 * static_cast<double>(std::min(e.chunkCount, 5));
    e.expectedOutputMin =
        std::min(std::max(static_cast<int>(f * lower), 100), e.recommendedMaxTokens);
    e.expectedOutputMax = std::min(std::max(static_cast<int>(f * upper), e.expectedOutputMin),
                                   e.recommendedMaxTokens);

    // The constructor's normalisation: 10 and 1 for rates that are not finite or too small.
    const ModelThroughputProfile rates(throughput.prefillTokPerSec, throughput.decodeTokPerSec);
    const double promptSeconds = e.inputTokens / rates.prefillTokPerSec;
    e.estimatedSecondsMin = std::max(
        1,
        static_cast<int>(std::ceil(promptSeconds + e.expectedOutputMin / rates.decodeTokPerSec)));
    e.estimatedSecondsMax = std::max(
        e.estimatedSecondsMin,
        static_cast<int>(std::ceil(promptSeconds + e.expectedOutputMax / rates.decodeTokPerSec)));
    e.isCloudRequest = isCloudRequest;
    return e;
}

std::optional<int> expandedRetryLimit(int limit) {
    if (limit >= maxOutputTokensCeiling) {
        return std::nullopt;
    }
    long long doubled = 2LL * std::max(limit, 0);
    return static_cast<int>(std::clamp<long long>(doubled, 4096, maxOutputTokensCeiling));
}

} // namespace kestrova::TokenBudgetPlanner

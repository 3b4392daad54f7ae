// Picks the passages a question is answered from: a full-text ranking and a vector ranking of
// the candidate chunks, fused by reciprocal rank fusion into one list, best first.
// Thread rules: no mutable state; any thread may use one at once (the store and the service
// guard themselves). Both referenced objects must outlive the retriever.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/retrieval/ScoredHybridChunk.h"
#include "KestrovaEngine/storage/VectorStore.h"

namespace kestrova {

class HybridRetriever final {
public:
    HybridRetriever(VectorStore& vectorStore, InferenceService& inferenceService, float rrfK);

    // At most `topK` fused results for the question, best first; equal scores by document id,
    // chunk index, then chunk id. A blank question or a topK of 0 or less gives nothing and
    // embeds nothing. Every failure of the searches and of the embedding is absorbed: the
    // other ranking carries on alone. A stop request is no failure: its CancellationError
    // passes through. An empty `documentIds` searches every document.
    //
    // The full-text ranking first runs the question as given (it may be an FTS5 expression).
    // When that fails or finds nothing, it runs once more with the question's plain words, each
    // quoted and joined with " OR ", English function words left out (see fullTextFallbackQuery).
    // Words held by half the full-text rows or more weigh nothing in BM25 (FTS5 floors their
    // weight to 1e-6), so they are left out of that query too, as long as the other words still
    // fill the candidate list; otherwise the query with every word runs. The order can differ
    // from the full query's only between rows whose scores differ by less than 2.2e-6 per word
    // left out (ties among them included).
    std::vector<ScoredHybridChunk>
    retrieveScored(const std::string& query, const std::vector<std::string>& documentIds, int topK,
                   const std::optional<std::string>& embeddingModel,
                   const std::optional<std::string>& matterId, std::stop_token stop = {}) const;

    // The chunks of retrieveScored without a model or a Matter filter, in the same order.
    std::vector<DocumentChunk> retrieve(const std::string& query,
                                        const std::vector<std::string>& documentIds, int topK,
                                        std::stop_token stop = {}) const;

    // 1 / (k + dense rank) + 1 / (k + sparse rank) in single precision; an absent rank or one
    // of 0 or less adds nothing.
    static float reciprocalRankFusion(std::optional<int> denseRank, std::optional<int> sparseRank,
                                      float k);

    // How many results each search is asked for: four times the larger of topK and 5, within
    // the signed 32-bit range.
    static int candidateLimit(int topK);

    // The second full-text query for a question: its pieces between characters that are not
    // letters, marks or digits, without the common English function words ("what", "is",
    // "the", ...) unless nothing else is left, each quoted as an FTS5 string and joined with
    // " OR ". Empty when the question holds no such piece.
    static std::string fullTextFallbackQuery(std::string_view trimmedQuery);
    // The words of that query, unquoted, in order.
    static std::vector<std::string> fullTextFallbackWords(std::string_view trimmedQuery);

    // The words BM25 gives a weight, in order: those held by fewer than half the rows
    // (2n < N), those the counts do not know as one token, and all of them when the table's
    // row count is unknown (0).
    static std::vector<std::string> wordsWithWeight(const std::vector<std::string>& words,
                                                    const VectorStore::FullTextTermCounts& counts);

private:
    std::vector<DocumentChunk> fullTextRanking(const std::string& trimmed,
                                               const std::vector<std::string>& documentIds,
                                               const std::optional<std::string>& matterId,
                                               int limit) const;

    VectorStore& m_vectorStore;
    InferenceService& m_inferenceService;
    float m_rrfK;
};

} // namespace kestrova

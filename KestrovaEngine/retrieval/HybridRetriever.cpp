/*
 * Two rankings of the same chunks, one by full text and one by embedding, are merged by chunk id
 * into one list. Each search is asked for more results than the caller wants, and the list is cut
 * to topK only after fusing and sorting, so a chunk placed fairly well in both rankings can beat
 * one that leads only one of them. The full-text side tries up to three queries, from the question
 * as typed to its plain words. An ordinary failure only empties one ranking, while a
 * CancellationError is rethrown by each of these steps.
 */
#include "KestrovaEngine/retrieval/HybridRetriever.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Words that BM25 weights near zero and that would make an OR query score nearly every row of
// a large library.
constexpr std::string_view functionWords[] = {
    "a",    "an",    "and",   "are",  "as",   "at",    "be",   "been", "being", "but",   "by",
    "can",  "could", "did",   "do",   "does", "for",   "from", "had",  "has",   "have",  "he",
    "her",  "his",   "how",   "i",    "if",   "in",    "into", "is",   "it",    "its",   "me",
    "my",   "of",    "on",    "or",   "our",  "she",   "so",   "than", "that",  "the",   "their",
    "them", "there", "these", "they", "this", "those", "to",   "was",  "we",    "were",  "what",
    "when", "where", "which", "who",  "whom", "whose", "why",  "will", "with",  "would", "you"};

// The comparison is by bytes against a lower-case table, so the caller must lower-case the word
// first: "The" would not be found.
bool isFunctionWord(std::string_view lowerWord) {
    return std::find(std::begin(functionWords), std::end(functionWords), lowerWord) !=
           std::end(functionWords);
}

// The bytes of each letter or digit are copied as they stand, so a piece keeps its spelling and
// letter case. "What's GDPR-safe?" gives "What", "s", "GDPR" and "safe".
std::vector<std::string> alphanumericPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t before = i;
        char32_t c = unicode::decodeNext(text, i);
        if (unicode::isAlphanumeric(c)) {
            current.append(text.substr(before, i - before));
        } else if (!current.empty()) {
            pieces.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next piece
            // is gathered in it.
            current.clear();
        }
    }
    // A text that ends in a word has no separator after it to push the last piece.
    if (!current.empty()) {
        pieces.push_back(std::move(current));
    }
    return pieces;
}

// The question's plain words without the function words, or all of them when only function
// words are left.
std::vector<std::string> fallbackWords(std::string_view trimmedQuery) {
    std::vector<std::string> words = alphanumericPieces(trimmedQuery);
    std::vector<std::string> kept;
    for (const std::string& word : words) {
        // Only the comparison uses the lower-cased form; the word itself is kept as typed. "What's
        // GDPR-safe?" leaves "s", "GDPR" and "safe", while "Who are we" leaves nothing, so all
        // three of its words are returned.
        if (!isFunctionWord(unicode::lowercased(word))) {
            kept.push_back(word);
        }
    }
    return kept.empty() ? words : kept;
}

} // namespace

HybridRetriever::HybridRetriever(VectorStore& vectorStore, InferenceService& inferenceService,
                                 float rrfK)
    : m_vectorStore(vectorStore), m_inferenceService(inferenceService), m_rrfK(rrfK) {
}

float HybridRetriever::reciprocalRankFusion(std::optional<int> denseRank,
                                            std::optional<int> sparseRank, float k) {
    // Ranks count from 1. With k = 60, dense rank 1 and sparse rank 3 give 1/61 + 1/63, about
    // 0.0323, against 0.0164 for dense rank 1 alone.
    float dense = denseRank && *denseRank > 0 ? 1.0f / (k + static_cast<float>(*denseRank)) : 0;
    float sparse = sparseRank && *sparseRank > 0 ? 1.0f / (k + static_cast<float>(*sparseRank)) : 0;
    return sparse + dense;
}

int HybridRetriever::candidateLimit(int topK) {
    // The product is formed in 64 bits because four times a large topK would overflow an int. A
    // topK of 3 gives 20, 10 gives 40, and 600000000 is held at the largest int.
    long long pool = std::max(topK, 5);
    return static_cast<int>(std::min<long long>(pool * 4, std::numeric_limits<int>::max()));
}

std::string HybridRetriever::fullTextFallbackQuery(std::string_view trimmedQuery) {
    return VectorStore::fullTextWordsQuery(fallbackWords(trimmedQuery));
}

std::vector<std::string> HybridRetriever::fullTextFallbackWords(std::string_view trimmedQuery) {
    return fallbackWords(trimmedQuery);
}

// Returns the first usable answer of up to three queries. An empty list can mean that nothing
// matched or that the last query failed; the caller treats both alike and goes on with the vector
// ranking.
std::vector<DocumentChunk>
HybridRetriever::fullTextRanking(const std::string& trimmed,
                                 const std::vector<std::string>& documentIds,
                                 const std::optional<std::string>& matterId, int limit) const {
    try {
        std::vector<DocumentChunk> rows =
            m_vectorStore.searchFTS(trimmed, documentIds, matterId, limit);
        if (!rows.empty()) {
            return rows;
        }
    } catch (const CancellationError&) {
        throw; // a stop request is no failed query
    } catch (const std::exception&) {
        // Most natural questions are no valid FTS5 expression ("?", "'", "-"): the plain
        // words below are searched instead.
    }
    std::vector<std::string> words = fallbackWords(trimmed);
    if (words.empty()) {
        return {};
    }
    try {
        std::vector<std::string> weighed =
            wordsWithWeight(words, m_vectorStore.fullTextTermCounts(words));
        // The reduced query is worth running only when it drops some words and keeps some: with
        // none dropped it would equal the full query, and with all dropped there would be nothing
        // to search for.
        if (!weighed.empty() && weighed.size() < words.size()) {
            std::vector<DocumentChunk> rows =
                m_vectorStore.searchFullTextWords(weighed, documentIds, matterId, limit);
            // Fewer rows than asked for: the rows holding only the weightless words fill the
            // rest of the full query's list, so that query is run instead.
            if (rows.size() >= static_cast<std::size_t>(limit)) {
                return rows;
            }
        }
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        // The counts could not be read: the full query below ranks as it always does.
    }
    try {
        return m_vectorStore.searchFullTextWords(words, documentIds, matterId, limit);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string>
HybridRetriever::wordsWithWeight(const std::vector<std::string>& words,
                                 const VectorStore::FullTextTermCounts& counts) {
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The counts must run parallel to the words. If they are fewer, at() throws, and
        // fullTextRanking then falls back on the query with every word.
        const std::optional<std::int64_t>& rows = counts.rowsHoldingWord.at(i);
        // BM25's weight log((N - n + 0.5) / (n + 0.5)) is 0 or less from n >= N / 2 on, and
        // FTS5 then weighs the word 1e-6: it adds under 2.2e-6 to any row's score.
        const bool weightless = counts.rowCount > 0 && rows && 2 * *rows >= counts.rowCount;
        if (!weightless) {
            kept.push_back(words[i]);
        }
    }
    return kept;
}

std::vector<ScoredHybridChunk> HybridRetriever::retrieveScored(
    const std::string& query, const std::vector<std::string>& documentIds, int topK,
    const std::optional<std::string>& embeddingModel, const std::optional<std::string>& matterId,
    std::stop_token stop) const {
    std::string trimmed = unicode::trim(query);
    if (trimmed.empty() || topK <= 0) {
        return {};
    }
    const int limit = candidateLimit(topK);

    std::vector<DocumentChunk> sparse = fullTextRanking(trimmed, documentIds, matterId, limit);

    std::vector<VectorStore::ScoredChunk> dense;
    try {
        std::vector<float> vector = m_inferenceService.generateEmbedding(trimmed, stop);
        // An empty vector is not treated as an error: the vector search is skipped and the dense
        // ranking stays empty.
        if (!vector.empty()) {
            dense =
                m_vectorStore.searchVector(vector, documentIds, embeddingModel, matterId, limit);
        }
    } catch (const CancellationError&) {
        throw; // the caller asked to stop: no answer without passages in its place
    } catch (const std::exception&) {
        dense.clear(); // retrieval goes on with the full-text ranking alone
    }

    // The chunk pointer refers into the sparse or dense list, so neither list may be changed until
    // the chunks have been copied into the fused list.
    struct Candidate {
        const DocumentChunk* chunk = nullptr;
        bool fromVectorRanking = false;
        std::optional<int> denseRank;
        std::optional<int> sparseRank;
    };
    std::unordered_map<std::string, Candidate> candidates;
    for (std::size_t k = 0; k < sparse.size(); ++k) {
        // The subscript creates an empty candidate for a new id. If an id comes twice, the first
        // and therefore better rank stands.
        Candidate& c = candidates[sparse[k].id];
        if (!c.chunk) {
            c.chunk = &sparse[k];
            c.sparseRank = static_cast<int>(k + 1);
        }
    }
    for (std::size_t k = 0; k < dense.size(); ++k) {
        Candidate& c = candidates[dense[k].chunk.id];
        // The vector ranking's value of a chunk is kept: the same row, read with its vector.
        if (!c.fromVectorRanking) {
            c.chunk = &dense[k].chunk;
            c.fromVectorRanking = true;
        }
        // A result scored 0 or less stays a candidate but gets no dense rank, so the vector side
        // adds nothing to its fused score. Its place still counts for the results after it, as
        // ranks are positions in the whole list.
        if (dense[k].score > 0 && !c.denseRank) {
            c.denseRank = static_cast<int>(k + 1);
        }
    }

    std::vector<ScoredHybridChunk> fused;
    fused.reserve(candidates.size());
    for (auto& [id, c] : candidates) {
        fused.push_back(ScoredHybridChunk{*c.chunk,
                                          reciprocalRankFusion(c.denseRank, c.sparseRank, m_rrfK),
                                          c.denseRank, c.sparseRank});
    }
    std::sort(fused.begin(), fused.end(),
              [](const ScoredHybridChunk& a, const ScoredHybridChunk& b) {
                  // Equal scores are to be expected: a chunk found only by the vector search at
                  // rank 2 ties with one found only by full text at rank 2. The candidates come
                  // out of a hash map in no fixed order, so the comparison goes on down to the
                  // chunk id, which is unique here, to give the same order on each run.
                  if (a.score != b.score) {
                      return a.score > b.score;
                  }
                  if (a.chunk.documentId != b.chunk.documentId) {
                      return a.chunk.documentId < b.chunk.documentId;
                  }
                  if (a.chunk.chunkIndex != b.chunk.chunkIndex) {
                      return a.chunk.chunkIndex < b.chunk.chunkIndex;
                  }
                  return a.chunk.id < b.chunk.id;
              });
    if (fused.size() > static_cast<std::size_t>(topK)) {
        fused.resize(static_cast<std::size_t>(topK));
    }
    return fused;
}

std::vector<DocumentChunk> HybridRetriever::retrieve(const std::string& query,
                                                     const std::vector<std::string>& documentIds,
                                                     int topK, std::stop_token stop) const {
    std::vector<DocumentChunk> chunks;
    // The temporary list lives until the loop ends and is used nowhere else, so its chunks can be
    // moved out instead of copied.
    for (ScoredHybridChunk& scored :
         retrieveScored(query, documentIds, topK, std::nullopt, std::nullopt, stop)) {
        chunks.push_back(std::move(scored.chunk));
    }
    return chunks;
}

} // namespace kestrova

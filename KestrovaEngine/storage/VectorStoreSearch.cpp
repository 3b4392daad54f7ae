// The two searches of the store: full-text ranking by the FTS5 index and an exact vector scan.
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "KestrovaEngine/storage/AcceleratedMath.h"
#include "KestrovaEngine/storage/StoredRows.h"
#include "KestrovaEngine/storage/VectorCache.h"

namespace kestrova {

using rows::Binder;
using rows::matterFilter;
using rows::Operation;
using rows::placeholders;

namespace {

constexpr Operation searchFtsOp{
    16, "Failed to prepare searchFTS statement: ", "Failed to prepare searchFTS statement: "};
constexpr Operation searchVectorOp{
    17, "Failed to prepare searchVector statement: ", "Failed to prepare searchVector statement: "};

// The best `limit` hits by score, ties in row order: the same hits, in the same order, as a
// stable sort of every kept hit by descending score followed by taking the first `limit`.
class TopHits {
public:
    struct Hit {
        float score;
        std::size_t row;
    };
    explicit TopHits(int limit) : m_limit(static_cast<std::size_t>(limit)) {
        m_heap.reserve(std::min<std::size_t>(m_limit, 1024));
    }
    void offer(float score, std::size_t row) {
        if (m_heap.size() < m_limit) {
            m_heap.push_back({score, row});
            std::push_heap(m_heap.begin(), m_heap.end(), better);
        } else if (score > m_heap.front().score) {
            // A later row with an equal score never displaces an earlier one.
            std::pop_heap(m_heap.begin(), m_heap.end(), better);
            m_heap.back() = {score, row};
            std::push_heap(m_heap.begin(), m_heap.end(), better);
        }
    }
    std::vector<Hit> sorted() && {
        std::sort(m_heap.begin(), m_heap.end(), better);
        return std::move(m_heap);
    }
    // The best hits of parts that each kept their own: the order is total (score, then row), so
    // they are exactly the best hits of all the parts' rows.
    static std::vector<Hit> merged(std::vector<TopHits>& parts, int limit) {
        std::vector<Hit> hits;
        for (TopHits& part : parts) {
            hits.insert(hits.end(), part.m_heap.begin(), part.m_heap.end());
        }
        std::sort(hits.begin(), hits.end(), better);
        hits.resize(std::min(hits.size(), static_cast<std::size_t>(limit)));
        return hits;
    }

private:
    // The heap's front is the worst hit kept.
    static bool better(const Hit& a, const Hit& b) {
        return a.score > b.score || (a.score == b.score && a.row < b.row);
    }
    std::size_t m_limit;
    std::vector<Hit> m_heap;
};

// Scoring the cached vectors reads every stored float (300 MB for 200,000 vectors of 384 floats),
// so large caches are scored in parts on threads of their own.
constexpr std::size_t rowsPerPart = 20000;
constexpr std::size_t maximumParts = 4;

// The best hits of the cached rows; `score(row, vector, squares, top)` offers one row to `top`.
template <typename Score>
std::vector<TopHits::Hit> bestCached(const VectorCandidates& candidates, std::size_t length,
                                     int limit, const Score& score) {
    const std::size_t rows = candidates.size();
    const std::size_t parts = std::clamp<std::size_t>(rows / rowsPerPart, 1, maximumParts);
    std::vector<TopHits> tops(parts, TopHits(limit));
    auto scorePart = [&](std::size_t part) {
        for (std::size_t row = rows * part / parts; row < rows * (part + 1) / parts; ++row) {
            if (candidates.lengths[row] == length) {
                score(row, candidates.values.data() + candidates.offsets[row],
                      candidates.sumsOfSquares[row], tops[part]);
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            threads.emplace_back(scorePart, part);
        }
        scorePart(0);
    }
    return TopHits::merged(tops, limit);
}

// Reads only the rowid and the vector of each candidate; the winners are loaded afterwards. The
// FROM, JOIN and WHERE are those of the full row statement, so the rows come in its order.
std::string candidateStatement(const VectorCache::Key& key) {
    std::string sql = "SELECT c.rowid, c.embedding\nFROM document_chunks c\n";
    if (key.matterId) {
        sql += "JOIN documents d ON d.id = c.document_id\n";
    }
    sql += "WHERE c.embedding IS NOT NULL";
    if (key.embeddingModel) {
        sql += " AND c.embedding_model = ?";
    }
    if (key.matterId) {
        sql += " AND d.matter_id = ?";
    }
    if (!key.documentIds.empty()) {
        sql += " AND c.document_id IN (" + placeholders(key.documentIds.size()) + ")";
    }
    return sql + ";";
}

} // namespace

std::vector<DocumentChunk> VectorStore::searchFTS(const std::string& query,
                                                  const std::vector<std::string>& documentIds,
                                                  const std::optional<std::string>& matterId,
                                                  int limit) {
    const std::optional<std::string> matter = matterFilter(matterId);
    std::string conditions = "chunks_fts MATCH ?";
    if (matter) {
        conditions += " AND d.matter_id = ?";
    }
    if (!documentIds.empty()) {
        conditions += " AND c.document_id IN (" + placeholders(documentIds.size()) + ")";
    }
    std::string sql = "SELECT " + std::string(rows::chunkColumns) +
                      "\nFROM chunks_fts f\nJOIN document_chunks c ON f.chunk_id = c.id\n";
    if (matter) {
        sql += "JOIN documents d ON d.id = c.document_id\n";
    }
    sql += "WHERE " + conditions + "\nORDER BY rank\nLIMIT ?;";

    SQLiteDatabase::Statement statement = rows::prepareOrThrow(m_database, sql, searchFtsOp);
    Binder binder(statement.handle());
    binder.text(query);
    if (matter) {
        binder.text(*matter);
    }
    for (const std::string& id : documentIds) {
        binder.text(id);
    }
    binder.int32(limit);
    binder.check(m_database, searchFtsOp);
    return rows::readChunks(m_database, statement.handle(), searchFtsOp);
}

namespace {

VectorCache::Key vectorKey(const std::vector<std::string>& documentIds,
                           const std::optional<std::string>& embeddingModel,
                           const std::optional<std::string>& matterId) {
    VectorCache::Key key;
    if (embeddingModel && !embeddingModel->empty()) {
        key.embeddingModel = *embeddingModel;
    }
    key.matterId = matterFilter(matterId);
    key.documentIds = documentIds;
    return key;
}

// Reads every candidate vector of `key` in the statement's order, offering each to `offer` (with
// its row number in that order) and keeping them in `cache` when they fit; their rowids.
std::vector<std::int64_t> readVectorCandidates(
    SQLiteDatabase& database, VectorCache& cache, const VectorCache::Key& key,
    const DatabaseVersion& version,
    const std::function<void(std::size_t, const std::vector<float>&, float)>& offer) {
    SQLiteDatabase::Statement statement =
        rows::prepareOrThrow(database, candidateStatement(key), searchVectorOp);
    Binder binder(statement.handle());
    if (key.embeddingModel) {
        binder.text(*key.embeddingModel);
    }
    if (key.matterId) {
        binder.text(*key.matterId);
    }
    for (const std::string& id : key.documentIds) {
        binder.text(id);
    }
    binder.check(database, searchVectorOp);

    std::shared_ptr<VectorCandidates> filling = cache.enabled() ? cache.takeBuffer() : nullptr;
    std::vector<std::int64_t> rowids;
    std::vector<float> vector;
    sqlite3_stmt* s = statement.handle();
    while (rows::stepRead(database, s, searchVectorOp)) {
        const void* blob = sqlite3_column_blob(s, 1);
        const int bytes = sqlite3_column_bytes(s, 1);
        if (!blob || bytes < 4 || bytes % 4 != 0) {
            continue; // not a vector: never a candidate
        }
        vector.resize(static_cast<std::size_t>(bytes) / 4);
        std::memcpy(vector.data(), blob, static_cast<std::size_t>(bytes));
        const float squares = AcceleratedMath::sumOfSquares(vector.data(), vector.size());
        if (offer) {
            offer(rowids.size(), vector, squares);
        }
        rowids.push_back(sqlite3_column_int64(s, 0));
        if (filling) {
            filling->add(rowids.back(), vector.data(), vector.size(), squares);
            if (filling->bytes() > cache.maximumBytes()) {
                filling.reset(); // too large to keep: this read streams to the end
            }
        }
    }
    if (filling) {
        cache.store(key, version, filling);
    }
    return rowids;
}

} // namespace

void VectorStore::prepareVectorSearch(const std::vector<std::string>& documentIds,
                                      const std::optional<std::string>& embeddingModel,
                                      const std::optional<std::string>& matterId) {
    if (!m_vectorCache->enabled()) {
        return;
    }
    const VectorCache::Key key = vectorKey(documentIds, embeddingModel, matterId);
    std::unique_lock guard = m_database.lock();
    const DatabaseVersion version =
        DatabaseVersion::current(m_database, searchVectorOp.code, searchVectorOp.prepareText);
    if (!m_vectorCache->find(key, version)) {
        readVectorCandidates(m_database, *m_vectorCache, key, version, {});
    }
}

std::vector<VectorStore::ScoredChunk>
VectorStore::searchVector(const std::vector<float>& queryEmbedding,
                          const std::vector<std::string>& documentIds,
                          const std::optional<std::string>& embeddingModel,
                          const std::optional<std::string>& matterId, int limit) {
    if (queryEmbedding.empty() || limit <= 0) {
        return {};
    }
    const VectorCache::Key key = vectorKey(documentIds, embeddingModel, matterId);

    // The whole search runs under the connection's lock: the rows it scores, the cache it
    // trusts and the winning rows it loads all belong to one state of the database.
    std::unique_lock guard = m_database.lock();
    const DatabaseVersion version =
        DatabaseVersion::current(m_database, searchVectorOp.code, searchVectorOp.prepareText);

    const float* query = queryEmbedding.data();
    const std::size_t length = queryEmbedding.size();
    const float querySquares = AcceleratedMath::sumOfSquares(query, length);
    auto score = [&](std::size_t row, const float* vector, float vectorSquares, TopHits& top) {
        const float similarity = AcceleratedMath::cosineFromParts(
            AcceleratedMath::dotProduct(query, vector, length), querySquares, vectorSquares);
        if (!(similarity < 0)) {
            top.offer(similarity, row);
        }
    };

    std::shared_ptr<const VectorCandidates> candidates = m_vectorCache->find(key, version);
    std::vector<std::int64_t> rowids; // of the rows read when there was no cache entry
    std::vector<TopHits::Hit> hits;
    if (candidates) {
        hits = bestCached(*candidates, length, limit, score);
    } else {
        TopHits top(limit);
        rowids = readVectorCandidates(
            m_database, *m_vectorCache, key, version,
            [&](std::size_t row, const std::vector<float>& vector, float squares) {
                if (vector.size() == length) {
                    score(row, vector.data(), squares, top);
                }
            });
        hits = std::move(top).sorted();
    }

    std::vector<ScoredChunk> result;
    result.reserve(hits.size());
    SQLiteDatabase::Statement load = rows::prepareOrThrow(
        m_database,
        "SELECT " + std::string(rows::chunkColumns) + " FROM document_chunks c WHERE c.rowid = ?;",
        searchVectorOp);
    for (const TopHits::Hit& hit : hits) {
        const std::int64_t rowid = candidates ? candidates->rowids[hit.row] : rowids[hit.row];
        sqlite3_reset(load.handle());
        Binder(load.handle()).int64(rowid).check(m_database, searchVectorOp);
        if (rows::stepRead(m_database, load.handle(), searchVectorOp)) {
            result.push_back(ScoredChunk{rows::readChunk(load.handle()), hit.score});
        }
    }
    return result;
}

} // namespace kestrova

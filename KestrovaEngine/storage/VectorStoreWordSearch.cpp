// The full-text search for a question's plain words: the ranking of searchFTS for their OR query,
// restricted to the rows it can return before ranking instead of after.
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>

#include <algorithm>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/FullTextRanker.h"
#include "KestrovaEngine/storage/FullTextRowLengths.h"
#include "KestrovaEngine/storage/FullTextRowMap.h"
#include "KestrovaEngine/storage/FullTextTable.h"
#include "KestrovaEngine/storage/FullTextTermCache.h"
#include "KestrovaEngine/storage/FullTextVocabulary.h"
#include "KestrovaEngine/storage/StoredRows.h"
#include "KestrovaEngine/storage/VectorCache.h"

namespace kestrova {

using rows::Binder;
using rows::Operation;
using rows::placeholders;

namespace {

constexpr Operation wordSearchOp{
    16, "Failed to prepare searchFTS statement: ", "Failed to prepare searchFTS statement: "};

// Restricting pays while the rows asked for are a small share of the table; beyond this share
// of the documents, every row is ranked and the filter applied to the best ones.
constexpr std::size_t restrictShare = 4;
// When the filter turns away too many of the best rows, the next pass keeps this many times more.
constexpr std::size_t widening = 16;

std::int64_t countOf(SQLiteDatabase& database, const std::string& sql,
                     const std::optional<std::string>& value) {
    SQLiteDatabase::Statement s = rows::prepareOrThrow(database, sql, wordSearchOp);
    if (value) {
        Binder(s.handle()).text(*value).check(database, wordSearchOp);
    }
    return rows::stepRead(database, s.handle(), wordSearchOp) ? sqlite3_column_int64(s.handle(), 0)
                                                              : 0;
}

// The full-text rows whose chunk row belongs to one of the documents (and to the Matter), from
// the row map; ascending, without repeats. The chunk ids are compared without conversion, as the
// map keeps them: a chunk id held as a number is a case searchFTS alone handles (see below).
std::vector<std::int64_t> candidateRows(SQLiteDatabase& database,
                                        const std::vector<std::string>& documentIds,
                                        const std::optional<std::string>& matter) {
    std::string sql = "SELECT m.fts_rowid FROM main.document_chunks c\n";
    if (matter) {
        sql += "JOIN main.documents d ON d.id = c.document_id\n";
    }
    sql += "JOIN temp.kestrova_fts_rows m ON m.chunk_id = +c.id\nWHERE ";
    if (!documentIds.empty()) {
        sql += "c.document_id IN (" + placeholders(documentIds.size()) + ")";
    }
    if (matter) {
        sql += documentIds.empty() ? "d.matter_id = ?" : " AND d.matter_id = ?";
    }
    SQLiteDatabase::Statement s = rows::prepareOrThrow(database, sql + ";", wordSearchOp);
    Binder binder(s.handle());
    for (const std::string& id : documentIds) {
        binder.text(id);
    }
    if (matter) {
        binder.text(*matter);
    }
    binder.check(database, wordSearchOp);
    std::vector<std::int64_t> rowids;
    while (rows::stepRead(database, s.handle(), wordSearchOp)) {
        rowids.push_back(sqlite3_column_int64(s.handle(), 0));
    }
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    return rowids;
}

// searchFTS's own join and filters for one full-text row: what it returns for that row, if it
// returns it at all.
class RowFilter {
public:
    RowFilter(SQLiteDatabase& database, const std::vector<std::string>& documentIds,
              const std::optional<std::string>& matter)
        : m_database(database), m_documentIds(documentIds), m_matter(matter),
          m_statement(rows::prepareOrThrow(database, statementText(), wordSearchOp)) {}

    void append(std::int64_t rowid, std::vector<DocumentChunk>& out) {
        sqlite3_stmt* s = m_statement.handle();
        sqlite3_reset(s);
        Binder binder(s);
        binder.int64(rowid);
        if (m_matter) {
            binder.text(*m_matter);
        }
        for (const std::string& id : m_documentIds) {
            binder.text(id);
        }
        binder.check(m_database, wordSearchOp);
        while (rows::stepRead(m_database, s, wordSearchOp)) {
            out.push_back(rows::readChunk(s));
        }
    }

private:
    std::string statementText() const {
        std::string sql = "SELECT " + std::string(rows::chunkColumns) +
                          "\nFROM chunks_fts f\nJOIN document_chunks c ON f.chunk_id = c.id\n";
        if (m_matter) {
            sql += "JOIN documents d ON d.id = c.document_id\n";
        }
        sql += "WHERE f.rowid = ?";
        if (m_matter) {
            sql += " AND d.matter_id = ?";
        }
        if (!m_documentIds.empty()) {
            sql += " AND c.document_id IN (" + placeholders(m_documentIds.size()) + ")";
        }
        return sql + ";";
    }

    SQLiteDatabase& m_database;
    const std::vector<std::string>& m_documentIds;
    const std::optional<std::string>& m_matter;
    SQLiteDatabase::Statement m_statement;
};

} // namespace

std::string VectorStore::fullTextWordsQuery(const std::vector<std::string>& words) {
    return fulltext::anyOfQuery(words);
}

DatabaseVersion VectorStore::currentFullTextRows(const Operation& op) {
    const DatabaseVersion before = DatabaseVersion::current(m_database, op.code, op.prepareText);
    const bool current = m_fullTextRows->isCurrent(before);
    if (current && m_fullTextRows->hasTable()) {
        return before;
    }
    try {
        // The searches read the map with SQL: rows held in memory go into its table.
        m_database.inTransaction([&] {
            if (!current) {
                m_fullTextRows->rebuild();
            }
            m_fullTextRows->ensureTable();
        });
    } catch (...) {
        m_fullTextRows->invalidate();
        throw;
    }
    // Only the connection's TEMP map was written: the file's data, and so what the vector cache
    // and the row counts hold, is as it was.
    const DatabaseVersion now = DatabaseVersion::current(m_database, op.code, op.prepareText);
    m_fullTextRows->markCurrent(now);
    m_vectorCache->advance(before, now);
    m_termCounts->advance(before, now);
    m_rowLengths->advance(before, now);
    m_vocabulary->advance(before, now);
    return now;
}

std::vector<DocumentChunk>
VectorStore::searchFullTextWords(const std::vector<std::string>& words,
                                 const std::vector<std::string>& documentIds,
                                 const std::optional<std::string>& matterId, int limit) {
    const std::string query = fulltext::anyOfQuery(words);
    if (words.empty() || limit <= 0) {
        return searchFTS(query, documentIds, matterId, limit);
    }
    const std::optional<std::string> matter = rows::matterFilter(matterId);

    // One state of the database from the counts to the rows returned.
    std::unique_lock guard = m_database.lock();
    std::optional<std::vector<DocumentChunk>> found;
    try {
        const std::int64_t documents =
            countOf(m_database, "SELECT count(*) FROM main.documents;", std::nullopt);
        const std::int64_t asked =
            !documentIds.empty()
                ? static_cast<std::int64_t>(documentIds.size())
                : (matter
                       ? countOf(m_database,
                                 "SELECT count(*) FROM main.documents WHERE matter_id = ?;", matter)
                       : documents);
        const bool restrict = asked * static_cast<std::int64_t>(restrictShare) <= documents;

        DatabaseVersion version =
            DatabaseVersion::current(m_database, wordSearchOp.code, wordSearchOp.prepareText);
        std::optional<std::vector<std::int64_t>> candidates;
        bool numericChunkIds = false;
        if (restrict) {
            version = currentFullTextRows(wordSearchOp);
            // searchFTS matches a chunk id stored as a number with the chunk of that id as text;
            // the map, compared without conversion, would miss it.
            numericChunkIds = countOf(m_database,
                                      "SELECT EXISTS (SELECT 1 FROM temp.kestrova_fts_rows "
                                      "WHERE chunk_id < '');",
                                      std::nullopt) != 0;
            if (!numericChunkIds) {
                candidates = candidateRows(m_database, documentIds, matter);
            }
        }
        if (!numericChunkIds) {
            const fulltext::Totals totals = fulltext::readTotals(m_database, wordSearchOp);
            fulltext::TableTokenizer tokenizer(m_database, wordSearchOp);
            std::vector<std::int64_t> phraseRows;
            for (const std::string& word : words) {
                phraseRows.push_back(fullTextWordRows(word, tokenizer, totals.rowCount, version));
            }
            // Ranking every row looks up every row's length: from memory, not row by row.
            const std::vector<std::uint32_t>* lengths =
                candidates ? nullptr : m_rowLengths->at(m_database, version, wordSearchOp);
            RowFilter filter(m_database, documentIds, matter);
            const std::size_t wanted = static_cast<std::size_t>(limit);
            for (std::size_t kept = wanted;; kept *= widening) {
                std::optional<FullTextRanker::Result> best =
                    m_ranker->best(query, phraseRows, totals, candidates, lengths, kept,
                                   wordSearchOp);
                if (!best) {
                    break; // ranked by FTS5 itself below
                }
                std::vector<DocumentChunk> chunks;
                for (const FullTextRanker::Row& row : best->best) {
                    filter.append(row.rowid, chunks);
                    if (chunks.size() >= wanted) {
                        break;
                    }
                }
                // Every ranked row was looked at, or enough of the best ones pass the filter.
                if (chunks.size() >= wanted || best->best.size() >= best->ranked) {
                    chunks.resize(std::min(chunks.size(), wanted));
                    found = std::move(chunks);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        found.reset(); // searchFTS below reports what is wrong, as it always has
    }
    if (found) {
        return std::move(*found);
    }
    return searchFTS(query, documentIds, matterId, limit);
}

} // namespace kestrova

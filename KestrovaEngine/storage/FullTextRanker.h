// The best rows of a full-text query by FTS5's own BM25 ranking, computed here instead of by
// "ORDER BY rank": FTS5 counts every phrase's rows anew for each statement and ranks every
// matching row before a filter is applied; here the counts come from the caller (kept between
// searches) and only the rows asked for are ranked. The score of a row is exactly the value of
// FTS5's bm25() with its default weights (the same operations in the same order, in double
// precision), and rows of equal score come in rowid order, as FTS5's sorted rows do.
// Thread rules: use only while holding the database's lock; the function it registers lives as
// long as the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/storage/FullTextTable.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace kestrova {

class FullTextReaders;

class FullTextRanker final {
public:
    struct Row {
        double rank = 0; // bm25(): lower is better
        std::int64_t rowid = 0;
    };
    struct Result {
        std::vector<Row> best;  // best first, at most the number asked for
        std::size_t ranked = 0; // rows ranked, the ones left out included
    };

    // Ranking every row of a table of this many rows or more is divided into rowid ranges
    // ranked at once on reader connections of their own (read-only, never checkpointing); below
    // it one pass is quicker than starting them.
    static constexpr std::int64_t defaultPartsFromRows = 50000;

    explicit FullTextRanker(SQLiteDatabase& database,
                            std::int64_t partsFromRows = defaultPartsFromRows);
    ~FullTextRanker();
    FullTextRanker(const FullTextRanker&) = delete;
    FullTextRanker& operator=(const FullTextRanker&) = delete;

    // The best `count` rows matching `query` among `candidates` (ascending rowids; absent: every
    // row). `phraseRows[i]` is the number of rows phrase i of the query matches on its own,
    // which FTS5's ranking weighs the phrase by; `phraseRows` must list every phrase of the
    // query. `lengths` (optional) holds each row's length in tokens by rowid, `unknown` where it
    // is not known. Absent when FTS5 reports another number of phrases or the table's own
    // ranking is not the default one, or inside a transaction of the connection. Throws the
    // operation's error when a statement fails.
    std::optional<Result>
    best(const std::string& query, const std::vector<std::int64_t>& phraseRows,
         const fulltext::Totals& totals, const std::optional<std::vector<std::int64_t>>& candidates,
         const std::vector<std::uint32_t>* lengths, std::size_t count, const rows::Operation& op);

private:
    void registerFunction(const rows::Operation& op);
    bool rankIsDefault(const rows::Operation& op);

    SQLiteDatabase& m_database;
    std::int64_t m_partsFromRows;
    std::unique_ptr<FullTextReaders> m_readers;
    bool m_registered = false;
};

} // namespace kestrova

// The counts BM25 ranking weighs a word by: rows of the full-text table and rows holding a word.
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>

#include <algorithm>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/FullTextTable.h"
#include "KestrovaEngine/storage/FullTextTermCache.h"
#include "KestrovaEngine/storage/FullTextVocabulary.h"
#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova {

using rows::Binder;
using rows::Operation;

namespace {

constexpr Operation termCountsOp{33, "Failed to prepare fullTextTermCounts statement: ",
                                 "Failed to prepare fullTextTermCounts statement: "};

} // namespace

std::int64_t VectorStore::fullTextPhraseRows(const std::string& phrase, std::int64_t tableRows,
                                             const DatabaseVersion& version) {
    if (std::optional<std::int64_t> known = m_termCounts->find(phrase, version)) {
        return *known;
    }
    // The count FTS5's ranking itself weighs the phrase by: the rows the phrase alone matches.
    // From half the table on, a phrase weighs the least there is, however many rows hold it, so
    // counting stops there (a common word's list is the longest to walk).
    SQLiteDatabase::Statement s = rows::prepareOrThrow(
        m_database,
        "SELECT count(*) FROM (SELECT 1 FROM main.chunks_fts WHERE chunks_fts MATCH ?1 LIMIT ?2);",
        termCountsOp);
    Binder(s.handle())
        .text(phrase)
        .int64(tableRows > 0 ? (tableRows + 1) / 2 : -1)
        .check(m_database, termCountsOp);
    const std::int64_t rows = rows::stepRead(m_database, s.handle(), termCountsOp)
                                  ? sqlite3_column_int64(s.handle(), 0)
                                  : 0;
    m_termCounts->store(phrase, rows, version);
    return rows;
}

std::int64_t VectorStore::fullTextWordRows(const std::string& word,
                                           fulltext::TableTokenizer& tokenizer,
                                           std::int64_t tableRows, const DatabaseVersion& version) {
    if (!m_vocabulary->isCurrent(version)) {
        // Stale counts (another connection wrote) are dropped, and read anew for the questions
        // to come; this one counts word by word.
        m_vocabulary->invalidate();
        m_vocabulary->requestLoad();
    } else if (const std::vector<std::string> tokens = tokenizer.tokens(word); tokens.size() == 1) {
        // A quoted word of one token matches exactly the rows that hold that token.
        const std::int64_t rows = *m_vocabulary->rowsHolding(tokens.front(), version);
        return tableRows > 0 ? std::min(rows, (tableRows + 1) / 2) : rows;
    }
    return fullTextPhraseRows(fulltext::quoted(word), tableRows, version);
}

VectorStore::FullTextTermCounts
VectorStore::fullTextTermCounts(const std::vector<std::string>& words) {
    // Every figure comes from one state of the index.
    std::unique_lock guard = m_database.lock();
    const DatabaseVersion version =
        DatabaseVersion::current(m_database, termCountsOp.code, termCountsOp.prepareText);
    FullTextTermCounts counts;
    counts.rowCount = fulltext::readTotals(m_database, termCountsOp).rowCount;
    fulltext::TableTokenizer tokenizer(m_database, termCountsOp);
    for (const std::string& word : words) {
        if (tokenizer.tokens(word).size() != 1) {
            counts.rowsHoldingWord.emplace_back();
            continue;
        }
        counts.rowsHoldingWord.emplace_back(
            fullTextWordRows(word, tokenizer, counts.rowCount, version));
    }
    return counts;
}

} // namespace kestrova

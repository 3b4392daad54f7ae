// What the store reads about chunks_fts itself rather than its rows: the table's tokenizer, the
// totals FTS5 keeps for its ranking, and the FTS5 string form of a plain word.
// Internal to storage. Thread rules: use only while holding the database's lock.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova::fulltext {

// The tokenizer of chunks_fts ("porter unicode61"), as FTS5 itself builds it for the table.
// Throws the operation's error when FTS5 or the tokenizer is not available.
class TableTokenizer final {
public:
    TableTokenizer(SQLiteDatabase& database, const rows::Operation& op);
    ~TableTokenizer();
    TableTokenizer(const TableTokenizer&) = delete;
    TableTokenizer& operator=(const TableTokenizer&) = delete;

    // The tokens of a quoted word of a query.
    std::vector<std::string> tokens(const std::string& word);
    // The distinct tokens of a row's text as FTS5 indexes them (each cut to FTS5's longest
    // token), sorted.
    std::vector<std::string> distinctRowTokens(std::string_view text);

private:
    fts5_tokenizer m_methods{};
    Fts5Tokenizer* m_tokenizer = nullptr;
};

// FTS5 keeps at most this many bytes of a token, of a row's and of a query's alike.
inline constexpr std::size_t longestToken = 32768;

// Reads the SQLite varint at `at` into `value` and moves `at` past it: seven bits a byte, high
// bit set on all but the last, a ninth byte giving all eight bits. False when the record ends
// inside it.
bool readVarint(const unsigned char* bytes, int size, int& at, std::uint64_t& value);

// The FTS5 API of the connection, or null when FTS5 is missing.
fts5_api* fts5Api(SQLiteDatabase& database, const rows::Operation& op);

// FTS5's averages record (rowid 1 of the index's data table): the row count and the token count
// over every column, the figures its BM25 ranking is given. Zero for an empty table or a record
// that cannot be read.
struct Totals {
    std::int64_t rowCount = 0;
    std::int64_t tokenCount = 0;
};
Totals readTotals(SQLiteDatabase& database, const rows::Operation& op);

// `word` as an FTS5 string: in double quotes, each double quote doubled.
std::string quoted(std::string_view word);

// The query `"w1" OR "w2" OR ...` of the words, each quoted.
std::string anyOfQuery(const std::vector<std::string>& words);

} // namespace kestrova::fulltext

// The counts BM25 ranking weighs a word by: rows of the full-text table and rows holding a word.
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>

#include <memory>

#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova {

using rows::Binder;
using rows::Operation;

namespace {

constexpr Operation termCountsOp{33, "Failed to prepare fullTextTermCounts statement: ",
                                 "Failed to prepare fullTextTermCounts statement: "};

// The tokenizer of chunks_fts ("porter unicode61"), as FTS5 itself builds it for the table.
class TableTokenizer final {
public:
    explicit TableTokenizer(SQLiteDatabase& database) {
        fts5_api* api = nullptr;
        {
            SQLiteDatabase::Statement s =
                rows::prepareOrThrow(database, "SELECT fts5(?1);", termCountsOp);
            sqlite3_bind_pointer(s.handle(), 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
            rows::stepRead(database, s.handle(), termCountsOp);
        }
        void* context = nullptr;
        const char* arguments[] = {"unicode61"};
        if (!api || api->xFindTokenizer(api, "porter", &context, &m_methods) != SQLITE_OK ||
            m_methods.xCreate(context, arguments, 1, &m_tokenizer) != SQLITE_OK) {
            throw rows::storeError(database, termCountsOp.code, termCountsOp.prepareText);
        }
    }
    ~TableTokenizer() {
        if (m_tokenizer) {
            m_methods.xDelete(m_tokenizer);
        }
    }
    TableTokenizer(const TableTokenizer&) = delete;
    TableTokenizer& operator=(const TableTokenizer&) = delete;

    // The tokens of a quoted word of a query.
    std::vector<std::string> tokens(const std::string& word) {
        std::vector<std::string> out;
        m_methods.xTokenize(m_tokenizer, &out, FTS5_TOKENIZE_QUERY, word.data(),
                            static_cast<int>(word.size()),
                            [](void* sink, int, const char* token, int size, int, int) {
                                static_cast<std::vector<std::string>*>(sink)->emplace_back(
                                    token, static_cast<std::size_t>(size));
                                return SQLITE_OK;
                            });
        return out;
    }

private:
    fts5_tokenizer m_methods{};
    Fts5Tokenizer* m_tokenizer = nullptr;
};

// The first value of FTS5's averages record (rowid 1 of the index's data table): the row count
// its ranking function is given. A SQLite varint: seven bits a byte, high bit set on all but the
// last, a ninth byte giving all eight bits.
std::int64_t averagesRowCount(const unsigned char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size && i < 9; ++i) {
        if (i == 8) {
            return static_cast<std::int64_t>((value << 8) | bytes[i]);
        }
        value = (value << 7) | (bytes[i] & 0x7f);
        if (!(bytes[i] & 0x80)) {
            return static_cast<std::int64_t>(value);
        }
    }
    return 0; // no record (an empty table) or a cut-off one: nothing is known
}

} // namespace

VectorStore::FullTextTermCounts
VectorStore::fullTextTermCounts(const std::vector<std::string>& words) {
    // Every figure comes from one state of the index.
    std::unique_lock guard = m_database.lock();
    FullTextTermCounts counts;
    {
        SQLiteDatabase::Statement s = rows::prepareOrThrow(
            m_database, "SELECT block FROM chunks_fts_data WHERE id = 1;", termCountsOp);
        if (rows::stepRead(m_database, s.handle(), termCountsOp)) {
            counts.rowCount = averagesRowCount(
                static_cast<const unsigned char*>(sqlite3_column_blob(s.handle(), 0)),
                sqlite3_column_bytes(s.handle(), 0));
        }
    }
    // Created once per connection: creating it is a write, which makes derived data (the
    // vector cache) be read once more, so it is never run when the table is there.
    bool present = false;
    {
        SQLiteDatabase::Statement s =
            rows::prepareOrThrow(m_database,
                                 "SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = "
                                 "'kestrova_fts_terms';",
                                 termCountsOp);
        present = rows::stepRead(m_database, s.handle(), termCountsOp);
    }
    if (!present) {
        m_database.execute("CREATE VIRTUAL TABLE temp.kestrova_fts_terms USING "
                           "fts5vocab(main, chunks_fts, row);");
    }
    SQLiteDatabase::Statement lookup = rows::prepareOrThrow(
        m_database, "SELECT doc FROM temp.kestrova_fts_terms WHERE term = ?;", termCountsOp);
    TableTokenizer tokenizer(m_database);
    for (const std::string& word : words) {
        std::vector<std::string> tokens = tokenizer.tokens(word);
        if (tokens.size() != 1) {
            counts.rowsHoldingWord.emplace_back();
            continue;
        }
        sqlite3_reset(lookup.handle());
        Binder(lookup.handle()).text(tokens.front()).check(m_database, termCountsOp);
        counts.rowsHoldingWord.emplace_back(
            rows::stepRead(m_database, lookup.handle(), termCountsOp)
                ? sqlite3_column_int64(lookup.handle(), 0)
                : 0);
    }
    return counts;
}

} // namespace kestrova

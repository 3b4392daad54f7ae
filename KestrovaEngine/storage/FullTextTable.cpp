/*
 * Works beneath the SQL surface of chunks_fts: it fetches FTS5's C interface through a bound
 * pointer, runs text through a tokenizer created from it, decodes the totals record byte by byte,
 * and builds quoted query strings. Both token methods share the one tokenizer instance the
 * constructor creates and the destructor deletes.
 */
#include "KestrovaEngine/storage/FullTextTable.h"

#include <algorithm>

namespace kestrova::fulltext {

// Bytes 0x81 0x00 give 1, then 1 * 128 + 0 = 128, and leave `at` two further on. On false, `value`
// holds only the bits read so far and must not be used.
bool readVarint(const unsigned char* bytes, int size, int& at, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= size) {
            return false;
        }
        const unsigned char byte = bytes[at++];
        // Eight bytes have given 56 bits; the ninth adds 8 whole ones to fill 64, so its high bit
        // is data and not a sign that more follows.
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) {
            return true;
        }
    }
    return true;
}

fts5_api* fts5Api(SQLiteDatabase& database, const rows::Operation& op) {
    fts5_api* api = nullptr;
    SQLiteDatabase::Statement s = rows::prepareOrThrow(database, "SELECT fts5(?1);", op);
    // fts5() writes the interface's address through this pointer when the statement is stepped.
    // The type string must match exactly, or SQLite hands the function a null pointer and `api`
    // stays null.
    sqlite3_bind_pointer(s.handle(), 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    rows::stepRead(database, s.handle(), op);
    return api;
}

TableTokenizer::TableTokenizer(SQLiteDatabase& database, const rows::Operation& op) {
    fts5_api* api = fts5Api(database, op);
    void* context = nullptr;
    // porter wraps another tokenizer, named by its first argument: unicode61 splits and folds the
    // text, then porter stems each token.
    const char* arguments[] = {"unicode61"};
    if (!api || api->xFindTokenizer(api, "porter", &context, &m_methods) != SQLITE_OK ||
        m_methods.xCreate(context, arguments, 1, &m_tokenizer) != SQLITE_OK) {
        throw rows::storeError(database, op.code, op.prepareText);
    }
}

TableTokenizer::~TableTokenizer() {
    if (m_tokenizer) {
        m_methods.xDelete(m_tokenizer);
    }
}

std::vector<std::string> TableTokenizer::tokens(const std::string& word) {
    std::vector<std::string> out;
    // The callback is a plain C function pointer and cannot capture, so the vector travels through
    // the context argument. Tokens keep their order and repeats.
    m_methods.xTokenize(m_tokenizer, &out, FTS5_TOKENIZE_QUERY, word.data(),
                        static_cast<int>(word.size()),
                        [](void* sink, int, const char* token, int size, int, int) {
                            static_cast<std::vector<std::string>*>(sink)->emplace_back(
                                token, static_cast<std::size_t>(size));
                            return SQLITE_OK;
                        });
    return out;
}

std::vector<std::string> TableTokenizer::distinctRowTokens(std::string_view text) {
    std::vector<std::string> out;
    m_methods.xTokenize(m_tokenizer, &out, FTS5_TOKENIZE_DOCUMENT, text.data(),
                        static_cast<int>(text.size()),
                        [](void* sink, int, const char* token, int size, int, int) {
                            // Cutting comes before sorting, so tokens that differ only beyond the
                            // limit become equal and count once.
                            static_cast<std::vector<std::string>*>(sink)->emplace_back(
                                token, std::min(static_cast<std::size_t>(size), longestToken));
                            return SQLITE_OK;
                        });
    // unique() drops only neighbouring repeats, hence the sort first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

Totals readTotals(SQLiteDatabase& database, const rows::Operation& op) {
    SQLiteDatabase::Statement s =
        rows::prepareOrThrow(database, "SELECT block FROM main.chunks_fts_data WHERE id = 1;", op);
    if (!rows::stepRead(database, s.handle(), op)) {
        return {};
    }
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s.handle(), 0));
    const int size = sqlite3_column_bytes(s.handle(), 0);
    int at = 0;
    std::uint64_t value = 0;
    if (!bytes || !readVarint(bytes, size, at, value)) {
        return {}; // a cut-off record: nothing is known
    }
    // A record of bytes 3, 10, 20 gives 3 rows and 10 + 20 = 30 tokens.
    Totals totals{static_cast<std::int64_t>(value), 0};
    // One total per column follows; FTS5 adds them up for a whole row's ranking.
    while (at < size && readVarint(bytes, size, at, value)) {
        totals.tokenCount += static_cast<std::int64_t>(value);
    }
    return totals;
}

// For example, a"b becomes "a""b". Inside the quotes, words such as OR or NOT are plain text to
// FTS5.
std::string quoted(std::string_view word) {
    std::string out = "\"";
    for (char c : word) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string anyOfQuery(const std::vector<std::string>& words) {
    std::string query;
    for (const std::string& word : words) {
        // A quoted word has at least its two quotes, so the query is empty only before the first
        // word. No words give an empty string.
        if (!query.empty()) {
            query += " OR ";
        }
        query += fulltext::quoted(word);
    }
    return query;
}

} // namespace kestrova::fulltext

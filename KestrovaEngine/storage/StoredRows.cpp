/*
 * Converts records to statement placeholders and stepped rows back to records, purely by position:
 * the n-th bound value and the n-th column read must agree with the column lists in the SQL. A
 * write prepares a statement, chains binds through Binder, calls check() and then stepWrite(); a
 * read loops on stepRead() and decodes each row before stepping again. Decoding is lenient, with
 * defaults for NULL or malformed optional data, while SQLite failures become a "VectorStore"
 * error. Adding a column means changing the SQL, the bind function and the read function together.
 */
#include "KestrovaEngine/storage/StoredRows.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::rows {
namespace {

const char* chars(const unsigned char* text) {
    return reinterpret_cast<const char*>(text);
}

// A Matter id as read back: NULL or blank means the built-in Matter.
std::string readMatterId(sqlite3_stmt* statement, int column) {
    std::string id = columnText(statement, column, Matter::defaultId);
    return unicode::isBlank(id) ? std::string(Matter::defaultId) : id;
}

// Without a result the caller binds NULL, so the chunk is still stored with its page number and
// only the box is lost.
std::optional<std::string> encodeBox(const SemanticAnchor::NormalizedRect& box) {
    try {
        return json::dump(box.toJson());
    } catch (const json::JsonError&) {
        return std::nullopt; // a non-finite field cannot be written as JSON
    }
}

// NULL, text that is not JSON and JSON that is not a rectangle all give no box, so a damaged box
// does not stop its chunk from being read.
std::optional<SemanticAnchor::NormalizedRect> decodeBox(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    std::optional<json::Value> value = json::tryParse(*text);
    if (!value) {
        return std::nullopt;
    }
    try {
        return SemanticAnchor::NormalizedRect::fromJson(*value);
    } catch (const json::JsonError&) {
        return std::nullopt;
    }
}

} // namespace

// The message is taken from the connection at this moment, so call it right after the failing
// SQLite call, before another call replaces the message.
EngineError storeError(const SQLiteDatabase& database, std::int64_t code, std::string_view text) {
    return EngineError(std::string("VectorStore"), code,
                       std::string(text) + database.lastErrorMessage());
}

SQLiteDatabase::Statement prepareOrThrow(SQLiteDatabase& database, const std::string& sql,
                                         const Operation& operation) {
    std::optional<SQLiteDatabase::Statement> statement = database.prepare(sql);
    if (!statement) {
        throw storeError(database, operation.code, operation.prepareText);
    }
    return std::move(*statement);
}

// The index moves on even after a failure, so later values keep their own placeholders. If
// placeholders 3 and 5 both fail, m_failure keeps the code from 3.
void Binder::note(int rc) {
    if (rc != SQLITE_OK && m_failure == 0) {
        m_failure = rc;
    }
    ++m_index;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as the
// json::dump result in bindSession may be gone before the statement is stepped.
Binder& Binder::text(std::string_view value) {
    // A zero-length text must still be a text, not NULL: give SQLite a non-null pointer.
    note(sqlite3_bind_text64(m_statement, m_index, value.data() ? value.data() : "", value.size(),
                             SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Binder& Binder::optionalText(const std::optional<std::string>& value) {
    return value ? text(*value) : null();
}

Binder& Binder::null() {
    note(sqlite3_bind_null(m_statement, m_index));
    return *this;
}

// The range is tested before the cast, which would otherwise change the number: 2147483648 is one
// above the limit and sets m_outOfRange. The placeholder is skipped but still counted, and check()
// reports it.
Binder& Binder::int32(std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        m_outOfRange = true;
        ++m_index;
        return *this;
    }
    note(sqlite3_bind_int(m_statement, m_index, static_cast<int>(value)));
    return *this;
}

Binder& Binder::int64(std::int64_t value) {
    note(sqlite3_bind_int64(m_statement, m_index, value));
    return *this;
}

Binder& Binder::real(double value) {
    note(sqlite3_bind_double(m_statement, m_index, value));
    return *this;
}

// SQLite binds NULL for a null data pointer, so a zero-length blob is given the address of a
// static byte to remain a blob. The data is copied, as for text.
Binder& Binder::blob(const void* data, std::size_t size) {
    static const char empty = 0;
    note(sqlite3_bind_blob64(m_statement, m_index, size ? data : &empty, size, SQLITE_TRANSIENT));
    return *this;
}

// Call it after the last bind and before the step. The range case has its own text because SQLite
// was never called for that value and has no message about it.
void Binder::check(const SQLiteDatabase& database, const Operation& operation) const {
    if (m_outOfRange) {
        throw EngineError(std::string("VectorStore"), operation.code,
                          std::string(operation.failureText) +
                              "integer value out of the 32-bit range");
    }
    if (m_failure != 0) {
        throw storeError(database, operation.code, operation.failureText);
    }
}

// A row counts as a failure too, so a write that returns rows, such as one with a RETURNING
// clause, does not fit here.
void stepWrite(SQLiteDatabase& database, sqlite3_stmt* statement, const Operation& operation) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        throw storeError(database, operation.code, operation.failureText);
    }
}

// The error uses prepareText, which for reads is the same as failureText.
bool stepRead(SQLiteDatabase& database, sqlite3_stmt* statement, const Operation& operation) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw storeError(database, operation.code, operation.prepareText);
}

// The text must be fetched before its size, because sqlite3_column_text may convert the value and
// sqlite3_column_bytes then counts the converted bytes. The explicit length keeps characters after
// an embedded zero byte.
std::string columnText(sqlite3_stmt* statement, int column, std::string_view whenNull) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) {
        return std::string(whenNull);
    }
    return std::string(chars(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Keeps NULL apart from an empty text. The type is asked first, since SQLite leaves it undefined
// once a value has been converted.
std::optional<std::string> columnOptionalText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return columnText(statement, column);
}

// The value is seconds since 1970, as Binder::date writes it; NULL reads as 0, the start of 1970.
Date columnDate(sqlite3_stmt* statement, int column) {
    return Date{sqlite3_column_double(statement, column)};
}

// A blob of 1536 bytes gives 384 floats, while 10 bytes gives none because 10 is not a multiple of
// 4. memcpy avoids relying on the alignment of SQLite's buffer. The floats are in the byte order
// of the machine that wrote them.
std::optional<std::vector<float>> decodeEmbedding(const void* data, int size) {
    if (!data || size < 4 || size % 4 != 0) {
        return std::nullopt;
    }
    std::vector<float> vector(static_cast<std::size_t>(size) / 4);
    std::memcpy(vector.data(), data, static_cast<std::size_t>(size));
    return vector;
}

// Binds 11 values in the order of documentColumns. Both bookmark branches bind exactly one value;
// skipping the null would shift the later fields by one placeholder.
void bindDocument(Binder& binder, const Document& d) {
    binder.text(d.id).text(d.title).text(d.filePath).text(d.fileType);
    if (d.securityBookmark) {
        binder.blob(d.securityBookmark->data(), d.securityBookmark->size());
    } else {
        binder.null();
    }
    binder.int64(d.fileSizeBytes).text(d.contentHash).int32(d.totalPagesOrSections);
    binder.text(d.matterId).date(d.createdAt).date(d.updatedAt);
}

Document readDocument(sqlite3_stmt* s) {
    Document d;
    d.id = columnText(s, 0);
    d.title = columnText(s, 1);
    d.filePath = columnText(s, 2);
    d.fileType = columnText(s, 3);
    // SQLite owns this buffer and may free it at the next step, so the bytes are copied out. A
    // zero-length bookmark reads back as none, the same as NULL.
    const void* bookmark = sqlite3_column_blob(s, 4);
    const int bookmarkSize = sqlite3_column_bytes(s, 4);
    if (bookmark && bookmarkSize > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(bookmark);
        d.securityBookmark = Bytes(bytes, bytes + bookmarkSize);
    }
    d.fileSizeBytes = sqlite3_column_int64(s, 5);
    d.contentHash = columnText(s, 6);
    d.totalPagesOrSections = sqlite3_column_int(s, 7);
    d.matterId = readMatterId(s, 8);
    d.createdAt = columnDate(s, 9);
    d.updatedAt = columnDate(s, 10);
    return d;
}

// Binds 14 values in the order of chunkColumns. Each anchor branch binds six of them, from
// anchor_type to bounding_box_json, with null for the columns its kind does not use; a changed
// branch must still bind six.
void bindChunk(Binder& binder, const DocumentChunk& c) {
    binder.text(c.id).text(c.documentId).int32(c.chunkIndex).text(c.textContent);
    binder.int32(c.tokenCount);
    if (const SemanticAnchor::Page* page = c.anchor.asPage()) {
        binder.text("page").int32(page->pageNumber).null().null().null();
        std::optional<std::string> box;
        if (page->boundingBox) {
            box = encodeBox(*page->boundingBox);
        }
        binder.optionalText(box);
    } else if (const SemanticAnchor::Heading* heading = c.anchor.asHeading()) {
        binder.text("heading").null().text(heading->title).null().null().null();
    } else {
        // Reached for an anchor that is neither page nor heading, which is taken to be a sheet
        // row; a further anchor kind needs its own branch before this one.
        const SemanticAnchor::SheetRow* row = c.anchor.asSheetRow();
        binder.text("sheet_row").null().null().text(row->sheetName).text(row->rowRange).null();
    }
    // An empty vector is stored as NULL, which decodeEmbedding returns as none. The size is in
    // bytes, so 384 floats bind 1536.
    if (c.embedding && !c.embedding->empty()) {
        binder.blob(c.embedding->data(), c.embedding->size() * sizeof(float));
    } else {
        binder.null();
    }
    binder.text(c.embeddingModel).date(c.createdAt);
}

DocumentChunk readChunk(sqlite3_stmt* s) {
    DocumentChunk c;
    c.id = columnText(s, 0);
    c.documentId = columnText(s, 1);
    c.chunkIndex = sqlite3_column_int(s, 2);
    c.textContent = columnText(s, 3);
    c.tokenCount = sqlite3_column_int(s, 4);
    const std::optional<std::string> anchorType = columnOptionalText(s, 5);
    if (anchorType == "page") {
        c.anchor =
            SemanticAnchor::page(sqlite3_column_int(s, 6), decodeBox(columnOptionalText(s, 10)));
    } else if (anchorType == "heading") {
        c.anchor = SemanticAnchor::heading(columnText(s, 7));
    } else if (anchorType == "sheet_row") {
        c.anchor = SemanticAnchor::sheetRow(columnText(s, 8), columnText(s, 9));
    } else {
        // A NULL or unknown anchor type becomes page 1, so the chunk stays readable with a valid
        // anchor.
        c.anchor = SemanticAnchor::page(1);
    }
    c.embedding = decodeEmbedding(sqlite3_column_blob(s, 11), sqlite3_column_bytes(s, 11));
    c.embeddingModel = columnText(s, 12);
    c.createdAt = columnDate(s, 13);
    return c;
}

// Binds eight values in the order readSession reads them. The document ids go into one column as a
// JSON array, and a session without documents stores [] rather than NULL.
void bindSession(Binder& binder, const ChatSession& session) {
    json::Value ids = json::Value::array();
    for (const std::string& id : session.documentIds) {
        ids.push_back(id);
    }
    binder.text(session.id).text(session.title).text(json::dump(ids)).text(session.modelIdentifier);
    binder.int32(session.isLocalModeOnly ? 1 : 0).text(session.matterId);
    binder.date(session.createdAt).date(session.updatedAt);
}

ChatSession readSession(sqlite3_stmt* s) {
    ChatSession session;
    session.id = columnText(s, 0);
    session.title = columnText(s, 1, "Chat");
    const std::optional<json::Value> ids = json::tryParse(columnText(s, 2, "[]"));
    if (ids && ids->is_array()) {
        // The list is taken whole or not at all: ["a", 1] yields no ids, not just "a".
        bool allText = true;
        for (const json::Value& id : *ids) {
            allText = allText && id.is_string();
        }
        if (allText) {
            for (const json::Value& id : *ids) {
                session.documentIds.push_back(id.get<std::string>());
            }
        }
    }
    session.modelIdentifier = columnText(s, 3);
    // Any nonzero number counts as true, and NULL reads as 0, so as false.
    session.isLocalModeOnly = sqlite3_column_int64(s, 4) != 0;
    session.matterId = readMatterId(s, 5);
    session.createdAt = columnDate(s, 6);
    session.updatedAt = columnDate(s, 7);
    return session;
}

// Binds seven values in the order readMessage reads them. Citations that cannot be written become
// NULL, so the message itself is still saved.
void bindMessage(Binder& binder, const ChatMessage& m) {
    std::optional<std::string> citations;
    try {
        citations = json::dump(CitedAnchor::listToJson(m.citations));
    } catch (const json::JsonError&) {
        citations.reset(); // a non-finite rectangle cannot be written as JSON
    }
    binder.text(m.id).text(m.sessionId).text(ChatMessage::rawValue(m.role)).text(m.content);
    binder.optionalText(m.thinkingContent).optionalText(citations).date(m.createdAt);
}

ChatMessage readMessage(sqlite3_stmt* s) {
    ChatMessage m;
    m.id = columnText(s, 0);
    m.sessionId = columnText(s, 1);
    // A role text that is not recognised reads as a user message instead of failing the row.
    m.role = ChatMessage::roleFromRawValue(columnText(s, 2)).value_or(ChatMessage::Role::user);
    m.content = columnText(s, 3);
    m.thinkingContent = columnOptionalText(s, 4);
    if (const std::optional<std::string> text = columnOptionalText(s, 5)) {
        // Citations that do not parse or do not have the expected shape leave the list empty; the
        // rest of the message is kept.
        if (const std::optional<json::Value> value = json::tryParse(*text)) {
            try {
                m.citations = CitedAnchor::listFromJson(*value);
            } catch (const json::JsonError&) {
                m.citations.clear();
            }
        }
    }
    m.createdAt = columnDate(s, 6);
    return m;
}

// Expects the columns as id, name, created_at, updated_at. Only a NULL name gets the default; an
// empty one is kept.
Matter readMatter(sqlite3_stmt* s) {
    return Matter(columnText(s, 0), columnText(s, 1, Matter::defaultName), columnDate(s, 2),
                  columnDate(s, 3));
}

// The statement must already be bound. If a step fails partway, the exception discards the chunks
// read so far, so a caller never gets a partial list.
std::vector<DocumentChunk> readChunks(SQLiteDatabase& database, sqlite3_stmt* statement,
                                      const Operation& operation) {
    std::vector<DocumentChunk> chunks;
    while (stepRead(database, statement, operation)) {
        chunks.push_back(readChunk(statement));
    }
    return chunks;
}

// A count of 0 gives an empty text, and SQLite accepts the resulting IN () as a list that matches
// nothing. The caller must bind exactly count values.
std::string placeholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "?" : ",?";
    }
    return text;
}

// The trimmed form is returned, so " m1 " filters on "m1"; no result means the query runs without
// a Matter condition.
std::optional<std::string> matterFilter(const std::optional<std::string>& matterId) {
    if (!matterId) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*matterId);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace kestrova::rows

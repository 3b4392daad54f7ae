// The row encodings of the stored records: binding a record's fields to a statement's
// placeholders and decoding a stepped row back into a record, plus the store's error texts.
// Internal to storage. Thread rules: pure functions over a statement the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

struct sqlite3_stmt;

namespace kestrova::rows {

// One operation's code and texts of the domain "VectorStore".
struct Operation {
    std::int64_t code;
    std::string_view prepareText; // "Failed to prepare ... statement: "
    std::string_view failureText; // "Failed to ...: " of a write; equals prepareText for reads
};

// The store's error: the text followed directly by the connection's last message.
EngineError storeError(const SQLiteDatabase& database, std::int64_t code, std::string_view text);

// Compiles `sql`; a text that compiles to nothing is the operation's prepare failure.
SQLiteDatabase::Statement prepareOrThrow(SQLiteDatabase& database, const std::string& sql,
                                         const Operation& operation);

// Binds values to consecutive placeholders from 1. The first failing bind (or a value outside
// the 32-bit range) is remembered and raised by check(), so no statement runs half-bound.
class Binder {
public:
    explicit Binder(sqlite3_stmt* statement) : m_statement(statement) {}
    Binder& text(std::string_view value);
    Binder& optionalText(const std::optional<std::string>& value);
    Binder& null();
    Binder& int32(std::int64_t value);
    Binder& int64(std::int64_t value);
    Binder& real(double value);
    Binder& date(Date value) { return real(value.secondsSince1970); }
    Binder& blob(const void* data, std::size_t size);
    // Throws the operation's failure text when a bind failed.
    void check(const SQLiteDatabase& database, const Operation& operation) const;

private:
    void note(int rc);
    sqlite3_stmt* m_statement;
    int m_index = 1;
    int m_failure = 0; // SQLite's result code of the first failed bind
    bool m_outOfRange = false;
};

// Steps a write once and requires the end of the statement; otherwise throws the operation's
// failure text with SQLite's message.
void stepWrite(SQLiteDatabase& database, sqlite3_stmt* statement, const Operation& operation);

// Steps a read: true for a row, false at the end; any other result throws the operation's error.
bool stepRead(SQLiteDatabase& database, sqlite3_stmt* statement, const Operation& operation);

// Column readers with the defaults for NULL.
std::string columnText(sqlite3_stmt* statement, int column, std::string_view whenNull = {});
std::optional<std::string> columnOptionalText(sqlite3_stmt* statement, int column);
Date columnDate(sqlite3_stmt* statement, int column);
// A stored vector, or none for NULL and for a blob that is not a whole number of floats.
std::optional<std::vector<float>> decodeEmbedding(const void* data, int size);

// The column lists, in the order the decoders read them.
inline constexpr std::string_view documentColumns =
    "id, title, file_path, file_type, security_bookmark, file_size_bytes, content_hash, "
    "total_pages_or_sections, matter_id, created_at, updated_at";
inline constexpr std::string_view chunkColumns =
    "c.id, c.document_id, c.chunk_index, c.text_content, c.token_count, c.anchor_type, "
    "c.page_number, c.heading_title, c.sheet_name, c.row_range, c.bounding_box_json, "
    "c.embedding, c.embedding_model, c.created_at";

void bindDocument(Binder& binder, const Document& document);
Document readDocument(sqlite3_stmt* statement);

void bindChunk(Binder& binder, const DocumentChunk& chunk);
DocumentChunk readChunk(sqlite3_stmt* statement);

void bindSession(Binder& binder, const ChatSession& session);
ChatSession readSession(sqlite3_stmt* statement);

void bindMessage(Binder& binder, const ChatMessage& message);
ChatMessage readMessage(sqlite3_stmt* statement);

Matter readMatter(sqlite3_stmt* statement);

// Steps a statement whose columns are chunkColumns to the end and decodes every row.
std::vector<DocumentChunk> readChunks(SQLiteDatabase& database, sqlite3_stmt* statement,
                                      const Operation& operation);

// `count` SQL placeholders separated by commas ("?,?,?"), for an IN list.
std::string placeholders(std::size_t count);

// The trimmed Matter id when the Matter filter applies: absent for no id or a blank one.
std::optional<std::string> matterFilter(const std::optional<std::string>& matterId);

} // namespace kestrova::rows

// The file format of the database: the schema script that creates every table, index and
// trigger when missing. Running it on an existing file changes nothing.
#pragma once

#include <string_view>

namespace kestrova::schema {

// Creates the tables for matters, documents with their chunks, and chat sessions with their
// messages, plus a full-text table over chunk text. IF NOT EXISTS skips a table that is already
// there, so a column added to this text does not reach existing files. Deleting a document
// cascades to its chunks, and the trigger then removes their chunks_fts rows; SQLite runs the
// cascade only on connections with foreign keys switched on. No trigger fills chunks_fts, so code
// that inserts a chunk has to add its full-text row too. matter_id has no foreign key, so deleting
// a matter leaves its documents and sessions in place.
inline constexpr std::string_view script = R"SQL(CREATE TABLE IF NOT EXISTS matters (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

INSERT OR IGNORE INTO matters (id, name, created_at, updated_at) VALUES ('general', 'General Workspace', 0, 0);

CREATE TABLE IF NOT EXISTS documents (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    file_path TEXT NOT NULL,
    file_type TEXT NOT NULL,
    security_bookmark BLOB,
    file_size_bytes INTEGER NOT NULL,
    content_hash TEXT NOT NULL,
    total_pages_or_sections INTEGER NOT NULL,
    matter_id TEXT NOT NULL DEFAULT 'general',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS document_chunks (
    id TEXT PRIMARY KEY,
    document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    chunk_index INTEGER NOT NULL,
    text_content TEXT NOT NULL,
    token_count INTEGER NOT NULL,
    anchor_type TEXT NOT NULL,
    page_number INTEGER,
    heading_title TEXT,
    sheet_name TEXT,
    row_range TEXT,
    bounding_box_json TEXT,
    embedding BLOB,
    embedding_model TEXT NOT NULL,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS idx_document_chunks_document_id ON document_chunks(document_id);

CREATE VIRTUAL TABLE IF NOT EXISTS chunks_fts USING fts5(
    chunk_id UNINDEXED,
    document_id UNINDEXED,
    text_content,
    tokenize='porter unicode61'
);

CREATE TRIGGER IF NOT EXISTS trg_delete_document_chunks_fts
AFTER DELETE ON document_chunks
FOR EACH ROW
BEGIN
    DELETE FROM chunks_fts WHERE chunk_id = OLD.id;
END;

CREATE TABLE IF NOT EXISTS chat_sessions (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    document_ids_json TEXT NOT NULL,
    model_identifier TEXT NOT NULL,
    is_local_mode_only INTEGER NOT NULL DEFAULT 1,
    matter_id TEXT NOT NULL DEFAULT 'general',
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS chat_messages (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES chat_sessions(id) ON DELETE CASCADE,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    thinking_content TEXT,
    citations_json TEXT,
    created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
)SQL";

// The name of the trigger that removes a deleted chunk's full-text row.
inline constexpr std::string_view chunkDeleteTrigger = "trg_delete_document_chunks_fts";

} // namespace kestrova::schema

/*
 * Checks the SQLite connection the library is built on: the schema a new or older file ends up
 * with, the errors it raises, its transactions, and its use from two threads. Opening does the
 * setup, so many tests only open a database and then compare query results, where each row is one
 * string with its columns joined by "|". Tests about the file itself use a temporary folder and
 * often open the same path twice; the others run on an in-memory database. Expected lists include
 * the built-in matter "general", which opening adds to a new database.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "KestrovaEngine/platform/EngineError.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Lists what the schema defines, without SQLite's own objects and the tables that the full-text
// index creates for itself. The second pattern needs at least one character after "chunks_fts", so
// the index table itself stays in the list.
std::vector<std::string> schemaObjects(SQLiteDatabase& db) {
    return queryRows(db, "SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE "
                         "'sqlite_%' AND name NOT LIKE 'chunks_fts_%' ORDER BY type, name;");
}

} // namespace

// Uses a real file because an in-memory database cannot switch to the write-ahead log checked
// below. The list is exact, so an object added to the schema must be added here too.
TEST(SQLiteDatabase, NewFileGetsTheWholeSchemaAndTheSeedRow) {
    TempDir dir;
    SQLiteDatabase db(dir.file("vantorel.sqlite").string());
    EXPECT_EQ(schemaObjects(db), (std::vector<std::string>{
                                     "index|idx_chat_sessions_matter_id|chat_sessions",
                                     "index|idx_document_chunks_document_id|document_chunks",
                                     "index|idx_documents_matter_id|documents",
                                     "table|chat_messages|chat_messages",
                                     "table|chat_sessions|chat_sessions",
                                     "table|chunks_fts|chunks_fts",
                                     "table|document_chunks|document_chunks",
                                     "table|documents|documents",
                                     "table|matters|matters",
                                     "trigger|trg_delete_document_chunks_fts|document_chunks",
                                 }));
    EXPECT_EQ(queryRows(db, "SELECT id, name, created_at, updated_at FROM matters;"),
              (std::vector<std::string>{"general|General Workspace|0|0"}));
    EXPECT_EQ(queryRows(db, "PRAGMA journal_mode;"), (std::vector<std::string>{"wal"}));
    // SQLite keeps this setting per connection rather than in the file, so each opening has to set
    // it; the cascading deletes depend on it. The busy timeout on the next line is per connection
    // as well, and counts milliseconds.
    EXPECT_EQ(queryInt(db, "PRAGMA foreign_keys;"), 1);
    EXPECT_EQ(queryInt(db, "PRAGMA busy_timeout;"), 5000);
    // Declared types exactly as the file format gives them.
    EXPECT_EQ(queryRows(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM "
                            "pragma_table_info('documents');"),
              (std::vector<std::string>{
                  "id|TEXT|0|NULL|1", "title|TEXT|1|NULL|0", "file_path|TEXT|1|NULL|0",
                  "file_type|TEXT|1|NULL|0", "security_bookmark|BLOB|0|NULL|0",
                  "file_size_bytes|INTEGER|1|NULL|0", "content_hash|TEXT|1|NULL|0",
                  "total_pages_or_sections|INTEGER|1|NULL|0", "matter_id|TEXT|1|'general'|0",
                  "created_at|TIMESTAMP|0|CURRENT_TIMESTAMP|0",
                  "updated_at|TIMESTAMP|0|CURRENT_TIMESTAMP|0"}));
}

// Setup runs on every opening, so it must be harmless on a finished file: the row for "general"
// may be added only when missing, or a user's new name for it would be lost.
TEST(SQLiteDatabase, ReopeningChangesNothingAndKeepsTheRenamedBuiltInMatter) {
    TempDir dir;
    const std::string path = dir.file("db.sqlite").string();
    std::vector<std::string> before;
    {
        SQLiteDatabase db(path);
        db.execute("UPDATE matters SET name = 'Renamed' WHERE id = 'general';");
        // Compares the stored SQL text in creation order, so a table that was dropped and made
        // again would be noticed even if its columns were the same.
        before = queryRows(db, "SELECT type, name, sql FROM sqlite_master ORDER BY rowid;");
    }
    SQLiteDatabase db(path);
    EXPECT_EQ(queryRows(db, "SELECT name FROM matters;"), (std::vector<std::string>{"Renamed"}));
    EXPECT_EQ(queryRows(db, "SELECT type, name, sql FROM sqlite_master ORDER BY rowid;"), before);
}

TEST(SQLiteDatabase, AnOlderFileIsUpgradedInPlace) {
    TempDir dir;
    const std::string path = dir.file("old.sqlite").string();
    {
        // Built with plain SQLite calls, since opening the file through SQLiteDatabase would
        // already give it the current schema.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        // This layout has no matters, chunks or full-text index, and no matter column on documents
        // and sessions. One row in each table shows that the upgrade keeps existing data.
        const char* old = R"(
CREATE TABLE documents (id TEXT PRIMARY KEY, title TEXT NOT NULL, file_path TEXT NOT NULL,
  file_type TEXT NOT NULL, security_bookmark BLOB, file_size_bytes INTEGER NOT NULL,
  content_hash TEXT NOT NULL, total_pages_or_sections INTEGER NOT NULL,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE chat_sessions (id TEXT PRIMARY KEY, title TEXT NOT NULL, document_ids_json TEXT NOT NULL,
  model_identifier TEXT NOT NULL, is_local_mode_only INTEGER NOT NULL DEFAULT 1,
  created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE chat_messages (id TEXT PRIMARY KEY, session_id TEXT NOT NULL REFERENCES
  chat_sessions(id) ON DELETE CASCADE, role TEXT NOT NULL, content TEXT NOT NULL,
  citations_json TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
INSERT INTO documents VALUES ('d1', 'Old', '/old.pdf', 'pdf', NULL, 10, 'h', 2, 5.0, 6.0);
INSERT INTO chat_sessions VALUES ('s1', 'Old chat', '["d1"]', 'm', 1, 7.0, 8.0);
INSERT INTO chat_messages VALUES ('m1', 's1', 'user', 'hello', '[]', 9.0);
)";
        ASSERT_EQ(sqlite3_exec(raw, old, nullptr, nullptr, nullptr), SQLITE_OK);
        // The raw connection is closed before the upgrade opens the same file, so the two never
        // compete for it.
        sqlite3_close(raw);
    }
    SQLiteDatabase db(path);
    VectorStore store(db);
    std::vector<Document> documents = store.fetchAllDocuments();
    ASSERT_EQ(documents.size(), 1u);
    // The old row had no matter, so it must come out in the built-in one; the session below is
    // treated alike.
    EXPECT_EQ(documents[0].matterId, "general");
    EXPECT_EQ(documents[0].title, "Old");
    std::vector<ChatSession> sessions = store.fetchChatSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].matterId, "general");
    EXPECT_EQ(sessions[0].documentIds, std::vector<std::string>{"d1"});
    std::vector<ChatMessage> messages = store.fetchChatMessages("s1");
    ASSERT_EQ(messages.size(), 1u);
    // The old table has no place for this value, so it has to read as absent and not as an empty
    // text.
    EXPECT_FALSE(messages[0].thinkingContent.has_value());
    // These indexes cover a column the old tables lacked, so they can be created only after the
    // upgrade has added it.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM sqlite_master WHERE name IN "
                           "('idx_documents_matter_id', 'idx_chat_sessions_matter_id');"),
              2);
}

// The code tells which stage failed: 1 for opening, 2 for running a script, 3 for compiling a
// statement. The description is SQLite's message without anything added.
TEST(SQLiteDatabase, FailuresCarryTheirCodeAndSQLitesOwnText) {
    TempDir dir;
    // SQLite creates a missing file but not missing folders, so this path cannot be opened.
    EngineError open = errorOf(
        [&] { SQLiteDatabase db((dir.path() / "missing" / "folder" / "db.sqlite").string()); });
    EXPECT_EQ(open.domain(), "SQLiteDatabase");
    EXPECT_EQ(open.code(), 1);
    EXPECT_EQ(open.description(), "unable to open database file");

    SQLiteDatabase db(":memory:");
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM matters;"), 1);
    EngineError script = errorOf([&] { db.execute("SELEKT 1;"); });
    EXPECT_EQ(script.code(), 2);
    EXPECT_EQ(script.description(), "near \"SELEKT\": syntax error");
    // An unknown column is found while compiling, so the error comes from prepare() before
    // anything is stepped.
    EngineError compile = errorOf([&] { db.prepare("SELECT nope FROM matters;"); });
    EXPECT_EQ(compile.code(), 3);
    EXPECT_EQ(compile.description(), "no such column: nope");
    // Text without a statement is no error: SQLite compiles it to nothing, and the result is an
    // empty optional that callers must check.
    EXPECT_FALSE(db.prepare("  -- only a comment").has_value());
}

// SQLite does not read the header when it opens a file, only at the first real access. The failure
// therefore comes from the setup script and has code 2, not the code 1 of a failed opening.
TEST(SQLiteDatabase, AFileThatIsNotADatabaseFailsToOpenAndIsLeftAsItWas) {
    TempDir dir;
    const std::string text(2048, 'x');
    const auto path = dir.write("notes.sqlite", text);
    EngineError error = errorOf([&] { SQLiteDatabase db(path.string()); });
    EXPECT_EQ(error.code(), 2);
    EXPECT_EQ(error.description(), "file is not a database");
    std::ifstream in(path, std::ios::binary);
    // Reads the file back in binary to show that the failed setup changed none of its 2048 bytes.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no journal or log is left beside it";
}

TEST(SQLiteDatabase, AFailedTransactionLeavesNoTraceAndPassesTheBodysError) {
    SQLiteDatabase db(":memory:");
    // The body's return value is passed through to the caller, and its row is committed.
    EXPECT_EQ(db.inTransaction([&] {
        db.execute("INSERT INTO matters (id, name) VALUES ('a', 'A');");
        return 7;
    }),
              7);
    // A plain try block, because the text of the exception is checked too: the body's own error
    // must arrive, not one about the rollback. FAIL() catches the case where nothing is thrown.
    try {
        db.inTransaction([&] {
            db.execute("INSERT INTO matters (id, name) VALUES ('b', 'B');");
            throw std::runtime_error("body failed");
        });
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "body failed");
    }
    // Row "a" of the committed transaction stays, while "b" is gone although its insert had
    // succeeded before the throw.
    EXPECT_EQ(queryRows(db, "SELECT id FROM matters ORDER BY id;"),
              (std::vector<std::string>{"a", "general"}));
    // The connection is usable for the next transaction.
    db.inTransaction([&] { db.execute("INSERT INTO matters (id, name) VALUES ('c', 'C');"); });
    // Three rows: "general", "a" and "c". A transaction left open by the failure would have made
    // the third one fail to begin.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM matters;"), 3);
}

TEST(SQLiteDatabase, TriggerAndCascadeRemoveChunksAndTheirFullTextRows) {
    SQLiteDatabase db(":memory:");
    // Document d1 has chunks c1 and c2, and d2 has c3. The full-text rows are inserted by hand, as
    // the trigger deals only with deletes.
    db.execute(R"(
INSERT INTO documents (id, title, file_path, file_type, file_size_bytes, content_hash,
  total_pages_or_sections) VALUES ('d1', 't', 'p', 'pdf', 1, 'h', 1), ('d2', 't', 'p', 'pdf', 1, 'h', 1);
INSERT INTO document_chunks (id, document_id, chunk_index, text_content, token_count, anchor_type,
  embedding_model) VALUES ('c1', 'd1', 0, 'alpha', 1, 'page', 'm'), ('c2', 'd1', 1, 'beta', 1, 'page', 'm'),
  ('c3', 'd2', 0, 'gamma', 1, 'page', 'm');
INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES ('c1', 'd1', 'alpha'),
  ('c2', 'd1', 'beta'), ('c3', 'd2', 'gamma');
)");
    // Deleting a chunk directly fires the trigger, which removes just that chunk's full-text row.
    db.execute("DELETE FROM document_chunks WHERE id = 'c2';");
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM chunks_fts ORDER BY chunk_id;"),
              (std::vector<std::string>{"c1", "c3"}));
    // Goes through two steps: the foreign key deletes chunk c1 with its document, and that delete
    // fires the trigger in turn. The full-text table has no foreign key of its own, so without the
    // trigger its row for c1 would stay behind.
    db.execute("DELETE FROM documents WHERE id = 'd1';");
    EXPECT_EQ(queryRows(db, "SELECT id FROM document_chunks;"), (std::vector<std::string>{"c3"}));
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM chunks_fts;"), (std::vector<std::string>{"c3"}));
}

// A statement compiled by one thread and stepped while another thread runs a transaction must
// not become part of that transaction: it would be rolled back with it while its caller was told
// it succeeded. The statement holds the connection until it is finalized, so the transaction
// starts only afterwards.
TEST(SQLiteDatabase, AStatementHeldByAnotherThreadIsNotRolledBackWithATransaction) {
    TempDir dir;
    SQLiteDatabase db(dir.file("db.sqlite").string());
    // Tells the main thread that the statement exists and holds the connection; without this
    // signal the transaction could be over before the statement was compiled.
    std::atomic<bool> compiled{false};
    std::thread other([&] {
        std::optional<SQLiteDatabase::Statement> s =
            db.prepare("INSERT INTO matters (id, name) VALUES ('outside', 'Outside');");
        compiled = true;
        // Gives the main thread time to reach its transaction while the statement is still
        // unstepped. The pause only makes the overlap likely; the expected rows are the same
        // without it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(sqlite3_step(s->handle()), SQLITE_DONE);
    });
    while (!compiled) {
        std::this_thread::yield();
    }
    // Waits inside until the other thread's statement is destroyed at the end of its function,
    // then inserts its row and rolls it back by throwing.
    EXPECT_THROW(db.inTransaction([&] {
        db.execute("INSERT INTO matters (id, name) VALUES ('tx', 'In transaction');");
        throw std::runtime_error("roll back");
    }),
                 std::runtime_error);
    // The join comes before the query, so the other thread has finished with the connection and
    // with the local variables it refers to.
    other.join();
    // The row of the rolled-back transaction is missing, and the one inserted by the other thread
    // has stayed.
    EXPECT_EQ(queryRows(db, "SELECT id FROM matters ORDER BY id;"),
              (std::vector<std::string>{"general", "outside"}));
}

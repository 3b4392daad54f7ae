#include "KestrovaEngine/storage/SQLiteDatabase.h"

#include <sqlite3.h>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/OwnerOnlyFiles.h"
#include "KestrovaEngine/storage/Schema.h"

namespace kestrova {
namespace {

EngineError databaseError(std::int64_t code, std::string message) {
    return EngineError(std::string(SQLiteDatabase::errorDomain), code, std::move(message));
}

} // namespace

SQLiteDatabase::Statement::Statement(SQLiteDatabase& owner,
                                     std::unique_lock<std::recursive_mutex> lock,
                                     sqlite3_stmt* handle) noexcept
    : m_owner(&owner), m_lock(std::move(lock)), m_handle(handle) {
}

SQLiteDatabase::Statement::Statement(Statement&& other) noexcept
    : m_owner(other.m_owner), m_lock(std::move(other.m_lock)), m_handle(other.m_handle) {
    other.m_handle = nullptr;
}

void SQLiteDatabase::Statement::finalize() noexcept {
    if (m_handle) {
        // A statement that may write moves the generation whether or not it succeeded: a
        // failed step can still have changed rows inside an open transaction.
        if (!sqlite3_stmt_readonly(m_handle)) {
            m_owner->noteWrite();
        }
        sqlite3_finalize(m_handle);
        m_handle = nullptr;
    }
    if (m_lock.owns_lock()) {
        m_lock.unlock();
    }
}

SQLiteDatabase::SQLiteDatabase(const std::string& path) {
    if (namesDatabaseFile(path)) {
        createOwnerOnlyDatabaseFile(path);
        restrictDatabaseFilesToOwner(path);
    }
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    // Owned at once: SQLite hands back a handle to close even when the open fails.
    m_db.reset(handle);
    if (rc != SQLITE_OK) {
        throw databaseError(openFailed, handle ? sqlite3_errmsg(handle) : "Failed to open database");
    }
    // A throw from here on closes the connection: m_db is already a constructed member.
    // The busy timeout first: switching to WAL takes a lock, and a second process opening the
    // library at that moment would otherwise fail at once with "database is locked".
    execute("PRAGMA busy_timeout = 5000;");
    execute("PRAGMA journal_mode = WAL;");
    execute("PRAGMA foreign_keys = ON;");
    // Deleted rows are overwritten with zeros in the file, not only unlinked: a deleted
    // document's text must not stay readable in free space.
    execute("PRAGMA secure_delete = ON;");
    // Connection-local page caches, never part of the file: with SQLite's default of 2 MiB
    // each write into a large library reads the chunk table's indexes and the full-text
    // index from the file again, and the full-text row map (a TEMP table of one row per
    // chunk) spills to a temporary file. Pages are allocated only as they are read.
    execute("PRAGMA main.cache_size = -65536;");
    execute("PRAGMA temp.cache_size = -32768;");
    execute(std::string(schema::script));
    migrateChatMessagesIfNeeded();
    migrateMattersIfNeeded();
}

std::string SQLiteDatabase::lastErrorMessage() const {
    return m_db ? std::string(sqlite3_errmsg(m_db.get())) : std::string("Unknown error");
}

void SQLiteDatabase::execute(const std::string& sql) {
    std::lock_guard guard(m_lock);
    executeWithoutLock(sql);
}

void SQLiteDatabase::executeWithoutLock(const std::string& sql) {
    // Any script may write (DDL, BEGIN/COMMIT/ROLLBACK included).
    noteWrite();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? std::string(error) : lastErrorMessage();
        sqlite3_free(error);
        throw databaseError(executeFailed, message);
    }
    sqlite3_free(error);
}

void SQLiteDatabase::rollbackQuietly() noexcept {
    try {
        executeWithoutLock("ROLLBACK TRANSACTION;");
    } catch (...) {
        // The body's or the commit's error is the one reported.
    }
}

std::optional<SQLiteDatabase::Statement> SQLiteDatabase::prepare(const std::string& sql) {
    std::unique_lock guard(m_lock);
    sqlite3_stmt* handle = nullptr;
    if (!m_db || sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &handle, nullptr) != SQLITE_OK) {
        throw databaseError(prepareFailed, lastErrorMessage());
    }
    if (!handle) {
        return std::nullopt;
    }
    return Statement(*this, std::move(guard), handle);
}

bool SQLiteDatabase::hasColumn(const std::string& column, const std::string& table) {
    // The table name is always one of the schema's fixed names, never outside input.
    std::optional<Statement> statement = prepare("PRAGMA table_info(" + table + ");");
    if (!statement) {
        return false;
    }
    while (sqlite3_step(statement->handle()) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(statement->handle(), 1);
        if (name && column == reinterpret_cast<const char*>(name)) {
            return true;
        }
    }
    return false;
}

void SQLiteDatabase::migrateChatMessagesIfNeeded() {
    if (!hasColumn("thinking_content", "chat_messages")) {
        execute("ALTER TABLE chat_messages ADD COLUMN thinking_content TEXT;");
    }
}

void SQLiteDatabase::migrateMattersIfNeeded() {
    if (!hasColumn("matter_id", "documents")) {
        execute("ALTER TABLE documents ADD COLUMN matter_id TEXT NOT NULL DEFAULT 'general';");
    }
    if (!hasColumn("matter_id", "chat_sessions")) {
        execute("ALTER TABLE chat_sessions ADD COLUMN matter_id TEXT NOT NULL DEFAULT 'general';");
    }
    execute("CREATE INDEX IF NOT EXISTS idx_documents_matter_id ON documents(matter_id);");
    execute("CREATE INDEX IF NOT EXISTS idx_chat_sessions_matter_id ON chat_sessions(matter_id);");
}

} // namespace kestrova

// The one connection to the SQLite file that holds everything the system keeps: it opens the
// file, sets the pragmas, creates the schema, upgrades older files in place, and offers three
// primitives to the data-access layer: run a script, compile a statement, run a transaction.
// Thread rules: every member may be called from any thread. One recursive lock guards the
// connection; it is held for each script, for each statement's whole life (compile, bind, step,
// finalize) and for each transaction, so no statement of one thread ever runs inside another
// thread's open transaction.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>

#include "KestrovaEngine/storage/SQLiteConnection.h"

struct sqlite3_stmt;

namespace kestrova {

class SQLiteDatabase final {
public:
    static constexpr std::string_view errorDomain = "SQLiteDatabase";
    // Error codes of the domain "SQLiteDatabase"; each description is SQLite's message alone.
    enum ErrorCode : std::int64_t {
        openFailed = 1,
        executeFailed = 2,
        prepareFailed = 3,
        copyFailed = 4, // copyDatabaseFile: "Failed to copy database: " and the cause
    };

    // A compiled statement. It holds the connection's lock from compiling until it is finalized
    // (explicitly or when it goes away), so the caller binds and steps it without another
    // thread's statement or transaction in between. Use it on the thread that compiled it.
    class Statement final {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&&) = delete;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement() { finalize(); }

        sqlite3_stmt* handle() const noexcept { return m_handle; }
        // Finalizes the statement and releases the lock; safe to call more than once.
        void finalize() noexcept;

    private:
        friend class SQLiteDatabase;
        Statement(SQLiteDatabase& owner, std::unique_lock<std::recursive_mutex> lock,
                  sqlite3_stmt* handle) noexcept;

        SQLiteDatabase* m_owner;
        std::unique_lock<std::recursive_mutex> m_lock;
        sqlite3_stmt* m_handle;
    };

    // Opens or creates the file at `path` (handed to SQLite unchanged; ":memory:" gives a private
    // in-memory database), first making a file and the files beside it owner-only (0600), sets
    // the pragmas (a page cache of up to 64 MiB for the file and 32 MiB for TEMP tables), runs
    // the schema script and the upgrades. Throws EngineError (code 1 when the file cannot be
    // opened, 2 or 3 when preparing it fails); a failed construction closes the connection.
    explicit SQLiteDatabase(const std::string& path);
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Runs a text of one or more statements to the end under the lock, discarding rows.
    // Throws code 2 with SQLite's message.
    void execute(const std::string& sql);

    // Compiles the first statement of the text. Absent when the text holds no statement (only
    // white space or comments). Throws code 3 with SQLite's message.
    std::optional<Statement> prepare(const std::string& sql);

    // Runs `body` as a write transaction, between "BEGIN IMMEDIATE TRANSACTION;" and
    // "COMMIT TRANSACTION;", with the lock held throughout. The write lock is taken at the start
    // (waiting up to the busy timeout while another connection writes): a deferred transaction
    // that read first could not wait for it later and would fail at its first write with
    // "database is locked". A failing body or commit is rolled back (a failing rollback is
    // ignored) and the body's or the commit's error passed on unchanged.
    template <typename Body> std::invoke_result_t<Body&> inTransaction(Body&& body);

    // The connection handle, for reading its last error message. Never null after construction.
    sqlite3* rawHandle() const noexcept { return m_db.get(); }

    // Takes the connection's lock, for callers that need several statements in a row without
    // another thread's statement in between. Recursive: statements compiled while it is held
    // re-enter it.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(m_lock); }

    // A counter that moves on every script, every transaction (commit and rollback alike) and
    // every statement that may write, cascades included. Readers that keep derived data compare
    // it (with "PRAGMA data_version" for other connections) to know that nothing has changed.
    std::uint64_t writeGeneration() const noexcept { return m_writeGeneration.load(); }

    // The connection's last error message, or "Unknown error" without a connection.
    std::string lastErrorMessage() const;

    // Copies the database file at `source` to `destination` through SQLite's online backup, so
    // the copy holds what is still in the source's write-ahead log and is consistent even while
    // another connection writes the source (which is only read). The copy is written to a
    // temporary file beside `destination`, synced, and put in place only when complete; an
    // existing `destination` is never replaced. On failure or a stop request nothing is left
    // behind: throws EngineError (code copyFailed) or CancellationError. A source locked by
    // another connection is waited for up to `busyTimeout`.
    static void copyDatabaseFile(const std::filesystem::path& source,
                                 const std::filesystem::path& destination,
                                 std::stop_token stop = {},
                                 std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));

private:
    void executeWithoutLock(const std::string& sql);
    void rollbackQuietly() noexcept;
    void migrateChatMessagesIfNeeded();
    void migrateMattersIfNeeded();
    bool hasColumn(const std::string& column, const std::string& table);
    void noteWrite() noexcept { ++m_writeGeneration; }

    SQLiteConnection m_db;
    mutable std::recursive_mutex m_lock;
    std::atomic<std::uint64_t> m_writeGeneration{0};
};

template <typename Body> std::invoke_result_t<Body&> SQLiteDatabase::inTransaction(Body&& body) {
    std::unique_lock guard(m_lock);
    executeWithoutLock("BEGIN IMMEDIATE TRANSACTION;");
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            executeWithoutLock("COMMIT TRANSACTION;");
        } else {
            auto result = body();
            executeWithoutLock("COMMIT TRANSACTION;");
            return result;
        }
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

} // namespace kestrova

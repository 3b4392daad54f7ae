// Read-only connections of their own to the library file, so that ranges of chunks_fts can be
// ranked on several threads at once. They only read: the file keeps one connection that writes
// or checkpoints. Opened on first use and kept for the store's life; none for a file without a
// path (a memory or temporary database) or one that cannot be opened read-only.
// Thread rules: the set is used only under the database's lock; each connection by one thread
// at a time.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/storage/SQLiteConnection.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace kestrova {

class FullTextReaders final {
public:
    // `setUp` runs once on each connection opened; a connection it refuses is not used.
    FullTextReaders(SQLiteDatabase& database, std::function<bool(sqlite3*)> setUp)
        : m_database(database), m_setUp(std::move(setUp)) {}
    FullTextReaders(const FullTextReaders&) = delete;
    FullTextReaders& operator=(const FullTextReaders&) = delete;

    // `count` connections, or none when they cannot all be had.
    std::vector<sqlite3*> connections(std::size_t count);

private:
    SQLiteDatabase& m_database;
    std::function<bool(sqlite3*)> m_setUp;
    std::vector<SQLiteConnection> m_connections;
    bool m_unavailable = false;
};

// Reads the library file at `path` once, off the store's connection and lock: opens it
// read-only, runs `setUp` (may be empty), then, inside one read transaction, `read` with the
// state of the full-text index that transaction sees. Nothing runs when the file cannot be
// opened or the state cannot be read. The connection is closed on return.
void readAside(const std::string& path, const char* setUp,
               const std::function<void(sqlite3*, std::string indexState)>& read);

// Steps `sql` on `connection`, handing each row to `row`, which returns false to stop early;
// true when every row was read.
bool forEachRow(sqlite3* connection, const char* sql,
                const std::function<bool(sqlite3_stmt*)>& row);

// What identifies the state of chunks_fts's index: its structure record, which every write of
// the table replaces, and its totals record. Absent when they cannot be read.
std::optional<std::string> fullTextIndexState(sqlite3* connection);

} // namespace kestrova

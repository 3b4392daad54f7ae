/*
 * Opens extra read-only connections to the database file and reads rows and the index state
 * through them. The reader set keeps its connections for reuse, and one failure turns the whole
 * set off. The one-off read gives its callback the index state seen in the same transaction, so
 * the rows can be matched to that state.
 */
#include "KestrovaEngine/storage/FullTextReaders.h"

namespace kestrova {

// Grows the kept list to `count` and returns its first handles, which the list still owns: with 2
// kept, a call for 4 opens 2 more, and a later call for 3 opens none.
std::vector<sqlite3*> FullTextReaders::connections(std::size_t count) {
    if (m_unavailable) {
        return {};
    }
    const char* path = sqlite3_db_filename(m_database.rawHandle(), "main");
    while (m_connections.size() < count) {
        sqlite3* handle = nullptr;
        const int rc = path && *path
                           ? sqlite3_open_v2(path, &handle,
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                           : SQLITE_CANTOPEN;
        SQLiteConnection connection(handle); // closed here unless kept below
        if (rc != SQLITE_OK || sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
            !m_setUp(handle)) {
            // Remembered for the object's life, so a database without a path costs one attempt,
            // not one per search.
            m_unavailable = true;
            return {};
        }
        m_connections.push_back(std::move(connection));
    }
    std::vector<sqlite3*> handles;
    handles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        handles.push_back(m_connections[i].get());
    }
    return handles;
}

void readAside(const std::string& path, const char* setUp,
               const std::function<void(sqlite3*, std::string indexState)>& read) {
    sqlite3* handle = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    SQLiteConnection connection(handle);
    if (opened != SQLITE_OK || sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
        (setUp && sqlite3_exec(handle, setUp, nullptr, nullptr, nullptr) != SQLITE_OK) ||
        sqlite3_exec(handle, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return;
    }
    // BEGIN alone fixes no snapshot; this first SELECT does, so the state and what `read` selects
    // come from one version of the file.
    if (std::optional<std::string> state = fullTextIndexState(handle)) {
        read(handle, std::move(*state));
    }
    sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
}

bool forEachRow(sqlite3* connection, const char* sql,
                const std::function<bool(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(connection, sql, -1, &s, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(s)) != SQLITE_ROW || !row(s)) {
            break;
        }
    }
    sqlite3_finalize(s);
    // A callback that stops early leaves rc at SQLITE_ROW, so the result is false, as after an
    // error.
    return rc == SQLITE_DONE;
}

std::optional<std::string> fullTextIndexState(sqlite3* connection) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(connection,
                           "SELECT id, block FROM main.chunks_fts_data WHERE id IN (1, 10) "
                           "ORDER BY id;",
                           -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return std::nullopt;
    }
    std::string state;
    int rc = SQLITE_ROW;
    int records = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
        const int size = sqlite3_column_bytes(s, 1);
        // The size prefix keeps the records apart: "ab" and "c" give "2:ab1:c", while "a" and "bc"
        // give "1:a2:bc".
        state += std::to_string(size) + ":";
        state.append(bytes ? bytes : "", bytes ? static_cast<std::size_t>(size) : 0);
        ++records;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE || records != 2) {
        return std::nullopt;
    }
    return state;
}

} // namespace kestrova

#include "KestrovaEngine/storage/FullTextReaders.h"

namespace kestrova {

FullTextReaders::~FullTextReaders() {
    for (sqlite3* connection : m_connections) {
        sqlite3_close(connection);
    }
}

std::vector<sqlite3*> FullTextReaders::connections(std::size_t count) {
    if (m_unavailable) {
        return {};
    }
    const char* path = sqlite3_db_filename(m_database.rawHandle(), "main");
    while (m_connections.size() < count) {
        sqlite3* connection = nullptr;
        const int rc = path && *path
                           ? sqlite3_open_v2(path, &connection,
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
                           : SQLITE_CANTOPEN;
        if (rc != SQLITE_OK || sqlite3_busy_timeout(connection, 5000) != SQLITE_OK ||
            !m_setUp(connection)) {
            sqlite3_close(connection);
            m_unavailable = true;
            return {};
        }
        m_connections.push_back(connection);
    }
    return {m_connections.begin(), m_connections.begin() + static_cast<std::ptrdiff_t>(count)};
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

/*
 * Opens the library file through SQLite directly, with a new connection for each call, to read
 * rows as text or run a test's statements. SQLite failures come back in the result.
 */
#include "tests/app/support/StoredRows.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace vantorel::test {

std::vector<std::string> storedRows(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the result is checked: a failed open usually still yields a handle that has to
    // be closed.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(raw, sqlite3_close);
    if (opened != SQLITE_OK) {
        return {"<error> " + std::string(sqlite3_errstr(opened))};
    }
    sqlite3_busy_timeout(raw, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        return {"<error> " + std::string(sqlite3_errmsg(raw))};
    }
    // Declared after the connection so that it is destroyed first; sqlite3_close refuses while a
    // statement is not finalized.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(statement, sqlite3_finalize);
    std::vector<std::string> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            // Columns 1, NULL and x give "1|NULL|x".
            row +=
                (i ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
        }
        rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE) {
        // Rows read before the failure stay in the result, and the error follows them.
        rows.push_back("<error> " + std::string(sqlite3_errmsg(raw)));
    }
    return rows;
}

bool changeClosedLibrary(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(raw, sqlite3_close);
    char* message = nullptr;
    if (opened != SQLITE_OK ||
        sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // After a failed open sqlite3_exec never ran, so `message` is null and the open code
        // supplies the text; sqlite3_free accepts null.
        std::fprintf(stderr, "changeClosedLibrary: %s\n",
                     message ? message : sqlite3_errstr(opened));
        sqlite3_free(message);
        return false;
    }
    return true;
}

} // namespace vantorel::test

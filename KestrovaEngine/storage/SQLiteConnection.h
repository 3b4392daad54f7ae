// Sole ownership of an SQLite connection handle: closed when the owner goes away, on every path
// out. sqlite3_close_v2 is used, so statements still open only delay the close instead of
// failing it; where a failed close must be reported, release() the handle and close it by hand.
#pragma once

#include <memory>

struct sqlite3;

namespace kestrova {

struct SQLiteConnectionCloser {
    void operator()(sqlite3* db) const noexcept;
};
using SQLiteConnection = std::unique_ptr<sqlite3, SQLiteConnectionCloser>;

} // namespace kestrova

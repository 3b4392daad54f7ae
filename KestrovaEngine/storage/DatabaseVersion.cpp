/*
 * Reads the connection's write count and SQLite's data version as one pair, with a throwing and a
 * non-throwing way to ask.
 */
#include "KestrovaEngine/storage/DatabaseVersion.h"

#include <sqlite3.h>

#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova {

DatabaseVersion DatabaseVersion::current(SQLiteDatabase& database, std::int64_t code,
                                         std::string_view text) {
    const rows::Operation op{code, text, text};
    std::unique_lock guard = database.lock();
    SQLiteDatabase::Statement statement =
        rows::prepareOrThrow(database, "PRAGMA data_version;", op);
    const std::int64_t dataVersion = rows::stepRead(database, statement.handle(), op)
                                         ? sqlite3_column_int64(statement.handle(), 0)
                                         : 0;
    return DatabaseVersion{database.writeGeneration(), dataVersion};
}

std::optional<DatabaseVersion> DatabaseVersion::readable(SQLiteDatabase& database) noexcept {
    try {
        // The code and text passed here reach nobody, since whatever is thrown is dropped.
        return current(database, 0, "");
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kestrova

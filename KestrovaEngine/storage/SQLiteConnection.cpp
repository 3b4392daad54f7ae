#include "KestrovaEngine/storage/SQLiteConnection.h"

#include <sqlite3.h>

namespace kestrova {

void SQLiteConnectionCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

} // namespace kestrova

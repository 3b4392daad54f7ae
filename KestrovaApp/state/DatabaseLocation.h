// Where the application's database lives and how it is opened: "Vantorel/vantorel.sqlite" in
// the data folder, made from the earlier "KestrovaAI/kestrova.sqlite" on first start, and a
// temporary in-memory database (with a warning for the user) when the file cannot be opened or
// the earlier one cannot be copied.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {
class SQLiteDatabase;
}

namespace vantorel {

struct OpenedDatabase {
    std::unique_ptr<kestrova::SQLiteDatabase> database;
    // Why the temporary storage is open: "Could not open local database (...); using
    // temporary in-memory storage." when the file could not be opened, or the failed copy of
    // the earlier database.
    std::optional<std::string> warning;
    // The library file the database is open on; absent for the temporary storage.
    std::optional<std::filesystem::path> file;
};

std::filesystem::path databaseFile(const std::filesystem::path& supportFolder);
std::filesystem::path earlierDatabaseFile(const std::filesystem::path& supportFolder);

// Copies the earlier database into place when only it exists (a consistent copy that includes
// what is still in its write-ahead log; a copy cut short leaves no file behind), then opens the
// database file. When the copy fails, or the file cannot be opened, the temporary storage is
// opened instead and `warning` says why; a failed copy creates no database file.
OpenedDatabase openApplicationDatabase(const std::filesystem::path& supportFolder);

// The temporary storage: ":memory:", else SQLite's private temporary database.
std::unique_ptr<kestrova::SQLiteDatabase> openTemporaryDatabase();

} // namespace vantorel

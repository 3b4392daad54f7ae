// Where the application's database lives and how it is opened: "Vantorel/vantorel.sqlite" in
// the data folder, made from the earlier "KestrovaAI/kestrova.sqlite" on first start, and a
// temporary in-memory database (with a warning for the user) when the file cannot be opened.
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
    // "Could not open local database (...); using temporary in-memory storage." when the file
    // could not be opened.
    std::optional<std::string> warning;
};

std::filesystem::path databaseFile(const std::filesystem::path& supportFolder);
std::filesystem::path earlierDatabaseFile(const std::filesystem::path& supportFolder);

// Copies the earlier database into place when only it exists (a consistent copy that includes
// what is still in its write-ahead log; a copy cut short leaves no file behind), then opens the
// database file, falling back to ":memory:" and then to SQLite's private temporary database.
OpenedDatabase openApplicationDatabase(const std::filesystem::path& supportFolder);

} // namespace vantorel

// What the library file holds now, read over a read-only connection of the test's own: what a
// crash of the application at this moment would leave behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel::test {

// Every row of `sql`, its columns as text ("NULL" for NULL) joined by "|"; a failure to open
// or read gives one row starting with "<error>".
std::vector<std::string> storedRows(const std::filesystem::path& database, const std::string& sql);

// Runs `sql` (one or more statements) on the library file while no AppState has it open, as a
// test's own preparation (a counting trigger); false with the error on standard error.
bool changeClosedLibrary(const std::filesystem::path& database, const std::string& sql);

} // namespace vantorel::test

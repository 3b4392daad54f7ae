// The library holds every imported document and every chat, so its file and the files SQLite
// keeps beside it are readable and writable by their owner alone, whatever the umask is and
// whatever modes an earlier version left on them.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova {

// Whether a name handed to SQLite is a file on disk: not ":memory:", not "" (SQLite's private
// temporary database) and not a "file:" URI.
bool namesDatabaseFile(const std::string& name);

// Creates `file` empty with mode 0600 when it is missing, so that SQLite does not create it
// 0644 less the umask; SQLite gives the files it creates beside a database the database's own
// mode, so they start owner-only too.
void createOwnerOnlyDatabaseFile(const std::filesystem::path& file);

// Sets 0600 on `file` and on its "-wal", "-shm" and "-journal", those that exist; creates none.
// Best effort: a file that cannot be changed is left as it is and the open that follows
// reports what matters.
void restrictDatabaseFilesToOwner(const std::filesystem::path& file);

} // namespace kestrova

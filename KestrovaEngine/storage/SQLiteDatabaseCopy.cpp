// Copying a database file with SQLite's online backup. A plain file copy would miss what is still
// in the source's write-ahead log and, when interrupted, leave a short file where the copy
// belongs; the backup reads the database as SQLite sees it, and the copy only appears once it is
// whole and on disk.
#include "KestrovaEngine/storage/SQLiteDatabase.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/UniqueFd.h"
#include "KestrovaEngine/storage/SQLiteConnection.h"

namespace kestrova {
namespace {

// Pages per backup step: the stop request is checked between steps, and the source's read lock
// is let go between them, so a writer of the source is never held up for the whole copy.
constexpr int pagesPerStep = 1024;

[[noreturn]] void fail(const std::string& cause) {
    throw EngineError(std::string(SQLiteDatabase::errorDomain), SQLiteDatabase::copyFailed,
                      "Failed to copy database: " + cause);
}

std::string systemCause(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

SQLiteConnection openConnection(const std::filesystem::path& path, int flags,
                                std::chrono::milliseconds busyTimeout) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    SQLiteConnection connection(handle);
    if (rc != SQLITE_OK) {
        fail(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    }
    sqlite3_busy_timeout(connection.get(), static_cast<int>(busyTimeout.count()));
    return connection;
}

// The temporary copy beside the destination, with the journal SQLite may keep beside it; all of
// it is removed unless the copy was put in place.
struct TemporaryCopy {
    std::string path;
    bool placed = false;

    explicit TemporaryCopy(const std::filesystem::path& destination) {
        std::filesystem::path folder = destination.parent_path();
        if (folder.empty()) {
            folder = ".";
        }
        path = (folder / ("." + destination.filename().string() + ".copy-XXXXXX")).string();
        const UniqueFd created(::mkostemp(path.data(), O_CLOEXEC));
        if (!created.valid()) {
            const std::string cause = systemCause("cannot create a file in " + folder.string());
            path.clear();
            fail(cause);
        }
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    ~TemporaryCopy() {
        if (placed || path.empty()) {
            return;
        }
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            ::unlink((path + suffix).c_str());
        }
    }
};

void syncFile(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0) {
        fail(systemCause("cannot sync the copy"));
    }
}

// Renames without ever replacing an existing file at `destination`.
void placeWithoutReplacing(const std::string& from, const std::filesystem::path& destination) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EEXIST) {
        fail(destination.filename().string() + " already exists");
    }
    if (errno != EINVAL && errno != ENOSYS) {
        fail(systemCause("cannot rename the copy to " + destination.string()));
    }
    // A file system without no-replace renames: a hard link never replaces either.
    if (::link(from.c_str(), destination.c_str()) != 0) {
        fail(errno == EEXIST ? destination.filename().string() + " already exists"
                             : systemCause("cannot rename the copy to " + destination.string()));
    }
    ::unlink(from.c_str());
}

void syncFolder(const std::filesystem::path& destination) {
    std::filesystem::path folder = destination.parent_path();
    const UniqueFd fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

void copyPages(sqlite3* source, sqlite3* target, const std::stop_token& stop) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        fail(sqlite3_errmsg(target));
    }
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK && !stop.stop_requested()) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
    }
    // Finishing sets the target's error message for a failed step.
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_OK) {
        throw CancellationError();
    }
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finished;
        fail(sqlite3_errcode(target) != SQLITE_OK ? sqlite3_errmsg(target) : sqlite3_errstr(code));
    }
}

} // namespace

void SQLiteDatabase::copyDatabaseFile(const std::filesystem::path& source,
                                      const std::filesystem::path& destination,
                                      std::stop_token stop,
                                      std::chrono::milliseconds busyTimeout) {
    std::error_code error;
    if (std::filesystem::symlink_status(destination, error).type() !=
        std::filesystem::file_type::not_found) {
        fail(destination.filename().string() + " already exists");
    }
    // Read-only: the source is never written, not even by a checkpoint of its log.
    SQLiteConnection from = openConnection(source, SQLITE_OPEN_READONLY, busyTimeout);
    TemporaryCopy copy(destination);
    {
        SQLiteConnection to = openConnection(copy.path, SQLITE_OPEN_READWRITE, busyTimeout);
        copyPages(from.get(), to.get(), stop);
        sqlite3* written = to.release();
        if (sqlite3_close(written) != SQLITE_OK) {
            sqlite3_close_v2(written);
            fail("cannot close the copy");
        }
    }
    syncFile(copy.path);
    placeWithoutReplacing(copy.path, destination);
    copy.placed = true;
    syncFolder(destination);
}

} // namespace kestrova

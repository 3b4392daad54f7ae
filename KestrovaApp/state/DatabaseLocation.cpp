#include "KestrovaApp/state/DatabaseLocation.h"

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/OwnerOnlyFiles.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

#include <chrono>
#include <system_error>

namespace vantorel {

std::filesystem::path databaseFile(const std::filesystem::path& supportFolder) {
    return supportFolder / "Vantorel" / "vantorel.sqlite";
}

std::filesystem::path earlierDatabaseFile(const std::filesystem::path& supportFolder) {
    return supportFolder / "KestrovaAI" / "kestrova.sqlite";
}

namespace {

// The library's folder is the owner's alone (0700), an existing one included: beside the
// library it holds the local engine's log and whatever else the application keeps there. The
// earlier version's library, which stays where it is, holds the same documents: 0600 too.
void restrictLibraryToOwner(const std::filesystem::path& supportFolder) {
    const auto folder = databaseFile(supportFolder).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    kestrova::restrictDatabaseFilesToOwner(earlierDatabaseFile(supportFolder));
}

// Another program holding the earlier library (an older version still running) must not hold
// up the start: the copy gives up at once and is tried again at the next start.
constexpr std::chrono::milliseconds earlierCopyBusyTimeout{0};

// Copies the earlier database into place when only it exists. Returns the banner text of a
// failed copy: nothing is created at `target` then, so the next start finds the same two files
// and tries again instead of opening an empty library over the user's earlier one.
std::optional<std::string> migrateEarlierDatabaseIfNeeded(const std::filesystem::path& target,
                                                          const std::filesystem::path& earlier) {
    std::error_code ec;
    if (std::filesystem::exists(target, ec) || !std::filesystem::exists(earlier, ec)) {
        return std::nullopt;
    }
    try {
        // A backup copy, not a file copy: rows still in the earlier file's write-ahead log
        // come along, and only a whole copy is ever put in place.
        kestrova::SQLiteDatabase::copyDatabaseFile(earlier, target, {}, earlierCopyBusyTimeout);
        return std::nullopt;
    } catch (...) {
        return "Could not copy the earlier library at " + earlier.string() + " (" +
               kestrova::describeException(std::current_exception()) +
               "); using temporary in-memory storage. The copy will be tried again at the next "
               "start.";
    }
}

} // namespace

std::unique_ptr<kestrova::SQLiteDatabase> openTemporaryDatabase() {
    try {
        return std::make_unique<kestrova::SQLiteDatabase>(":memory:");
    } catch (...) {
        return std::make_unique<kestrova::SQLiteDatabase>("");
    }
}

OpenedDatabase openApplicationDatabase(const std::filesystem::path& supportFolder) {
    const auto file = databaseFile(supportFolder);
    restrictLibraryToOwner(supportFolder);

    OpenedDatabase opened;
    if (auto failedCopy = migrateEarlierDatabaseIfNeeded(file, earlierDatabaseFile(supportFolder))) {
        opened.warning = std::move(failedCopy);
        opened.database = openTemporaryDatabase();
        return opened;
    }
    try {
        opened.database = std::make_unique<kestrova::SQLiteDatabase>(file.string());
        opened.file = file;
        return opened;
    } catch (...) {
        opened.warning = "Could not open local database (" +
                         kestrova::describeException(std::current_exception()) +
                         "); using temporary in-memory storage.";
    }
    opened.database = openTemporaryDatabase();
    return opened;
}

} // namespace vantorel

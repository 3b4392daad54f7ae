#include "KestrovaApp/state/DatabaseLocation.h"

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/OwnerOnlyFiles.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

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

void migrateEarlierDatabaseIfNeeded(const std::filesystem::path& target,
                                    const std::filesystem::path& earlier) {
    std::error_code ec;
    if (std::filesystem::exists(target, ec) || !std::filesystem::exists(earlier, ec)) {
        return;
    }
    try {
        // A backup copy, not a file copy: rows still in the earlier file's write-ahead log
        // come along, and a copy cut short leaves nothing that would block the next attempt.
        kestrova::SQLiteDatabase::copyDatabaseFile(earlier, target);
    } catch (const std::exception&) {
        // The earlier file stays where it is; the next start tries again.
    }
}

} // namespace

OpenedDatabase openApplicationDatabase(const std::filesystem::path& supportFolder) {
    const auto file = databaseFile(supportFolder);
    restrictLibraryToOwner(supportFolder);
    migrateEarlierDatabaseIfNeeded(file, earlierDatabaseFile(supportFolder));

    OpenedDatabase opened;
    try {
        opened.database = std::make_unique<kestrova::SQLiteDatabase>(file.string());
        return opened;
    } catch (...) {
        opened.warning = "Could not open local database (" +
                         kestrova::describeException(std::current_exception()) +
                         "); using temporary in-memory storage.";
    }
    try {
        opened.database = std::make_unique<kestrova::SQLiteDatabase>(":memory:");
    } catch (...) {
        opened.database = std::make_unique<kestrova::SQLiteDatabase>("");
    }
    return opened;
}

} // namespace vantorel

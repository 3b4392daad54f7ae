#include "KestrovaEngine/storage/OwnerOnlyFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {

namespace {

constexpr mode_t ownerReadWrite = S_IRUSR | S_IWUSR;

} // namespace

bool namesDatabaseFile(const std::string& name) {
    return !name.empty() && name != ":memory:" && name.rfind("file:", 0) != 0;
}

void createOwnerOnlyDatabaseFile(const std::filesystem::path& file) {
    const int created =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, ownerReadWrite);
    if (created >= 0) {
        ::close(created);
    }
}

void restrictDatabaseFilesToOwner(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = file.string() + suffix;
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            (status.st_mode & 07777) != ownerReadWrite) {
            ::chmod(path.c_str(), ownerReadWrite);
        }
    }
}

} // namespace kestrova

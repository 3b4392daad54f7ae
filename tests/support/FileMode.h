// The permission bits of a file, for tests of who may read what the application writes.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace kestrova::test {

// The mode's permission bits (such as 0600), or -1 when nothing is at `path`.
inline int fileMode(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

} // namespace kestrova::test

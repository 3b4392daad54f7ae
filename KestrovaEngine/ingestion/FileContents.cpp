#include "KestrovaEngine/ingestion/FileContents.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KestrovaEngine/platform/UniqueFd.h"

namespace kestrova {

std::optional<std::string> FileContents::read(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0, '\0');
    std::size_t filled = 0;
    // Read to the end rather than trusting the size: the file may change while it is read. The
    // end is probed through a small buffer, since growing the string by even one byte would
    // double its capacity.
    char probe[1 << 16];
    for (;;) {
        bool full = filled == bytes.size();
        char* into = full ? probe : bytes.data() + filled;
        std::size_t room = full ? sizeof probe : bytes.size() - filled;
        ssize_t n = ::read(fd.get(), into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        if (full) {
            bytes.append(probe, static_cast<std::size_t>(n));
        }
        filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace kestrova

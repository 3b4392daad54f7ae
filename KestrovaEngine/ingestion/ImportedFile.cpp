/*
 * Hashes a file's bytes in fixed-size blocks, so memory use does not grow with the file. The kind
 * of file is checked on the open descriptor, which keeps the check and the reads on the same file
 * even if the path is replaced meanwhile.
 */
#include "KestrovaEngine/ingestion/ImportedFile.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KestrovaEngine/ingestion/UnreadableFileError.h"
#include "KestrovaEngine/platform/Sha256.h"
#include "KestrovaEngine/platform/UniqueFd.h"

namespace kestrova {

std::optional<std::string> ImportedFile::contentHash(const std::filesystem::path& file,
                                                     std::stop_token stop) {
    // Non-blocking, so that opening a pipe returns at once and is refused below.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        throw UnreadableFileError::fromErrno(file, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw UnreadableFileError::fromErrno(file, errno);
    }
    // Must precede the regular-file test, which a folder would fail with an exception.
    if (S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        throw UnreadableFileError::unreadable(file, "Not a regular file");
    }
    Sha256 hash;
    std::vector<char> block(1 << 16);
    for (;;) {
        // Tested before every read, including retries after EINTR, so cancelling waits for one
        // block at most.
        if (stop.stop_requested()) {
            throw CancellationError();
        }
        const ssize_t n = ::read(fd.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw UnreadableFileError::fromErrno(file, errno);
        }
        // An empty file ends here at once and still gets a hash, that of zero bytes.
        if (n == 0) {
            break;
        }
        hash.update(block.data(), static_cast<std::size_t>(n));
    }
    return Sha256::hex(hash.finish());
}

} // namespace kestrova

/*
 * Builds the new contents in a hidden sibling of the target and renames it over the target as the
 * last step whose failure is reported. A failing step just throws, and the guard object's
 * destructor then closes and deletes the temporary. Mode, data, sync and close all come before the
 * rename, because from then on readers of the path see the new file.
 */
#include "KestrovaEngine/platform/AtomicFile.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KestrovaEngine/platform/UniqueFd.h"

namespace kestrova {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Closes and removes the temporary file unless the rename has taken it over.
struct TemporaryFile {
    std::string path;
    UniqueFd fd;
    bool renamed = false;
    ~TemporaryFile() {
        fd.reset();
        if (!renamed) {
            ::unlink(path.c_str());
        }
    }
};

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::filesystem::perms mode) {
    std::filesystem::path folder = path.parent_path();
    // A bare name such as "notes.txt" has an empty parent path, which could not be opened as a
    // folder below.
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            throw std::system_error(error, "create " + folder.string());
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }

    TemporaryFile temp;
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    temp.path = (folder / name).string();
    // mkostemp fills in the X's in place, so temp.path then holds the real name: for "a.txt",
    // ".a.txt.tmp-" plus six characters.
    temp.fd.reset(::mkostemp(temp.path.data(), O_CLOEXEC));
    if (!temp.fd.valid()) {
        temp.renamed = true; // nothing was created
        fail("create a temporary file in " + folder.string());
    }
    if (::fchmod(temp.fd.get(), static_cast<mode_t>(mode)) != 0) {
        fail("set the mode of " + temp.path);
    }
    std::size_t written = 0;
    while (written < contents.size()) {
        // One call may take less than asked: if 4 of 10 bytes went out, the next sends 6 from
        // offset 4.
        ssize_t n = ::write(temp.fd.get(), contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write " + temp.path);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(temp.fd.get()) != 0) {
        fail("sync " + temp.path);
    }
    if (temp.fd.close() != 0) {
        fail("close " + temp.path);
    }
    if (::rename(temp.path.c_str(), path.c_str()) != 0) {
        fail("replace " + path.string());
    }
    temp.renamed = true;
    // The rename is durable only once the folder's entry is on disk.
    UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.valid()) {
        ::fsync(dirFd.get());
    }
}

} // namespace kestrova

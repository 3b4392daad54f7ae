/*
 * Each vector is appended to one nameless file, and a slot in memory records where it went and how
 * many floats it has. Writers reserve their range through an atomic end mark and use positional
 * writes, so they share no file position and need no lock. Reading goes from slot to file and
 * gives nothing for a slot never filled.
 */
#include "KestrovaEngine/storage/EmbeddingSpool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {
namespace {

// Reads errno itself, so it must still hold the failed call's value.
EngineError spoolError(std::int64_t code, const std::string& text) {
    return EngineError(std::string(EmbeddingSpool::errorDomain), code,
                       text + std::strerror(errno));
}

// An owner-only file in `folder` that no name refers to: O_TMPFILE where the file system has
// it, else a fresh name unlinked at once.
UniqueFd unnamedFile(const std::filesystem::path& folder) {
    UniqueFd file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.valid()) {
        return file;
    }
    // mkostemp writes the chosen name over the X's, so the string must be modifiable, and unlink
    // then gets the real name.
    std::string name = (folder / ".embeddings-XXXXXX").string();
    file.reset(::mkostemp(name.data(), O_CLOEXEC));
    if (file.valid()) {
        ::unlink(name.c_str());
    }
    return file;
}

} // namespace

EmbeddingSpool::EmbeddingSpool(const std::filesystem::path& folder, std::size_t count)
    : m_file(unnamedFile(folder)), m_slots(count) {
    if (!m_file.valid()) {
        throw spoolError(1, "Failed to make a file for the embeddings in " + folder.string() +
                                ": ");
    }
}

void EmbeddingSpool::put(std::size_t index, const std::vector<float>& vector) {
    const std::size_t bytes = vector.size() * sizeof(float);
    // Reserves a range no other put can get: two vectors of 384 floats take 1536 bytes each, at
    // offsets 0 and 1536. Replacing a vector takes a new range too, so the file only grows.
    const std::uint64_t offset = m_end.fetch_add(bytes);
    const auto* data = reinterpret_cast<const char*>(vector.data());
    // A write may take only part of the bytes, so the loop goes on from `done`. An empty vector
    // skips it and is still marked as held.
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t n = ::pwrite(m_file.get(), data + done, bytes - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw spoolError(2, "Failed to write an embedding: ");
        }
        done += static_cast<std::size_t>(n);
    }
    // Set only after the whole write, so a failed put leaves the slot as it was.
    m_slots.at(index) = Slot{offset, static_cast<std::uint32_t>(vector.size()), true};
}

std::optional<std::vector<float>> EmbeddingSpool::read(std::size_t index) const {
    const Slot& slot = m_slots.at(index);
    if (!slot.held) {
        return std::nullopt;
    }
    std::vector<float> vector(slot.floats);
    const std::size_t bytes = vector.size() * sizeof(float);
    auto* data = reinterpret_cast<char*>(vector.data());
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t n = ::pread(m_file.get(), data + done, bytes - done,
                                  static_cast<off_t>(slot.offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO; // the file is shorter than what was written to it
            }
            throw spoolError(3, "Failed to read an embedding: ");
        }
        done += static_cast<std::size_t>(n);
    }
    return vector;
}

// Bytes of replaced vectors are not counted, so the file can be larger than this.
std::size_t EmbeddingSpool::bytes() const {
    std::size_t total = 0;
    for (const Slot& slot : m_slots) {
        total += slot.held ? slot.floats * sizeof(float) : 0;
    }
    return total;
}

} // namespace kestrova

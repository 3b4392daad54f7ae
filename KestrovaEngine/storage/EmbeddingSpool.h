// The vectors of one document's chunks between their embedding and the document's save, kept in
// a file instead of memory. A document is stored in one transaction once every chunk is
// embedded (a failed import leaves no partial document), so without the spool a large file's
// vectors are all held beside its chunks' texts: for a 200 MB text without spaces, 160,000
// vectors of 384 floats, about 250 MB. The file is made owner-only in the folder given (the
// library's, where the same vectors are about to be written anyway) and unlinked at once, so
// nothing of it outlives the spool or the process; its pages belong to the system's cache, which
// writes them out under pressure, not to the import. Values come back bit for bit as put.
// Thread rules: put() may run on several threads at once, each for indices of its own; read()
// and bytes() only once every put() has returned (for instance after joining those threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/UniqueFd.h"

namespace kestrova {

class EmbeddingSpool final {
public:
    static constexpr std::string_view errorDomain = "EmbeddingSpool";

    // Room for the vectors of `count` chunks, none held yet. Throws EngineError code 1 when no
    // file can be made in `folder`.
    EmbeddingSpool(const std::filesystem::path& folder, std::size_t count);
    EmbeddingSpool(const EmbeddingSpool&) = delete;
    EmbeddingSpool& operator=(const EmbeddingSpool&) = delete;

    std::size_t size() const { return m_slots.size(); }
    // Stores the vector of chunk `index` (below size()), replacing one stored before. Code 2
    // when the file cannot take it (a full disk, for one).
    void put(std::size_t index, const std::vector<float>& vector);
    // The vector of chunk `index`, or none when none was put. Code 3 when it cannot be read.
    std::optional<std::vector<float>> read(std::size_t index) const;
    // The bytes of the vectors held.
    std::size_t bytes() const;

private:
    struct Slot {
        std::uint64_t offset = 0;
        std::uint32_t floats = 0;
        bool held = false;
    };
    UniqueFd m_file;
    std::vector<Slot> m_slots;
    std::atomic<std::uint64_t> m_end{0}; // where the next vector goes
};

} // namespace kestrova

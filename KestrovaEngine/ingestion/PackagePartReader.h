// One document's reading of its package (EPUB or Office): each part is read at most once, and
// what one document may unpack is bounded as a whole, not only entry by entry. Without that a
// small archive can name one large part thousands of times (a reading order, a workbook's
// sheet list), or hold many parts that each unpack to the per-entry cap.
// Thread rules: belongs to the one parse call that made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/model/Values.h"

namespace kestrova {

class PackagePartReader {
public:
    // Far above any real document (the largest file of the test corpus unpacks to a few MB and
    // gives a few hundred chunks; a document of a few hundred MB of text gives about 150,000),
    // and low enough that a hostile one stops long before it exhausts the machine.
    static constexpr std::uint64_t maximumDocumentBytes = std::uint64_t{4} << 30; // 4 GiB
    static constexpr std::size_t maximumDocumentChunks = 250'000;

    struct Limits {
        std::uint64_t bytes;
        std::size_t chunks;
    };

    // `raise` turns a limit's message into the parser's own error and throws it. The document
    // limits apply unless others are given.
    PackagePartReader(const ZipArchive& archive, std::function<void(const std::string&)> raise);
    PackagePartReader(const ZipArchive& archive, std::function<void(const std::string&)> raise,
                      Limits limits);

    // The part's bytes; absent when it is missing, cannot be extracted (damaged data, an unknown
    // method), or was read already for this document (under this name or any other that finds
    // the same entry). Raises when the archive refuses the part by one of its bounds (data
    // shared with another entry, a size above the per-entry cap) and when the parts read so far
    // unpack to more than the byte limit.
    std::optional<Bytes> readOnce(std::string_view partName);

    // Raises when the document has more chunks than the limit.
    void checkChunkCount(std::size_t chunks) const;

    const ZipArchive& archive() const { return m_archive; }

private:
    [[noreturn]] void raise(const std::string& message) const;

    const ZipArchive& m_archive;
    std::function<void(const std::string&)> m_raise;
    Limits m_limits;
    std::unordered_set<std::uint32_t> m_readHeaders; // local header offsets of the parts read
    std::uint64_t m_unpackedBytes = 0;
};

} // namespace kestrova

// A small ZIP writer for tests: builds archives from strings with stored or deflated entries
// (through zlib), and can lie in the directory (sizes, method, cut data) to make damaged ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/model/Values.h"

namespace kestrova::test {

class ZipWriter {
public:
    struct Entry {
        Entry(std::string name, std::string contents, bool deflate = true)
            : name(std::move(name)), contents(std::move(contents)), deflate(deflate) {}
        std::string name; // written as given (any bytes)
        std::string contents;
        bool deflate = true;
        // What the central directory claims, when it should not tell the truth.
        std::optional<std::uint16_t> recordedMethod;
        std::optional<std::uint32_t> recordedCompressedSize;
        std::optional<std::uint32_t> recordedUncompressedSize;
        // Keep only this many bytes of the encoded data (a stream that ends early).
        std::optional<std::size_t> keepEncodedBytes;
        // Write no local header and data of its own: the directory record names the local
        // header of this earlier entry (by its position in the writer), as overlapping archives
        // do. The contents then only set what the record claims.
        std::optional<std::size_t> dataOfEntry;
    };

    // A deflated entry.
    ZipWriter& add(std::string name, std::string contents);
    ZipWriter& addStored(std::string name, std::string contents);
    ZipWriter& add(Entry entry);
    // The comment after the end record (at most 65535 bytes).
    ZipWriter& setComment(std::string comment);

    // The archive's bytes.
    std::string bytes() const;
    Bytes toBytes() const;
    // Writes the archive to a file and returns the path.
    std::filesystem::path writeTo(const std::filesystem::path& path) const;

    // Raw DEFLATE of the text (no wrapper), as the archive stores it.
    static std::string deflateRaw(const std::string& contents);

private:
    std::vector<Entry> m_entries;
    std::string m_comment;
};

} // namespace kestrova::test

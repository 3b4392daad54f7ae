// The engine's own read-only ZIP reader: holds a whole archive in memory, parses its central
// directory once and decodes one entry at a time (stored or deflated) on request. The EPUB and
// Office parsers take their package parts out of it by name.
// Immutable once built: any number of threads may read one archive at the same time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KestrovaEngine/ingestion/ZipArchiveError.h"
#include "KestrovaEngine/model/Values.h"

namespace kestrova {

// One record of the central directory, as the directory states it.
struct ZipEntry {
    std::string filename; // the stored name, decoded as UTF-8 (invalid bytes become U+FFFD)
    std::uint16_t compressionMethod = 0; // 0 stored, 8 deflated; others cannot be extracted
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint32_t localHeaderOffset = 0; // from the first byte of the archive
    bool operator==(const ZipEntry&) const = default;
};

class ZipArchive {
public:
    // The largest decoded entry the reader will allocate for; larger entries are not extracted.
    static constexpr std::uint32_t maximumUncompressedSize = 0x10000000; // 256 MiB

    // Reads the whole file into memory (copied, never mapped: a file cut short under a mapping
    // would kill the process) and parses it. Throws ZipArchiveError::readError when no file is
    // there ("File not found at <path>") or it cannot be read, and invalidZipArchive when no
    // end-of-central-directory record is found.
    explicit ZipArchive(const std::filesystem::path& url);
    // Parses bytes already in memory; throws invalidZipArchive as above.
    explicit ZipArchive(Bytes data);

    // The decoded bytes of the named entry; absent when there is no such entry or it cannot be
    // extracted (unknown method, data out of range, failed decoding, size above the cap, data
    // shared with another entry). Never throws.
    std::optional<Bytes> extract(std::string_view filename) const;
    // The same for an entry found with findEntry.
    std::optional<Bytes> extract(const ZipEntry& entry) const { return extractData(entry); }

    // Every stored name of the central directory, in directory order, duplicates included.
    const std::vector<std::string>& listFiles() const { return m_orderedFilenames; }
    const std::vector<std::string>& orderedFilenames() const { return m_orderedFilenames; }
    // Each record filed under its stored name and (unless taken) its normalised name.
    const std::unordered_map<std::string, ZipEntry>& entries() const { return m_entries; }
    const Bytes& data() const { return m_data; }

    // Backslashes become "/", then leading "./" pairs and then leading "/" are removed.
    static std::string normalizePath(std::string_view path);
    // The entry for a name: exact key, normalised key, else the first key that normalises to
    // the same text. Case-sensitive.
    std::optional<ZipEntry> findEntry(std::string_view filename) const;

    // True when the entry's data overlap the data of another entry. Such entries are never
    // extracted: real archives give each entry its own bytes, and overlapping entries let a
    // small file name one large compressed stream many times over.
    bool overlapsAnotherEntry(const ZipEntry& entry) const;

private:
    void parseCentralDirectory();
    void findOverlappingEntries(const std::vector<ZipEntry>& records);
    std::optional<Bytes> extractData(const ZipEntry& entry) const;

    Bytes m_data;
    std::unordered_map<std::string, ZipEntry> m_entries;
    std::vector<std::string> m_orderedFilenames;
    std::unordered_set<std::uint32_t> m_overlappingHeaders; // local header offsets refused
};

} // namespace kestrova

/*
 * Reads a ZIP archive from one buffer in memory. Both constructors end in parseCentralDirectory,
 * which files the records by name and hands them to findOverlappingEntries to mark those that
 * share bytes. After that nothing changes: extraction looks an entry up and decodes it from the
 * buffer into new bytes. Sizes and offsets come from the archive itself, so each range is compared
 * with the buffer before it is read.
 */
#include "KestrovaEngine/ingestion/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "KestrovaEngine/platform/RawDeflateDecoder.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Signatures are compared as little-endian numbers; this one is stored as the bytes 50 4b 05 06.
constexpr std::uint32_t endOfCentralDirectorySignature = 0x06054b50;
constexpr std::uint32_t centralDirectorySignature = 0x02014b50;
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
// The sizes below cover only the fixed part of each record; names, extra fields and comments
// follow it.
constexpr std::uint64_t endRecordSize = 22;
constexpr std::uint64_t longestComment = 65535;
constexpr std::uint64_t centralHeaderSize = 46;
constexpr std::uint64_t localHeaderSize = 30;

// Little-endian integers at any alignment; the caller has checked the range.
std::uint16_t read16(const Bytes& data, std::uint64_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

// Each byte is widened to 32 unsigned bits before its shift, since 0x80 or more shifted left by 24
// does not fit a signed int.
std::uint32_t read32(const Bytes& data, std::uint64_t at) {
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// Names are UTF-8 whatever the flag says; bad sequences become U+FFFD rather than losing
// the entry.
std::string decodeName(const Bytes& data, std::uint64_t at, std::uint64_t length) {
    std::string_view raw(reinterpret_cast<const char*>(data.data() + at), length);
    return unicode::toUtf8(unicode::toUtf16(raw));
}

Bytes readWholeFile(const std::filesystem::path& path) {
    auto failure = [&path](int error) {
        return ZipArchiveError::readError("Could not read " + path.string() + ": " +
                                          std::generic_category().message(error));
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw failure(errno);
    }
    Bytes bytes;
    struct stat info {};
    // The size serves only to reserve memory, so a failed fstat is no error.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    // Read until end of file rather than trusting the size: the file may change under us.
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; the same read is tried again.
            if (errno == EINTR) {
                continue;
            }
            // Saved before the close, which may overwrite errno.
            int error = errno;
            ::close(fd);
            throw failure(error);
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

} // namespace

ZipArchive::ZipArchive(const std::filesystem::path& url) {
    std::error_code ignored;
    // The error_code overload keeps exists from throwing its own exception type; a path that
    // cannot be examined is reported as not found.
    if (!std::filesystem::exists(url, ignored)) {
        throw ZipArchiveError::readError("File not found at " + url.string());
    }
    m_data = readWholeFile(url);
    parseCentralDirectory();
}

ZipArchive::ZipArchive(Bytes data) : m_data(std::move(data)) {
    parseCentralDirectory();
}

void ZipArchive::parseCentralDirectory() {
    const std::uint64_t count = m_data.size();
    if (count < endRecordSize) {
        throw ZipArchiveError::invalidZipArchive();
    }
    // The end record sits before a comment of at most 65535 bytes; search backwards from the
    // last place it can start.
    const std::uint64_t lowest =
        count > endRecordSize + longestComment ? count - endRecordSize - longestComment : 0;
    std::optional<std::uint64_t> endRecord;
    // The test compares before the decrement, so the body sees every position from count - 22 down
    // to lowest, both included, even when lowest is 0. For 100 bytes that is 78 down to 0; for
    // 100000 bytes the search stops at 34443.
    for (std::uint64_t at = count - endRecordSize + 1; at-- > lowest;) {
        if (read32(m_data, at) == endOfCentralDirectorySignature) {
            endRecord = at;
            break;
        }
    }
    if (!endRecord) {
        throw ZipArchiveError::invalidZipArchive();
    }
    const std::uint16_t total = read16(m_data, *endRecord + 10);
    std::uint64_t position = read32(m_data, *endRecord + 16);
    std::vector<ZipEntry> records;

    for (std::uint16_t index = 0; index < total; ++index) {
        // Damage ends the walk quietly; whatever was read before stays usable.
        if (position > count || count - position < centralHeaderSize ||
            read32(m_data, position) != centralDirectorySignature) {
            break;
        }
        const std::uint64_t nameLength = read16(m_data, position + 28);
        const std::uint64_t extraLength = read16(m_data, position + 30);
        const std::uint64_t commentLength = read16(m_data, position + 32);
        // Only the name must fit here, as it is read below. Extra field and comment are merely
        // skipped, and if they run past the end, the check at the next record stops the walk.
        if (count - position - centralHeaderSize < nameLength) {
            break;
        }
        ZipEntry entry;
        entry.compressionMethod = read16(m_data, position + 10);
        // The sizes come from the directory because a local header may hold zeros when the sizes
        // were written after the data.
        entry.compressedSize = read32(m_data, position + 20);
        entry.uncompressedSize = read32(m_data, position + 24);
        entry.localHeaderOffset = read32(m_data, position + 42);
        entry.filename = decodeName(m_data, position + centralHeaderSize, nameLength);

        std::string normalized = normalizePath(entry.filename);
        // For a repeated stored name the last record wins, while a normalised name never displaces
        // a key already there. "./a.xml" is filed as "./a.xml" and also as "a.xml", until a record
        // really named "a.xml" replaces the latter.
        m_entries.insert_or_assign(entry.filename, entry);
        m_entries.try_emplace(std::move(normalized), entry);
        m_orderedFilenames.push_back(entry.filename);
        // Moved last, since the map and the name list above copy from it.
        records.push_back(std::move(entry));

        position += centralHeaderSize + nameLength + extraLength + commentLength;
    }
    findOverlappingEntries(records);
}

void ZipArchive::findOverlappingEntries(const std::vector<ZipEntry>& records) {
    // Each record's bytes in the archive, from its local header to the end of its data; records
    // that cannot be extracted anyway (or extract as nothing) take no part.
    struct Span {
        std::uint64_t start;
        std::uint64_t end;
        // Points into the caller's records, which must stay unchanged while the spans are in use.
        const ZipEntry* record;
    };
    std::vector<Span> spans;
    const std::uint64_t count = m_data.size();
    for (const ZipEntry& record : records) {
        const std::uint64_t header = record.localHeaderOffset;
        if (record.uncompressedSize == 0 || count < header + localHeaderSize ||
            read32(m_data, header) != localHeaderSignature) {
            continue;
        }
        // The name and extra lengths are those of the local header, which may differ from the
        // directory's. extractData finds the data with the same sum, so a span covers the bytes
        // that extraction would read.
        const std::uint64_t end = header + localHeaderSize + read16(m_data, header + 26) +
                                  read16(m_data, header + 28) + record.compressedSize;
        if (end <= count) {
            spans.push_back(Span{header, end, &record});
        }
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    // Runs of spans that reach into one another. A run made only of one record repeated (the
    // same name at the same place) is that one entry; any other run is refused whole.
    for (std::size_t first = 0; first < spans.size();) {
        std::size_t last = first + 1;
        std::uint64_t reach = spans[first].end;
        bool repeatedOnly = true;
        // Spans that merely touch are separate: one ending at 100 does not reach one starting at
        // 100.
        while (last < spans.size() && spans[last].start < reach) {
            repeatedOnly = repeatedOnly && spans[last].start == spans[first].start &&
                           spans[last].end == spans[first].end &&
                           spans[last].record->filename == spans[first].record->filename;
            // The furthest end is kept because a span can lie inside an earlier one. With 0-100,
            // 50-80 and 90-150, reach stays 100 after the second span, so the third joins the run
            // and all three are refused.
            reach = std::max(reach, spans[last].end);
            ++last;
        }
        if (!repeatedOnly) {
            for (std::size_t k = first; k < last; ++k) {
                // Refusal is recorded by header offset, so it holds for each record naming that
                // place, whatever its filename.
                m_overlappingHeaders.insert(spans[k].record->localHeaderOffset);
            }
        }
        first = last;
    }
}

bool ZipArchive::overlapsAnotherEntry(const ZipEntry& entry) const {
    return m_overlappingHeaders.count(entry.localHeaderOffset) != 0;
}

std::string ZipArchive::normalizePath(std::string_view path) {
    std::string result(path);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::size_t start = 0;
    // start moves on only after a full match, so it never passes the end of the text.
    // ".\xl\styles.xml" becomes "xl/styles.xml", but "/./a" becomes "./a", because "./" is not
    // looked for again after the slashes; "../" is left alone.
    while (result.compare(start, 2, "./") == 0) {
        start += 2;
    }
    while (start < result.size() && result[start] == '/') {
        ++start;
    }
    return result.substr(start);
}

std::optional<ZipEntry> ZipArchive::findEntry(std::string_view filename) const {
    std::string key(filename);
    if (auto it = m_entries.find(key); it != m_entries.end()) {
        return it->second;
    }
    std::string normalized = normalizePath(filename);
    if (auto it = m_entries.find(normalized); it != m_entries.end()) {
        return it->second;
    }
    // Normalised names are already keys, so this scan helps only where normalising twice changes a
    // name again: "/./a" is also filed as "./a", which matches a request for "a". The map is
    // unordered, so which of several matches comes first is unspecified.
    for (const auto& [name, entry] : m_entries) {
        if (normalizePath(name) == normalized) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<Bytes> ZipArchive::extract(std::string_view filename) const {
    std::optional<ZipEntry> entry = findEntry(filename);
    if (!entry) {
        return std::nullopt;
    }
    return extractData(*entry);
}

std::optional<Bytes> ZipArchive::extractData(const ZipEntry& entry) const {
    // Empty entries are answered before the other checks, so their offset, method and overlap play
    // no part.
    if (entry.uncompressedSize == 0) {
        return Bytes();
    }
    if (entry.uncompressedSize > maximumUncompressedSize || overlapsAnotherEntry(entry)) {
        return std::nullopt;
    }
    // 64-bit sums of 32-bit fields cannot wrap; every range is checked against the buffer.
    const std::uint64_t count = m_data.size();
    const std::uint64_t header = entry.localHeaderOffset;
    if (count < header + localHeaderSize || read32(m_data, header) != localHeaderSignature) {
        return std::nullopt;
    }
    // A header at 0 with an 8-byte name and no extra field puts the data at 38.
    const std::uint64_t dataStart =
        header + localHeaderSize + read16(m_data, header + 26) + read16(m_data, header + 28);
    if (count < dataStart + entry.compressedSize) {
        return std::nullopt;
    }
    const std::uint8_t* source = m_data.data() + dataStart;
    switch (entry.compressionMethod) {
    case 0:
        return Bytes(source, source + entry.compressedSize);
    case 8: {
        // The buffer takes the size stated in the directory, which the cap above has already
        // limited.
        Bytes output(entry.uncompressedSize);
        std::size_t written =
            RawDeflateDecoder::decode(source, entry.compressedSize, output.data(), output.size());
        // Fewer bytes than stated count as a failure; a partly filled buffer is never returned.
        if (written != output.size()) {
            return std::nullopt;
        }
        return output;
    }
    default:
        return std::nullopt;
    }
}

} // namespace kestrova

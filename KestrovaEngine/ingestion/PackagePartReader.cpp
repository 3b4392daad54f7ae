/*
 * Stands between a document's parser and its archive, handing out part bytes while keeping a
 * running total of what was unpacked. A lookup, a repeat check and the archive's own bounds come
 * before extraction, and the total is tested after it. Every breached limit ends in one function
 * that passes the message to the callback and never returns.
 */
#include "KestrovaEngine/ingestion/PackagePartReader.h"

#include <stdexcept>

namespace kestrova {
namespace {

// "4 GiB" for whole gibibytes, "256 MiB" for whole mebibytes, else the number of bytes.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t mib = std::uint64_t{1} << 20;
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;
    // Gibibytes go first because 4 GiB is also a whole 4096 MiB; zero is excluded since it divides
    // evenly and would read "0 GiB".
    if (bytes > 0 && bytes % gib == 0) {
        return std::to_string(bytes / gib) + " GiB";
    }
    if (bytes > 0 && bytes % mib == 0) {
        return std::to_string(bytes / mib) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

// With thousands separators: "250,000".
std::string countText(std::size_t count) {
    std::string digits = std::to_string(count);
    // Working from the right keeps the remaining positions valid: "1234567" gets a comma at 4,
    // then at 1, giving "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

} // namespace

PackagePartReader::PackagePartReader(const ZipArchive& archive,
                                     std::function<void(const std::string&)> raise)
    : PackagePartReader(archive, std::move(raise),
                        Limits{maximumDocumentBytes, maximumDocumentChunks}) {
}

// The archive is held by reference, so it must outlive the reader.
PackagePartReader::PackagePartReader(const ZipArchive& archive,
                                     std::function<void(const std::string&)> raise, Limits limits)
    : m_archive(archive), m_raise(std::move(raise)), m_limits(limits) {
}

std::optional<Bytes> PackagePartReader::readOnce(std::string_view partName) {
    std::optional<ZipEntry> entry = m_archive.findEntry(partName);
    // The offset is recorded before the checks and extraction, so a part that fails to unpack is
    // not tried again.
    if (!entry || !m_readHeaders.insert(entry->localHeaderOffset).second) {
        return std::nullopt;
    }
    // A part the archive holds but refuses to unpack fails the document: taken for a missing
    // part, it would turn into "... not found" or a document stored without its text.
    if (m_archive.overlapsAnotherEntry(*entry)) {
        raise("The part '" + entry->filename +
              "' shares its bytes with another part of the archive; each part must have bytes "
              "of its own.");
    }
    if (entry->uncompressedSize > ZipArchive::maximumUncompressedSize) {
        raise("The part '" + entry->filename + "' unpacks to more than " +
              sizeText(ZipArchive::maximumUncompressedSize) + ", the most one part may hold.");
    }
    std::optional<Bytes> bytes = m_archive.extract(*entry);
    if (bytes) {
        // Only extracted parts count, by their real size; a total exactly at the limit still
        // passes.
        m_unpackedBytes += bytes->size();
        if (m_unpackedBytes > m_limits.bytes) {
            raise("The parts of this document unpack to more than " + sizeText(m_limits.bytes) +
                  ", the most one document may hold.");
        }
    }
    return bytes;
}

void PackagePartReader::raise(const std::string& message) const {
    m_raise(message);
    // Reached only if the callback returns, which would otherwise break the [[noreturn]] promise.
    throw std::logic_error("the limit's error was not raised");
}

void PackagePartReader::checkChunkCount(std::size_t chunks) const {
    if (chunks > m_limits.chunks) {
        raise("This document gives more than " + countText(m_limits.chunks) +
              " chunks of text, the most one document may hold.");
    }
}

} // namespace kestrova

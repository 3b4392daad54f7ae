#include "KestrovaEngine/ingestion/PackagePartReader.h"

#include <stdexcept>

namespace kestrova {
namespace {

// "4 GiB" for whole gibibytes, else the number of bytes.
std::string sizeText(std::uint64_t bytes) {
    constexpr std::uint64_t gib = std::uint64_t{1} << 30;
    return bytes % gib == 0 && bytes > 0 ? std::to_string(bytes / gib) + " GiB"
                                         : std::to_string(bytes) + " bytes";
}

// With thousands separators: "250,000".
std::string countText(std::size_t count) {
    std::string digits = std::to_string(count);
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

PackagePartReader::PackagePartReader(const ZipArchive& archive,
                                     std::function<void(const std::string&)> raise, Limits limits)
    : m_archive(archive), m_raise(std::move(raise)), m_limits(limits) {
}

std::optional<Bytes> PackagePartReader::readOnce(std::string_view partName) {
    std::optional<ZipEntry> entry = m_archive.findEntry(partName);
    if (!entry || !m_readHeaders.insert(entry->localHeaderOffset).second) {
        return std::nullopt;
    }
    std::optional<Bytes> bytes = m_archive.extract(*entry);
    if (bytes) {
        m_unpackedBytes += bytes->size();
        if (m_unpackedBytes > m_limits.bytes) {
            m_raise("The parts of this document unpack to more than " + sizeText(m_limits.bytes) +
                    ", the most one document may hold.");
            throw std::logic_error("the limit's error was not raised");
        }
    }
    return bytes;
}

void PackagePartReader::checkChunkCount(std::size_t chunks) const {
    if (chunks > m_limits.chunks) {
        m_raise("This document gives more than " + countText(m_limits.chunks) +
                " chunks of text, the most one document may hold.");
        throw std::logic_error("the limit's error was not raised");
    }
}

} // namespace kestrova

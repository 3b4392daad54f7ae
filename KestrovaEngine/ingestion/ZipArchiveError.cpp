/*
 * Builds the errors of the ZIP reader, one factory for each failure code. Each passes on the code,
 * a detail text (an entry name, a message or nothing), a method number that is 0 where none
 * applies, and a finished description.
 */
#include "KestrovaEngine/ingestion/ZipArchiveError.h"

namespace kestrova {

ZipArchiveError ZipArchiveError::fileNotFound(std::string entryName) {
    // Composed in its own statement because the name is moved away in the next one, and the order
    // in which arguments are evaluated is not fixed.
    std::string description = "File '" + entryName + "' was not found in the ZIP archive.";
    return ZipArchiveError(Code::fileNotFound, std::move(entryName), 0, std::move(description));
}

ZipArchiveError ZipArchiveError::unsupportedCompressionMethod(std::uint16_t method) {
    return ZipArchiveError(Code::unsupportedCompressionMethod, {}, method,
                           "Compression method " + std::to_string(method) +
                               " is not supported. Only 0 (Store) and 8 (Deflate) are supported.");
}

ZipArchiveError ZipArchiveError::decompressionFailed(std::string entryName) {
    std::string description = "Failed to decompress file '" + entryName + "' from ZIP archive.";
    return ZipArchiveError(Code::decompressionFailed, std::move(entryName), 0,
                           std::move(description));
}

ZipArchiveError ZipArchiveError::readError(std::string message) {
    // The description adds a prefix, while the caller's message is kept unprefixed as the detail.
    std::string description = "Failed to read ZIP data: " + message;
    return ZipArchiveError(Code::readError, std::move(message), 0, std::move(description));
}

ZipArchiveError ZipArchiveError::invalidZipArchive() {
    return ZipArchiveError(
        Code::invalidZipArchive, {}, 0,
        "The file is not a valid ZIP archive or the central directory was not found.");
}

} // namespace kestrova

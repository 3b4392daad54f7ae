/*
 * Builds each Office import failure through a named factory that joins a fixed opening to the
 * caller's path or detail, and keeps that payload apart from the finished sentence.
 */
#include "KestrovaEngine/ingestion/OfficeParserError.h"

namespace kestrova {

OfficeParserError OfficeParserError::fileNotFound(const std::filesystem::path& file) {
    return OfficeParserError(Code::fileNotFound, file, {},
                             "Office document file not found at " + file.string());
}

OfficeParserError OfficeParserError::invalidArchive(std::string message) {
    // Built in its own statement because the next one moves message away, and the order in which
    // arguments of one call are evaluated is not fixed.
    std::string description = "Invalid Office document archive: " + message;
    return OfficeParserError(Code::invalidArchive, {}, std::move(message), std::move(description));
}

OfficeParserError OfficeParserError::missingContent(std::string message) {
    std::string description = "Missing expected content inside Office archive: " + message;
    return OfficeParserError(Code::missingContent, {}, std::move(message), std::move(description));
}

OfficeParserError OfficeParserError::parsingFailed(std::string message) {
    std::string description = "Failed to parse Office document XML: " + message;
    return OfficeParserError(Code::parsingFailed, {}, std::move(message), std::move(description));
}

} // namespace kestrova

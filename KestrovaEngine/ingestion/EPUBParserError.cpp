/*
 * Builds parser failures through named factories that pair a code with its payload and the message
 * for the user. The constructor is private, so a caller cannot combine a code with the wrong
 * payload.
 */
#include "KestrovaEngine/ingestion/EPUBParserError.h"

namespace kestrova {

EPUBParserError EPUBParserError::fileNotFound(const std::filesystem::path& file) {
    return EPUBParserError(Code::fileNotFound, file, {}, "EPUB file not found at " + file.string());
}

EPUBParserError EPUBParserError::invalidArchive(std::string detail) {
    // Built while detail still holds its text. Inside the call below, argument order is
    // unspecified, so detail could already be moved from when the message read it.
    std::string description = "Invalid EPUB archive: " + detail;
    return EPUBParserError(Code::invalidArchive, {}, std::move(detail), std::move(description));
}

EPUBParserError EPUBParserError::missingContainer(std::string detail) {
    std::string description = "Missing META-INF/container.xml in EPUB: " + detail;
    return EPUBParserError(Code::missingContainer, {}, std::move(detail), std::move(description));
}

EPUBParserError EPUBParserError::missingRootfile(std::string detail) {
    std::string description = "Missing OPF rootfile in EPUB: " + detail;
    return EPUBParserError(Code::missingRootfile, {}, std::move(detail), std::move(description));
}

EPUBParserError EPUBParserError::parsingFailed(std::string detail) {
    std::string description = "Failed to parse EPUB metadata or chapters: " + detail;
    return EPUBParserError(Code::parsingFailed, {}, std::move(detail), std::move(description));
}

} // namespace kestrova

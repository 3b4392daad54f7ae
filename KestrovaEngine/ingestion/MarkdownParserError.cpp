/*
 * Builds the two Markdown failures: each factory pairs its code with the path and a finished
 * message ending in that path, and the private constructor makes every fresh error go through
 * them.
 */
#include "KestrovaEngine/ingestion/MarkdownParserError.h"

namespace kestrova {

MarkdownParserError MarkdownParserError::fileNotFound(const std::filesystem::path& file) {
    return MarkdownParserError(Code::fileNotFound, file,
                               "Markdown file not found at " + file.string());
}

MarkdownParserError MarkdownParserError::unreadableContent(const std::filesystem::path& file) {
    return MarkdownParserError(Code::unreadableContent, file,
                               "Failed to read text content from markdown file at " +
                                   file.string());
}

} // namespace kestrova

// Turns a Markdown file into chunks anchored to its headings: the text is cut into sections at
// ATX headings ("#" to "######"), never inside fenced code, and each section is chunked under
// a heading anchor with the section's title.
// Thread rules: a plain value; parse calls share nothing and may run on any threads at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/ingestion/MarkdownParserError.h"
#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct MarkdownDocumentParser {
    int targetTokens = 500; // chunk size passed to the chunker
    int overlapTokens = 50; // overlap passed to the chunker

    // Reads the file (strict UTF-8, else ISO Latin-1) and parses it. Throws
    // MarkdownParserError fileNotFound when nothing is at the path, unreadableContent when the
    // file cannot be read.
    std::vector<DocumentChunk> parse(const std::filesystem::path& fileURL,
                                     const std::string& documentId) const;

    // The chunks of a Markdown text: text before the first heading under "Overview", a text
    // without any heading under "Document"; chunk indices run from 0 across sections. A
    // section's first chunk begins with its heading line. Never fails. (A std::string converts
    // to both this text and a path: pass std::string_view(text) to choose this one.)
    std::vector<DocumentChunk> parse(std::string_view content, const std::string& documentId) const;

    bool operator==(const MarkdownDocumentParser&) const = default;
};

} // namespace kestrova

#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"

#include <iterator>
#include <optional>

#include "KestrovaEngine/ingestion/ChunkList.h"
#include "KestrovaEngine/ingestion/FileContents.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// A section's lines are consecutive lines of the text, so its body (the lines joined with LF)
// is the stretch of the text from its first line's start to its last line's end: a view, never
// a copy, however large the section.
struct Section {
    std::string title;
    std::string_view body;
    bool hasLines = false;

    void add(std::string_view line) {
        body = hasLines ? std::string_view(body.data(), line.data() + line.size() - body.data())
                        : line;
        hasLines = true;
    }
};

// Trims the Unicode space separators and tabs only: line breaks are gone by now.
std::string_view trimSpaces(std::string_view text) {
    auto isSpace = [](char32_t c) {
        return c == '\t' || (c != '\n' && c != '\r' && c != 0x0B && c != 0x0C && c != 0x85 &&
                             c != 0x2028 && c != 0x2029 && unicode::isTrimCharacter(c));
    };
    std::size_t start = 0;
    std::size_t end = 0;
    bool seen = false;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t before = i;
        if (!isSpace(unicode::decodeNext(text, i))) {
            if (!seen) {
                start = before;
                seen = true;
            }
            end = i;
        }
    }
    return seen ? text.substr(start, end - start) : std::string_view();
}

// The title of an ATX heading line (already trimmed of spaces and tabs), or none.
std::optional<std::string> extractHeadingTitle(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') {
        ++hashes;
    }
    if (hashes == 0 || hashes > 6) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(hashes);
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') {
        return std::nullopt; // a hashtag, not a heading
    }
    rest = trimSpaces(rest);
    while (!rest.empty() && rest.back() == '#') {
        rest.remove_suffix(1);
    }
    rest = trimSpaces(rest);
    if (rest.empty()) {
        return std::nullopt;
    }
    return std::string(rest);
}

// CR LF and a lone CR become LF, in place: the text only ever shrinks.
void normaliseLineEnds(std::string& text) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < text.size(); ++r) {
        if (text[r] == '\r') {
            text[w++] = '\n';
            if (r + 1 < text.size() && text[r + 1] == '\n') {
                ++r;
            }
        } else {
            text[w++] = text[r];
        }
    }
    text.resize(w);
}

// The chunks of a text whose line ends are LF alone.
std::vector<DocumentChunk> chunkSections(std::string_view text, const std::string& documentId,
                                         int targetTokens, int overlapTokens) {
    std::vector<Section> sections;
    Section current;
    bool hasTitle = false;
    bool inFence = false;
    auto closeCurrent = [&] {
        if (hasTitle) {
            if (current.hasLines) {
                sections.push_back(std::move(current));
            }
        } else if (!unicode::isBlank(current.body)) {
            current.title = "Overview";
            sections.push_back(std::move(current));
        }
        current = Section{};
    };

    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        std::string_view trimmed = trimSpaces(line);
        if (trimmed.starts_with("```") || trimmed.starts_with("~~~")) {
            inFence = !inFence;
            current.add(line);
        } else if (inFence) {
            current.add(line);
        } else if (std::optional<std::string> title = extractHeadingTitle(trimmed)) {
            closeCurrent();
            current.title = std::move(*title);
            hasTitle = true;
            current.add(line);
        } else {
            current.add(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (hasTitle) {
        if (current.hasLines) {
            sections.push_back(std::move(current));
        }
    } else if (!unicode::isBlank(current.body)) {
        current.title = "Document";
        sections.push_back(std::move(current));
    }

    ChunkList chunks; // the file's text is still held: no vector regrowing beside it
    std::int64_t index = 0;
    for (const Section& section : sections) {
        // The chunker trims the body and gives nothing for a blank one.
        chunks.append(SemanticChunker::chunkText(section.body, documentId,
                                                 SemanticAnchor::heading(section.title),
                                                 targetTokens, overlapTokens, index));
    }
    return std::move(chunks).take();
}

} // namespace

std::vector<DocumentChunk> MarkdownDocumentParser::parse(const std::filesystem::path& fileURL,
                                                         const std::string& documentId) const {
    std::error_code ec;
    if (!std::filesystem::exists(fileURL, ec)) {
        throw MarkdownParserError::fileNotFound(fileURL);
    }
    std::optional<std::string> contents = FileContents::read(fileURL);
    if (!contents) {
        throw MarkdownParserError::unreadableContent(fileURL);
    }
    std::string bytes = std::move(*contents);
    // Every byte string reads as ISO Latin-1, so a file that is not UTF-8 (Windows-1252, for
    // one) still gives its text.
    if (encoding::isValidUtf8(bytes)) {
        // A mark left in front would keep a heading on the first line from being one.
        encoding::dropByteOrderMark(bytes);
    } else {
        bytes = encoding::latin1ToUtf8(bytes);
    }
    normaliseLineEnds(bytes);
    return chunkSections(bytes, documentId, targetTokens, overlapTokens);
}

std::vector<DocumentChunk> MarkdownDocumentParser::parse(std::string_view content,
                                                         const std::string& documentId) const {
    if (content.find('\r') == std::string_view::npos) {
        return chunkSections(content, documentId, targetTokens, overlapTokens);
    }
    std::string text(content);
    normaliseLineEnds(text);
    return chunkSections(text, documentId, targetTokens, overlapTokens);
}

} // namespace kestrova

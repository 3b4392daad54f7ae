#include "KestrovaEngine/ingestion/MarkdownDocumentParser.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/platform/TextEncoding.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

struct Section {
    std::string title;
    std::vector<std::string_view> lines;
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

std::string joinLines(const std::vector<std::string_view>& lines) {
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k != 0) {
            out += '\n';
        }
        out += lines[k];
    }
    return out;
}

} // namespace

std::vector<DocumentChunk> MarkdownDocumentParser::parse(const std::filesystem::path& fileURL,
                                                         const std::string& documentId) const {
    std::error_code ec;
    if (!std::filesystem::exists(fileURL, ec)) {
        throw MarkdownParserError::fileNotFound(fileURL);
    }
    std::ifstream in(fileURL, std::ios::binary);
    if (!in || std::filesystem::is_directory(fileURL, ec)) {
        throw MarkdownParserError::unreadableContent(fileURL);
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw MarkdownParserError::unreadableContent(fileURL);
    }
    // Every byte string reads as ISO Latin-1, so a file that is not UTF-8 (Windows-1252, for
    // one) still gives its text.
    if (encoding::isValidUtf8(bytes)) {
        // A mark left in front would keep a heading on the first line from being one.
        encoding::dropByteOrderMark(bytes);
    } else {
        bytes = encoding::latin1ToUtf8(bytes);
    }
    return parse(std::string_view(bytes), documentId);
}

std::vector<DocumentChunk> MarkdownDocumentParser::parse(std::string_view content,
                                                         const std::string& documentId) const {
    std::string text;
    text.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r') {
            text += '\n';
            if (i + 1 < content.size() && content[i + 1] == '\n') {
                ++i;
            }
        } else {
            text += content[i];
        }
    }

    std::vector<Section> sections;
    Section current;
    bool hasTitle = false;
    bool inFence = false;
    auto closeCurrent = [&] {
        if (hasTitle) {
            if (!current.lines.empty()) {
                sections.push_back(std::move(current));
            }
        } else if (!unicode::isBlank(joinLines(current.lines))) {
            current.title = "Overview";
            sections.push_back(std::move(current));
        }
        current = Section{};
    };

    std::string_view all(text);
    std::size_t start = 0;
    while (true) {
        std::size_t end = all.find('\n', start);
        std::string_view line =
            all.substr(start, end == std::string_view::npos ? all.npos : end - start);
        std::string_view trimmed = trimSpaces(line);
        if (trimmed.starts_with("```") || trimmed.starts_with("~~~")) {
            inFence = !inFence;
            current.lines.push_back(line);
        } else if (inFence) {
            current.lines.push_back(line);
        } else if (std::optional<std::string> title = extractHeadingTitle(trimmed)) {
            closeCurrent();
            current.title = std::move(*title);
            hasTitle = true;
            current.lines.push_back(line);
        } else {
            current.lines.push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (hasTitle) {
        if (!current.lines.empty()) {
            sections.push_back(std::move(current));
        }
    } else if (!unicode::isBlank(joinLines(current.lines))) {
        current.title = "Document";
        sections.push_back(std::move(current));
    }

    std::vector<DocumentChunk> chunks;
    std::int64_t index = 0;
    for (const Section& section : sections) {
        std::string body = unicode::trim(joinLines(section.lines));
        if (body.empty()) {
            continue;
        }
        std::vector<DocumentChunk> part =
            SemanticChunker::chunkText(body, documentId, SemanticAnchor::heading(section.title),
                                       targetTokens, overlapTokens, index);
        chunks.insert(chunks.end(), std::make_move_iterator(part.begin()),
                      std::make_move_iterator(part.end()));
    }
    return chunks;
}

} // namespace kestrova

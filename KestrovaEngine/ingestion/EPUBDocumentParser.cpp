/*
 * Turns an EPUB archive into text chunks. The container part names the package document, whose
 * spine and manifest together give the chapter files in reading order. Each chapter is repaired,
 * parsed into sections and chunked, with a plain tag-stripping pass when parsing gives no
 * sections. Failures up to the package document are thrown as EPUBParserError, while a chapter
 * that cannot be found is passed over. The chunk list and its running index are shared by the
 * whole book.
 */
#include "KestrovaEngine/ingestion/EPUBDocumentParser.h"

#include <utility>

#include "KestrovaEngine/ingestion/EPUBContainerDelegate.h"
#include "KestrovaEngine/ingestion/EPUBOpfDelegate.h"
#include "KestrovaEngine/ingestion/PackagePartReader.h"
#include "KestrovaEngine/ingestion/PackagePath.h"
#include "KestrovaEngine/ingestion/TextUnits.h"
#include "KestrovaEngine/ingestion/ZipArchive.h"
#include "KestrovaEngine/platform/Regex.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Named entities of HTML that chapters use although XML does not define them, in the order
// they are replaced. The space entities become ordinary spaces.
const std::pair<const char*, const char*> namedEntityReplacements[] = {
    {"&nbsp;", " "},        {"&ensp;", " "},        {"&emsp;", " "},        {"&thinsp;", " "},
    {"&mdash;", "\u2014"},  {"&ndash;", "\u2013"},  {"&hellip;", "\u2026"}, {"&ldquo;", "\u201C"},
    {"&rdquo;", "\u201D"},  {"&lsquo;", "\u2018"},  {"&rsquo;", "\u2019"},  {"&copy;", "\u00A9"},
    {"&reg;", "\u00AE"},    {"&trade;", "\u2122"},  {"&sect;", "\u00A7"},   {"&para;", "\u00B6"},
    {"&bull;", "\u2022"},   {"&middot;", "\u00B7"}, {"&deg;", "\u00B0"},    {"&plusmn;", "\u00B1"},
    {"&frac12;", "\u00BD"}, {"&frac14;", "\u00BC"}, {"&frac34;", "\u00BE"},
};

// Any named entity other than the five XML predefines and numeric character references.
const Regex& unknownNamedEntityRegex() {
    static const Regex regex(
        u"&(?!(?:amp|lt|gt|quot|apos|#\\d+|#x[0-9a-fA-F]+);)[a-zA-Z][a-zA-Z0-9]*;");
    return regex;
}

const Regex& tagRegex() {
    static const Regex regex(u"<[^>]+>");
    return regex;
}

const Regex& headingTitleRegex() {
    static const Regex regex(u"<h1[^>]*>(.*?)</h1>", Regex::caseInsensitive);
    return regex;
}

const Regex& titleElementRegex() {
    static const Regex regex(u"<title[^>]*>(.*?)</title>", Regex::caseInsensitive);
    return regex;
}

// A style or script element with everything in it (self-closed, closed, or open to the end).
const Regex& hiddenTextRegex() {
    // The captured name makes \1 demand the matching end tag, so a script that contains "</style>"
    // is still removed up to "</script>". (?s) lets the content span lines, and \z takes the rest
    // of the text when the element is never closed.
    static const Regex regex(u"(?s)<(script|style)\\b[^>]*?(?:/>|>.*?(?:</\\1\\s*>|\\z))",
                             Regex::caseInsensitive);
    return regex;
}

// Copies the text between matches and puts the replacement in for each match. The replacement is
// inserted literally, and the matches must come in ascending order without overlap, since each gap
// is measured from the end of the previous match.
std::u16string replacingMatches(const Regex& regex, std::u16string_view text,
                                std::u16string_view replacement) {
    std::u16string out;
    std::size_t copied = 0;
    for (const Regex::Match& match : regex.allMatches(text)) {
        out.append(text.substr(copied, match.range.location - copied));
        out.append(replacement);
        copied = match.range.location + match.range.length;
    }
    out.append(text.substr(copied));
    return out;
}

// The bytes as UTF-8 text, or read as ISO Latin-1 when they are not UTF-8.
std::string decodedText(const Bytes& data) {
    std::string bytes(data.begin(), data.end());
    // Bytes count as UTF-8 only if they come back unchanged from a round trip through UTF-16.
    if (unicode::toUtf8(unicode::toUtf16(bytes)) == bytes) {
        return bytes;
    }
    std::string latin1;
    // ISO Latin-1 gives each byte the code point of the same number, so this cannot fail: byte
    // 0xE9 becomes U+00E9.
    for (unsigned char byte : bytes) {
        unicode::appendCodePoint(latin1, byte);
    }
    return latin1;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, as that would match at
    // every position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Appends one chapter's chunks. runningIndex is passed on by reference, so that numbering can
// continue from one chapter to the next.
void parseChapter(const Bytes& data, const std::string& fallbackTitle,
                  const std::string& documentId, const EPUBDocumentParser& parser,
                  std::vector<DocumentChunk>& chunks, std::int64_t& runningIndex) {
    Bytes repaired = EPUBDocumentParser::sanitizeXHTMLData(data);
    std::vector<EPUBChapterDelegate::Section> sections;
    {
        EPUBChapterDelegate chapter(fallbackTitle);
        // After a failed parse the handler may hold the text before the error. It is thrown away,
        // so that the fallback reads the whole chapter instead of keeping a cut-off beginning.
        if (XmlEventParser::parse(repaired, chapter).succeeded) {
            sections = chapter.buildSections();
        }
    }
    // Also reached when the chapter is well-formed but gave no sections.
    if (sections.empty()) {
        sections = EPUBDocumentParser::fallbackExtractSections(repaired, fallbackTitle);
    }
    for (const EPUBChapterDelegate::Section& section : sections) {
        TextUnits::appendUnit(chunks, section.text, SemanticAnchor::heading(section.heading),
                              documentId, parser.targetTokens, parser.overlapTokens, runningIndex);
    }
}

ZipArchive openBook(const std::filesystem::path& fileURL) {
    std::error_code ignored;
    // This overload reports through the error code instead of throwing; a path that cannot be
    // examined counts as not found.
    if (!std::filesystem::exists(fileURL, ignored)) {
        throw EPUBParserError::fileNotFound(fileURL);
    }
    try {
        return ZipArchive(fileURL);
    } catch (const ValueError& error) {
        throw EPUBParserError::invalidArchive(error.errorDescription());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw EPUBParserError::invalidArchive(error.what());
    }
}

} // namespace

Bytes EPUBDocumentParser::sanitizeXHTMLData(const Bytes& data) {
    std::string text = decodedText(data);
    for (const auto& [entity, replacement] : namedEntityReplacements) {
        replaceAll(text, entity, replacement);
    }
    std::string repaired =
        unicode::toUtf8(replacingMatches(unknownNamedEntityRegex(), unicode::toUtf16(text), u" "));
    return Bytes(repaired.begin(), repaired.end());
}

std::vector<EPUBChapterDelegate::Section>
EPUBDocumentParser::fallbackExtractSections(const Bytes& data, const std::string& defaultTitle) {
    std::u16string text = unicode::toUtf16(decodedText(data));
    std::string title = defaultTitle;
    std::optional<Regex::Match> match = headingTitleRegex().firstMatch(text);
    if (!match) {
        match = titleElementRegex().firstMatch(text);
    }
    if (match) {
        // The match includes the enclosing tags, and they are removed along with any inner ones.
        // Replacing them with nothing keeps a word whole when markup splits it:
        // "<h1>A<em>B</em></h1>" gives "AB".
        std::u16string_view whole =
            std::u16string_view(text).substr(match->range.location, match->range.length);
        title = unicode::trim(unicode::toUtf8(replacingMatches(tagRegex(), whole, u"")));
    }
    // Style sheets and scripts are no reading text: without this the fallback would index CSS.
    std::u16string visible = replacingMatches(hiddenTextRegex(), text, u" ");
    // Here tags become spaces, so that neighbouring blocks do not run together:
    // "<p>one</p><p>two</p>" gives "one  two", not "onetwo". Styles and scripts must be gone by
    // now, because without their tags nothing would tell their content from the text.
    std::string body = unicode::trim(unicode::toUtf8(replacingMatches(tagRegex(), visible, u" ")));
    if (body.empty()) {
        return {};
    }
    return {EPUBChapterDelegate::Section{std::move(title), std::move(body)}};
}

std::vector<DocumentChunk> EPUBDocumentParser::parse(const std::filesystem::path& fileURL,
                                                     const std::string& documentId,
                                                     std::stop_token stop) const {
    // The temporary archive lives until the whole expression ends, so the reference stays valid
    // throughout the inner parse.
    return parse(openBook(fileURL), documentId, std::move(stop));
}

std::vector<DocumentChunk> EPUBDocumentParser::parse(const ZipArchive& archive,
                                                     const std::string& documentId,
                                                     std::stop_token stop) const {

    // A chapter the reading order names twice (or under two names of one entry) is read once.
    PackagePartReader parts(archive, [](const std::string& message) {
        // Gives the part reader's complaints this parser's own error type.
        throw EPUBParserError::invalidArchive(message);
    });
    std::optional<Bytes> container = parts.readOnce("META-INF/container.xml");
    if (!container) {
        throw EPUBParserError::missingContainer("META-INF/container.xml not found");
    }
    EPUBContainerDelegate containerHandler;
    // A container that cannot be parsed and one that names no path end in the same error.
    if (!XmlEventParser::parse(*container, containerHandler).succeeded ||
        !containerHandler.rootfilePath) {
        throw EPUBParserError::missingRootfile("Failed to find rootfile path in container.xml");
    }
    const std::string rootfilePath = *containerHandler.rootfilePath;
    std::optional<Bytes> package = parts.readOnce(rootfilePath);
    if (!package) {
        throw EPUBParserError::missingRootfile("Rootfile '" + rootfilePath +
                                               "' not found in archive");
    }
    EPUBOpfDelegate opf;
    XmlParseResult parsed = XmlEventParser::parse(*package, opf);
    if (!parsed.succeeded) {
        throw EPUBParserError::parsingFailed(parsed.errorDescription.value_or("OPF parse error"));
    }
    // Manifest paths are relative to the package document, not to the archive's root: with the
    // rootfile "OEBPS/content.opf", "ch1.xhtml" means "OEBPS/ch1.xhtml".
    const std::string baseDir = PackagePath::folderOf(rootfilePath);

    std::vector<DocumentChunk> chunks;
    std::int64_t runningIndex = 0;
    int chapterNumber = 1;
    for (const std::string& idref : opf.spine) {
        // Checked before each spine entry, so a stop request is noticed at the latest when the
        // next one begins.
        TextUnits::checkStop(stop);
        auto item = opf.manifest.find(idref);
        // A spine entry without a manifest item is skipped, and the rest of the book is still
        // read.
        if (item == opf.manifest.end()) {
            continue;
        }
        std::string href = EPUBOpfDelegate::withoutFragmentDecoded(item->second);
        std::optional<Bytes> chapter = parts.readOnce(PackagePath::resolveZipPath(baseDir, href));
        if (!chapter) {
            continue;
        }
        // The number counts chapters actually read, not spine positions: if the second entry is
        // skipped, the third gets the fallback title "Chapter 2".
        parseChapter(*chapter, "Chapter " + std::to_string(chapterNumber), documentId, *this,
                     chunks, runningIndex);
        // Passes the total for the book so far, not this chapter's share, and does so before
        // another chapter is read.
        parts.checkChunkCount(chunks.size());
        ++chapterNumber;
    }
    return chunks;
}

} // namespace kestrova

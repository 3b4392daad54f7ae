// PowerPoint presentations: one unit per slide, in slide-number order, with its speaker notes.
#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_set>

#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/PackagePath.h"
#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/ingestion/PptxSlideXMLDelegate.h"
#include "KestrovaEngine/ingestion/TextUnits.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// The digits of the last path component read as one number; 0 without digits or when they do
// not fit.
std::int64_t slideNumber(std::string_view partName) {
    std::size_t slash = partName.rfind('/');
    std::string_view file = slash == std::string_view::npos ? partName : partName.substr(slash + 1);
    std::string digits;
    for (char c : file) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return digits.empty() || error != std::errc() || end != digits.data() + digits.size() ? 0
                                                                                          : number;
}

// A name the directory lists twice is one slide.
std::vector<std::string> slideParts(const ZipArchive& archive) {
    std::vector<std::string> parts;
    std::unordered_set<std::string> seen;
    for (const std::string& name : archive.orderedFilenames()) {
        std::string lower = PackageXml::lowercasedName(name);
        if (lower.starts_with("ppt/slides/slide") && lower.ends_with(".xml") &&
            lower.find("_rels/") == std::string::npos && seen.insert(name).second) {
            parts.push_back(name);
        }
    }
    std::stable_sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
        return slideNumber(a) < slideNumber(b);
    });
    return parts;
}

// The part's paragraphs, each trimmed, the empty ones dropped; none when it is missing or
// malformed.
std::optional<std::vector<std::string>>
slideParagraphs(PackagePartReader& parts, std::string_view partName, bool isNotesSlide) {
    PptxSlideXMLDelegate handler(isNotesSlide);
    MarkupCompatibilityFilter filter(handler);
    if (!OfficePackage::parsePart(parts, partName, filter)) {
        return std::nullopt;
    }
    return std::move(handler.paragraphs);
}

std::optional<std::string> extractSpeakerNotes(const std::string& slidePath,
                                               std::int64_t slideNumber, PackagePartReader& parts) {
    std::string folder = PackagePath::folderOf(slidePath);
    std::string file =
        slidePath.substr(slidePath.rfind('/') == std::string::npos ? 0 : slidePath.rfind('/') + 1);
    auto relationships = OfficePackage::relationships(parts, folder + "/_rels/" + file + ".rels");
    std::string notesPart;
    if (relationships) {
        // Ids in order, so the same package always finds the same notes.
        std::map<std::string, std::string> ordered(relationships->begin(), relationships->end());
        for (const auto& [id, target] : ordered) {
            if (PackageXml::lowercasedName(target).find("notesslide") != std::string::npos) {
                notesPart = PackagePath::resolveZipPath(folder, target);
                break;
            }
        }
        // Relationships that name no notes slide mean the slide has none: the notes slide with
        // the slide's number belongs to another slide (decks whose first slide has no notes
        // number their notes slides from the second).
        if (notesPart.empty()) {
            return std::nullopt;
        }
    } else {
        notesPart = "ppt/notesSlides/notesSlide" + std::to_string(slideNumber) + ".xml";
    }
    auto paragraphs = slideParagraphs(parts, notesPart, true);
    if (!paragraphs || paragraphs->empty()) {
        return std::nullopt;
    }
    return TextUnits::joined(*paragraphs, "\n");
}

} // namespace

std::vector<DocumentChunk> OfficeDocumentParser::parsePptx(const std::filesystem::path& fileURL,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {
    return parsePptx(OfficePackage::open(fileURL), documentId, std::move(stop));
}

std::vector<DocumentChunk> OfficeDocumentParser::parsePptx(const ZipArchive& archive,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {
    PackagePartReader parts = OfficePackage::partReader(archive);
    std::vector<DocumentChunk> chunks;
    std::int64_t runningIndex = 0;
    std::int64_t n = 0;
    for (const std::string& slide : slideParts(archive)) {
        TextUnits::checkStop(stop);
        ++n; // a slide that cannot be read keeps its place in the numbering
        std::vector<std::string> paragraphs =
            slideParagraphs(parts, slide, false).value_or(std::vector<std::string>());
        if (auto notes = extractSpeakerNotes(slide, n, parts)) {
            paragraphs.push_back("Speaker Notes:\n" + *notes);
        }
        TextUnits::appendUnit(chunks, TextUnits::joined(paragraphs, "\n\n"),
                              SemanticAnchor::page(n), documentId, targetTokens, overlapTokens,
                              runningIndex);
        parts.checkChunkCount(chunks.size());
    }
    return chunks;
}

} // namespace kestrova

// Word documents: the main body cut into sections at its headings, then the footnotes and the
// endnotes as one section each.
#include "KestrovaEngine/ingestion/DocxNotesXMLDelegate.h"
#include "KestrovaEngine/ingestion/DocxXMLDelegate.h"
#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficeDocumentParser.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"
#include "KestrovaEngine/ingestion/TextUnits.h"

namespace kestrova {
namespace {

struct Section {
    std::string title;
    std::vector<std::string> paragraphs;
};

// Each titled heading closes the running section and opens the next, with the heading paragraph as
// its first entry. For "Intro", heading "Scope", "Details" this gives Document with Intro, then
// Scope with the heading and Details. The texts are moved out, so the caller's list is spent
// afterwards.
std::vector<Section> bodySections(std::vector<DocxXMLDelegate::Paragraph>& paragraphs) {
    std::vector<Section> sections;
    Section current{"Document", {}};
    for (DocxXMLDelegate::Paragraph& paragraph : paragraphs) {
        // A heading without a title does not split: its text stays in the running section.
        if (paragraph.isHeading && paragraph.headingTitle && !paragraph.headingTitle->empty()) {
            // When a heading opens the document nothing has been collected yet, so no empty
            // "Document" section is made.
            if (!current.paragraphs.empty()) {
                sections.push_back(std::move(current));
                current.paragraphs.clear();
            }
            current.title = *paragraph.headingTitle;
        }
        current.paragraphs.push_back(std::move(paragraph.text));
    }
    if (!current.paragraphs.empty()) {
        sections.push_back(std::move(current));
    }
    return sections;
}

} // namespace

std::vector<DocumentChunk> OfficeDocumentParser::parseDocx(const std::filesystem::path& fileURL,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {
    // The opened archive is a temporary that lives until this call returns, so the reference holds
    // for the whole parse.
    return parseDocx(OfficePackage::open(fileURL), documentId, std::move(stop));
}

std::vector<DocumentChunk> OfficeDocumentParser::parseDocx(const ZipArchive& archive,
                                                           const std::string& documentId,
                                                           std::stop_token stop) const {
    PackagePartReader parts = OfficePackage::partReader(archive);
    DocxXMLDelegate bodyHandler;
    MarkupCompatibilityFilter bodyFilter(bodyHandler);
    // The body comes first and throws when unusable, so notes are read only for a document with a
    // main body.
    OfficePackage::parseRequiredPart(parts, "word/document.xml", bodyFilter);
    std::vector<Section> sections = bodySections(bodyHandler.paragraphs);

    struct NotesPart {
        const char* partName;
        const char* noteLocalName;
        const char* labelPrefix;
        const char* sectionTitle;
    };
    for (NotesPart notes : {NotesPart{"word/footnotes.xml", "footnote", "Footnote", "Footnotes"},
                            NotesPart{"word/endnotes.xml", "endnote", "Endnote", "Endnotes"}}) {
        TextUnits::checkStop(stop);
        DocxNotesXMLDelegate handler(notes.noteLocalName, notes.labelPrefix);
        MarkupCompatibilityFilter filter(handler);
        // Notes are optional: a missing or malformed part, or one without notes, adds no section,
        // and notes gathered before an XML error are dropped.
        if (OfficePackage::parsePart(parts, notes.partName, filter) && !handler.notes.empty()) {
            sections.push_back(Section{notes.sectionTitle, std::move(handler.notes)});
        }
    }

    std::vector<DocumentChunk> chunks;
    // Lives outside the loop, so the sections share one counter instead of each starting again at
    // 0.
    std::int64_t runningIndex = 0;
    for (const Section& section : sections) {
        TextUnits::checkStop(stop);
        TextUnits::appendUnit(chunks, TextUnits::joined(section.paragraphs, "\n\n"),
                              SemanticAnchor::heading(section.title), documentId, targetTokens,
                              overlapTokens, runningIndex);
        // Checked after each section, so a document over the limit stops here instead of being
        // chunked to its end.
        parts.checkChunkCount(chunks.size());
    }
    return chunks;
}

} // namespace kestrova

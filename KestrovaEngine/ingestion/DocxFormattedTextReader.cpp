/*
 * Builds a displayable document from a Word package by streaming its XML parts through event
 * handlers. The style sheet is built first because the body handler keeps a reference to it and
 * consults it while text arrives. The body's blocks open the result, and the notes are appended
 * behind them as ordinary paragraphs.
 */
#include "KestrovaEngine/ingestion/DocxFormattedTextReader.h"

#include "KestrovaEngine/ingestion/DocxNotesXMLDelegate.h"
#include "KestrovaEngine/ingestion/DocxRunsXMLDelegate.h"
#include "KestrovaEngine/ingestion/MarkupCompatibilityFilter.h"
#include "KestrovaEngine/ingestion/OfficePackage.h"

namespace kestrova {

std::optional<FormattedDocument> DocxFormattedTextReader::readBody(const Bytes& documentXml,
                                                                   const DocxStyleSheet& styles) {
    DocxRunsXMLDelegate handler(styles);
    MarkupCompatibilityFilter filter(handler);
    // A parse that stops halfway has already filled some blocks; they are dropped with the
    // handler, so a caller gets the whole body or nothing.
    if (!XmlEventParser::parse(documentXml, filter).succeeded) {
        return std::nullopt;
    }
    return FormattedDocument{std::move(handler.blocks)};
}

FormattedDocument DocxFormattedTextReader::read(const std::filesystem::path& fileURL) {
    return read(OfficePackage::open(fileURL));
}

FormattedDocument DocxFormattedTextReader::read(const ZipArchive& archive) {
    PackagePartReader parts = OfficePackage::partReader(archive);
    std::optional<Bytes> stylesXml = parts.readOnce("word/styles.xml");
    DocxStyleSheet styles = stylesXml ? DocxStyleSheet::read(*stylesXml) : DocxStyleSheet();
    // Frees the raw styles part before the body is loaded, so the two are not held in memory
    // together.
    stylesXml.reset();
    DocxRunsXMLDelegate bodyHandler(styles);
    MarkupCompatibilityFilter bodyFilter(bodyHandler);
    OfficePackage::parseRequiredPart(parts, "word/document.xml", bodyFilter);
    FormattedDocument document{std::move(bodyHandler.blocks)};

    struct NotesPart {
        const char* partName;
        const char* noteLocalName;
        const char* labelPrefix;
    };
    for (NotesPart notes : {NotesPart{"word/footnotes.xml", "footnote", "Footnote"},
                            NotesPart{"word/endnotes.xml", "endnote", "Endnote"}}) {
        DocxNotesXMLDelegate handler(notes.noteLocalName, notes.labelPrefix);
        MarkupCompatibilityFilter filter(handler);
        // Notes are optional: when this returns false the loop moves on, and whatever the handler
        // had gathered goes with it.
        if (!OfficePackage::parsePart(parts, notes.partName, filter)) {
            continue;
        }
        for (std::string& note : handler.notes) {
            // Each note becomes one run with default formatting, its label included.
            TextRun run;
            run.text = std::move(note);
            FormattedParagraph paragraph;
            paragraph.append(std::move(run));
            document.blocks.emplace_back(std::move(paragraph));
        }
    }
    return document;
}

} // namespace kestrova

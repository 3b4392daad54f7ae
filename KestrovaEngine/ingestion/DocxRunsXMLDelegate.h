// The handler of a Word document's main body for showing it formatted: paragraphs with their
// style, heading level and shading, runs with bold, italic, underline, strike, colour and
// highlight or shading, and tables. The text is the importer's text (the same elements make
// it: text, tabs and breaks of runs), so every paragraph the importer keeps is a paragraph here
// too, in the same order. Drawings are never read. One handler per part; used on one thread.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "KestrovaEngine/ingestion/DocxRunProperties.h"
#include "KestrovaEngine/ingestion/DocxStyleSheet.h"
#include "KestrovaEngine/ingestion/FormattedText.h"
#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class DocxRunsXMLDelegate final : public XmlEventHandler {
public:
    // The styles give what paragraphs and runs do not say themselves; they must outlive the
    // handler.
    explicit DocxRunsXMLDelegate(const DocxStyleSheet& styles) : m_styles(styles) {}

    // The finished blocks in the order they end: a paragraph nested in another (a text box)
    // comes before the paragraph around it, as in the importer. A table inside a table cell is
    // read as that cell's paragraphs.
    std::vector<FormattedBlock> blocks;

    // The level a style name or id gives: the digit in a heading style's ("Heading2",
    // "heading 3", "h1"), 1 for a heading style without one ("Title"), 0 for body text.
    static int headingLevel(std::string_view styleNameOrId);

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    struct OpenParagraph {
        FormattedParagraph paragraph;
        std::optional<int> outlineLevel; // the paragraph's own, over its style's
        bool hasOwnShading = false;
        long propertiesDepth = 0; // > 0 inside the paragraph's own properties
        std::string runStyle;     // of the run being read
        DocxRunProperties run;    // the run's own properties
        bool inRunProperties = false;
        bool inText = false;
    };

    void startInParagraph(OpenParagraph& open, std::string_view local,
                          const XmlAttributes& attributes);
    void append(OpenParagraph& open, std::string_view text);
    void finish(OpenParagraph open);

    const DocxStyleSheet& m_styles;
    std::vector<OpenParagraph> m_open;     // innermost at the back
    std::optional<FormattedTable> m_table; // the outermost open table; nested ones flatten
    long m_tableDepth = 0;
    long m_revisionDepth = 0; // > 0 inside formatting that a tracked change replaced
};

} // namespace kestrova

// The handler of a Word document's main body ("word/document.xml"): its paragraphs in order,
// each marked as a heading when its style id looks like one. One handler per part; used on
// one thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class DocxXMLDelegate final : public XmlEventHandler {
public:
    struct Paragraph {
        std::string text; // trimmed, never empty
        bool isHeading = false;
        std::optional<std::string> headingTitle; // the text when a heading
        bool operator==(const Paragraph&) const = default;
    };

    // The finished paragraphs in the order they end. A paragraph nested in another (a text box
    // inside a paragraph) is finished on its own, and the outer paragraph keeps collecting its
    // own text around it, so no text is lost or repeated.
    std::vector<Paragraph> paragraphs;

    // A lower-cased style id is a heading style when it contains "heading" or "title", or
    // begins with "h1", "h2" or "h3".
    static bool isHeadingStyle(std::string_view lowercasedStyleId);

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    struct OpenParagraph {
        std::string text;
        bool isHeading = false;
        bool inTextRun = false;
    };
    // The innermost open paragraph is at the back.
    std::vector<OpenParagraph> m_open;
};

} // namespace kestrova

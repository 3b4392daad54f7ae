// The handler of one EPUB chapter (XHTML): its text cut into sections at the h1 to h6
// headings, each section's text beginning with its heading. Text inside style and script
// elements is never collected, so style sheets and code are not indexed or cited.
// One handler per chapter; used on one thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class EPUBChapterDelegate final : public XmlEventHandler {
public:
    struct Section {
        std::string heading;
        std::string text; // paragraphs joined with "\n\n"
        bool operator==(const Section&) const = default;
    };

    // defaultTitle names the text before any heading when the chapter has no title element.
    explicit EPUBChapterDelegate(std::string defaultTitle)
        : defaultTitle(std::move(defaultTitle)) {}

    const std::string defaultTitle;

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

    // Finishes the chapter: the sections in order (consumes what was collected).
    std::vector<Section> buildSections();

private:
    static bool isHeading(std::string_view lowercased);
    static bool isBlock(std::string_view lowercased);
    static bool isHiddenText(std::string_view lowercased);

    std::optional<std::string> m_docTitle;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_sections;
    std::optional<std::string> m_currentHeading;
    std::vector<std::string> m_currentParagraphs;
    bool m_inTitle = false;
    bool m_inHeading = false;
    bool m_inParagraph = false;
    std::string m_currentText;
    int m_hiddenDepth = 0; // open style and script elements
};

} // namespace kestrova

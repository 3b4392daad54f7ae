// The handler of a PowerPoint slide or notes slide: its paragraphs in order, shape by shape.
// On notes slides the slide-number, date, header and footer placeholders are dropped, so the
// number printed on a notes page never enters the notes. One handler per part; one thread.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class PptxSlideXMLDelegate final : public XmlEventHandler {
public:
    explicit PptxSlideXMLDelegate(bool skipSlideNumberPlaceholders)
        : skipSlideNumberPlaceholders(skipSlideNumberPlaceholders) {}

    const bool skipSlideNumberPlaceholders;
    std::vector<std::string> paragraphs; // trimmed, never empty

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    bool m_inShape = false;
    bool m_skipCurrentShape = false;
    bool m_inParagraph = false;
    bool m_inText = false;
    std::string m_currentParagraph;
    std::vector<std::string> m_shapeParagraphs;
};

} // namespace kestrova

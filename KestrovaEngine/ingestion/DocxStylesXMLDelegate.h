// The handler of a Word styles part: the document's default run properties and each style's
// name, base, outline level, paragraph shading and run properties as written (table styles'
// conditional formatting is not read). One handler per part; used on one thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KestrovaEngine/ingestion/DocxStyleSheet.h"
#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class DocxStylesXMLDelegate final : public XmlEventHandler {
public:
    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view name) override;

    DocxStyleSheet finishedSheet();

private:
    bool pathIs(std::initializer_list<std::string_view> tail) const;

    std::vector<std::string> m_path; // local names of the open elements
    DocxRunProperties m_defaults;
    std::unordered_map<std::string, DocxStyleSheet::Style> m_styles;
    std::string m_defaultParagraphStyle;
    std::optional<std::string> m_styleId; // of the style being read
    DocxStyleSheet::Style m_style;
};

} // namespace kestrova

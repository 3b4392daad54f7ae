// The handler of a workbook's shared strings ("xl/sharedStrings.xml"): each item's text
// elements run together (plain, rich-text and phonetic runs alike), untrimmed, empty items
// kept so that indices stay aligned. One handler per part; used on one thread.
#pragma once

#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class XlsxSharedStringsDelegate final : public XmlEventHandler {
public:
    std::vector<std::string> strings;

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    bool m_inItem = false;
    bool m_inText = false;
    std::string m_currentItemText;
};

} // namespace kestrova

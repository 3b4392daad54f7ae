// The handler of "xl/workbook.xml": the sheets in workbook order with their relationship ids,
// and the date system. One handler per part; used on one thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class XlsxWorkbookDelegate final : public XmlEventHandler {
public:
    struct Sheet {
        std::string name;
        std::optional<std::string> relationshipId;
        bool operator==(const Sheet&) const = default;
    };

    std::vector<Sheet> sheets;  // those with a non-empty name
    bool uses1904Dates = false; // workbook properties' "date1904" is "1" or "true"

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view) override {}
};

} // namespace kestrova

// The handler of a workbook's styles ("xl/styles.xml"): which cell formats show dates, from the
// built-in date formats and the custom format codes. One handler per part; used on one thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class XlsxStylesDelegate final : public XmlEventHandler {
public:
    // Format id to format code, from every number-format element of the part.
    std::map<std::int64_t, std::string> customNumFormats;
    // The format id of each cell format of the cell-format list, by position (the style index
    // that cells name).
    std::vector<std::int64_t> cellXfNumFmtIds;

    // Built-in format ids that show dates: 14 to 22, 27 to 36 and 45 to 47.
    static bool isBuiltInDateNumFmtId(std::int64_t id);

    // Positions of cellXfNumFmtIds whose format is a built-in date format, or a custom code
    // that looksLikeDateFormat.
    std::set<std::int64_t> resolvedDateStyleIndices() const;

    // Whether a number-format code shows a date: quoted literals and bracketed sections are
    // removed, then a code with "#", "0.0" or "%" is none, one with "y" or "d" is, and one with
    // "m" is only together with "/" or "-" (so minutes and seconds alone are not).
    static bool looksLikeDateFormat(std::string_view formatCode);

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view) override {}
    void didEndElement(std::string_view name) override;

private:
    bool m_inCellXfs = false;
};

} // namespace kestrova

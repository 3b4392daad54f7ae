// The handler of one worksheet part: its rows with the text of each cell at its column
// position (shared strings looked up, Booleans as "TRUE"/"FALSE", date-styled numbers as
// year-month-day). One handler per part; used on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

class XlsxWorksheetDelegate final : public XmlEventHandler {
public:
    struct ParsedRow {
        std::int64_t rowNumber = 0;      // as numbered in the sheet, from 1
        std::vector<std::string> values; // by column from the first, no blank values at the end
        bool operator==(const ParsedRow&) const = default;
    };

    XlsxWorksheetDelegate(const std::vector<std::string>& sharedStrings,
                          std::set<std::int64_t> dateStyleIndices, bool uses1904Dates);

    std::vector<ParsedRow> rows;

    // The column of a cell reference from 0 ("A1" 0, "AA1" 26, "b2" 1), or absent when it does
    // not begin with a letter A to Z (any case) or has so many letters that the column does not
    // fit 64 bits.
    static std::optional<std::int64_t> columnIndex(std::string_view cellRef);

    // A serial day number as "YYYY-MM-DD" (time of day dropped), or absent unless it is finite,
    // at least 1 and below 2958466. The 1900 system counts the nonexistent 29 February 1900, so
    // 59 and 60 both give 1900-02-28; the 1904 system counts from 1 January 1904.
    static std::optional<std::string> formatExcelSerialDate(double serial, bool uses1904);

    // An optional "+" or "-" and decimal digits only, within 64 bits; anything else is none.
    static std::optional<std::int64_t> integerValue(std::string_view text);

    void didStartElement(std::string_view name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

private:
    std::string cellText() const;

    const std::vector<std::string>& m_sharedStrings;
    const std::set<std::int64_t> m_dateStyleIndices;
    const bool m_uses1904Dates;

    std::int64_t m_currentRowNumber = 0;
    std::vector<std::string> m_currentCells;
    std::string m_currentCellType;
    std::optional<std::int64_t> m_currentCellStyleIndex;
    std::optional<std::int64_t> m_currentCellColumnIndex;
    std::string m_currentCellValue;
    bool m_inValue = false;
};

} // namespace kestrova

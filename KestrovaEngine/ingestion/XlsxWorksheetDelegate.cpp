/*
 * Turns the parse events of one worksheet into rows of cell text. A row's start resets the cell
 * list, a cell's start records its type, style and column, and the characters inside its value
 * elements gather in m_currentCellValue. The cell's end converts that text through cellText and
 * places it in the row, and the row's end trims the row and stores it. Shared strings and date
 * styles are looked up during parsing, so both must be complete before the first event.
 */
#include "KestrovaEngine/ingestion/XlsxWorksheetDelegate.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Cells past this column are appended rather than padded to their place, so a reference far
// to the right cannot make a row of millions of empty values.
constexpr std::int64_t lastPaddedColumn = 255;

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last in
    // a year starting in March. 719468 is the number of days from 0000-03-01 to 1970-01-01, and
    // 146097 the days in 400 years. For 1899-12-31 the result is -25568.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down; doe then
    // stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2);
}

// The text without one leading "+"; none when nothing is left or a "-" follows the "+".
std::optional<std::string_view> unsignedOrNegative(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Rejected here because from_chars would otherwise read "+-5" as -5 once the plus is gone.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

template <typename Number> std::optional<Number> parsedNumber(std::string_view text) {
    std::optional<std::string_view> digits = unsignedOrNegative(text);
    if (!digits) {
        return std::nullopt;
    }
    Number value{};
    auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
    // The number must use up the whole text: "12a" gives none, and so does a value out of range
    // for the type. Spaces are not skipped, so callers trim first where needed.
    if (error != std::errc() || end != digits->data() + digits->size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The shared strings are held by reference, so the caller's vector must outlive this handler; the
// date styles are moved into a member of its own.
XlsxWorksheetDelegate::XlsxWorksheetDelegate(const std::vector<std::string>& sharedStrings,
                                             std::set<std::int64_t> dateStyleIndices,
                                             bool uses1904Dates)
    : m_sharedStrings(sharedStrings), m_dateStyleIndices(std::move(dateStyleIndices)),
      m_uses1904Dates(uses1904Dates) {
}

std::optional<std::int64_t> XlsxWorksheetDelegate::integerValue(std::string_view text) {
    return parsedNumber<std::int64_t>(text);
}

std::optional<std::int64_t> XlsxWorksheetDelegate::columnIndex(std::string_view cellRef) {
    std::int64_t value = 0;
    std::size_t letters = 0;
    for (char c : cellRef) {
        int letter = 0;
        if (c >= 'A' && c <= 'Z') {
            letter = c - 'A' + 1;
        } else if (c >= 'a' && c <= 'z') {
            letter = c - 'a' + 1;
        } else {
            break;
        }
        // Letters are digits from 1 to 26 in base 26: "AB7" gives 1 * 26 + 2 = 28, less 1 for
        // counting from 0, so 27. The digits of the row end the loop.
        if (__builtin_mul_overflow(value, 26, &value) ||
            __builtin_add_overflow(value, letter, &value)) {
            return std::nullopt;
        }
        ++letters;
    }
    if (letters == 0) {
        return std::nullopt;
    }
    return value - 1;
}

std::optional<std::string> XlsxWorksheetDelegate::formatExcelSerialDate(double serial,
                                                                        bool uses1904) {
    // The range test comes before the cast, because converting a NaN or a double too large for the
    // integer type is undefined.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466) {
        return std::nullopt;
    }
    auto dayCount = static_cast<std::int64_t>(std::floor(serial));
    // In the 1900 system serial 1 falls one day after the base, on 1900-01-01. Serial 61 is
    // lowered to 60 and gives 1900-03-01; serial 45292 gives 2024-01-01.
    std::int64_t base = uses1904 ? daysFromCivil(1904, 1, 1) : daysFromCivil(1899, 12, 31);
    if (!uses1904 && dayCount > 59) {
        dayCount -= 1; // the 1900 system counts a 29 February 1900 that never was
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(base + dayCount, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(year), month, day);
    return std::string(text);
}

void XlsxWorksheetDelegate::didStartElement(std::string_view name,
                                            const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (PackageXml::hasLocalName(lower, "row")) {
        // An unnumbered row follows the one before it: after row 5 it becomes row 6.
        m_currentCells.clear();
        if (auto number = integerValue(attributes.value("r").value_or(""))) {
            m_currentRowNumber = *number;
        } else if (m_currentRowNumber < std::numeric_limits<std::int64_t>::max()) {
            // An unnumbered row after the largest number keeps that number instead of wrapping.
            ++m_currentRowNumber;
        }
    } else if (PackageXml::hasLocalName(lower, "c")) {
        m_currentCellType = std::string(attributes.value("t").value_or(""));
        m_currentCellStyleIndex = integerValue(attributes.value("s").value_or(""));
        auto reference = attributes.value("r");
        m_currentCellColumnIndex = reference ? columnIndex(*reference) : std::nullopt;
        // Type, style, column and text are all replaced at each cell, so a cell without a value
        // element ends up empty instead of repeating its neighbour.
        m_currentCellValue.clear();
    } else if (PackageXml::hasLocalName(lower, "v") || PackageXml::hasLocalName(lower, "t")) {
        m_inValue = true;
    }
}

void XlsxWorksheetDelegate::foundCharacters(std::string_view characters) {
    if (m_inValue) {
        // Appending joins text that arrives in pieces, and also the several text runs of one
        // inline string.
        m_currentCellValue += characters;
    }
}

std::string XlsxWorksheetDelegate::cellText() const {
    std::string raw = unicode::trim(m_currentCellValue);
    if (m_currentCellType == "s") {
        auto index = integerValue(raw);
        // The sign is tested before the cast, as a negative index would become a huge unsigned
        // one. An index outside the list leaves the raw number as the cell's text.
        if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < m_sharedStrings.size()) {
            return m_sharedStrings[static_cast<std::size_t>(*index)];
        }
        return raw;
    }
    if (m_currentCellType == "b") {
        return raw == "1" ? "TRUE" : "FALSE";
    }
    if (m_currentCellType.empty() || m_currentCellType == "n") {
        // Only untyped and "n" cells can become dates. If the text is no number or the serial is
        // out of range, the raw text stays: a date-styled 0.5 is returned as "0.5".
        if (m_currentCellStyleIndex && m_dateStyleIndices.contains(*m_currentCellStyleIndex)) {
            if (auto serial = parsedNumber<double>(raw)) {
                if (auto date = formatExcelSerialDate(*serial, m_uses1904Dates)) {
                    return *date;
                }
            }
        }
    }
    return raw;
}

void XlsxWorksheetDelegate::didEndElement(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (PackageXml::hasLocalName(lower, "v") || PackageXml::hasLocalName(lower, "t")) {
        m_inValue = false;
    } else if (PackageXml::hasLocalName(lower, "c")) {
        std::string text = cellText();
        if (m_currentCellColumnIndex && *m_currentCellColumnIndex <= lastPaddedColumn) {
            auto column = static_cast<std::size_t>(*m_currentCellColumnIndex);
            // Padding only grows the row and never cuts cells already there. With one cell
            // present, "D2" (column 3) resizes to 3 and is then pushed to index 3. Column 255 is
            // "IV", the last one padded for.
            if (m_currentCells.size() < column) {
                m_currentCells.resize(column);
            }
        }
        m_currentCells.push_back(std::move(text));
    } else if (PackageXml::hasLocalName(lower, "row")) {
        // A row with nothing but blanks is still stored, with its number and no values.
        while (!m_currentCells.empty() && unicode::isBlank(m_currentCells.back())) {
            m_currentCells.pop_back();
        }
        rows.push_back(ParsedRow{m_currentRowNumber, std::move(m_currentCells)});
        // A moved-from vector has unspecified contents, so it is emptied explicitly.
        m_currentCells.clear();
    }
}

} // namespace kestrova

/*
 * Works out which cell formats of a workbook show dates. While the part is parsed, the element
 * callbacks fill customNumFormats and cellXfNumFmtIds; resolvedDateStyleIndices then joins the two
 * by format id. Call it after the whole part has been parsed, because it works from whatever the
 * two members hold at that moment.
 */
#include "KestrovaEngine/ingestion/XlsxStylesDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/ingestion/XlsxWorksheetDelegate.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {
namespace {

// Removes every run that opens with `open` and closes at the next `close`; an opening
// character without a closing one after it stays, and so does everything after it.
std::string withoutDelimited(std::string_view text, char open, char close) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == open) {
            // Searching from i + 1 keeps a quote from closing itself when open and close are the
            // same character.
            std::size_t end = text.find(close, i + 1);
            if (end != std::string_view::npos) {
                i = end + 1;
                continue;
            }
        }
        result += text[i];
        ++i;
    }
    return result;
}

} // namespace

bool XlsxStylesDelegate::isBuiltInDateNumFmtId(std::int64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47);
}

bool XlsxStylesDelegate::looksLikeDateFormat(std::string_view formatCode) {
    // Without this removal the "d" of "[Red]0" would turn a number format into a date; with it
    // only "0" is left to test.
    std::string code =
        unicode::lowercased(withoutDelimited(withoutDelimited(formatCode, '"', '"'), '[', ']'));
    auto has = [&code](std::string_view part) { return code.find(part) != std::string::npos; };
    if (has("#") || has("0.0") || has("%")) {
        return false;
    }
    if (has("y") || has("d")) {
        return true;
    }
    return has("m") && (has("/") || has("-"));
}

std::set<std::int64_t> XlsxStylesDelegate::resolvedDateStyleIndices() const {
    std::set<std::int64_t> indices;
    for (std::size_t i = 0; i < cellXfNumFmtIds.size(); ++i) {
        std::int64_t id = cellXfNumFmtIds[i];
        bool isDate = isBuiltInDateNumFmtId(id);
        // The built-in list comes first, and a custom code is consulted only for other ids. With
        // format ids 0, 14 and 164, and only 164 mapped to "yyyy-mm-dd", the result is {1, 2}.
        if (!isDate) {
            auto custom = customNumFormats.find(id);
            isDate = custom != customNumFormats.end() && looksLikeDateFormat(custom->second);
        }
        if (isDate) {
            indices.insert(static_cast<std::int64_t>(i));
        }
    }
    return indices;
}

void XlsxStylesDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (PackageXml::hasLocalName(lower, "numfmt")) {
        auto id = XlsxWorksheetDelegate::integerValue(attributes.value("numFmtId").value_or(""));
        auto code = attributes.value("formatCode");
        if (id && code) {
            customNumFormats.insert_or_assign(*id, std::string(*code));
        }
    } else if (PackageXml::hasLocalName(lower, "cellxfs")) {
        // The flag limits the xf branch to this list, since a styles part also has xf elements in
        // cellStyleXfs, which would shift the positions.
        m_inCellXfs = true;
    } else if (m_inCellXfs && PackageXml::hasLocalName(lower, "xf")) {
        // An xf with a missing or unreadable id still takes its place, as id 0; skipping it would
        // move every later style index down by one.
        cellXfNumFmtIds.push_back(
            XlsxWorksheetDelegate::integerValue(attributes.value("numFmtId").value_or(""))
                .value_or(0));
    }
}

void XlsxStylesDelegate::didEndElement(std::string_view name) {
    if (PackageXml::hasLocalName(PackageXml::lowercasedName(name), "cellxfs")) {
        m_inCellXfs = false;
    }
}

} // namespace kestrova

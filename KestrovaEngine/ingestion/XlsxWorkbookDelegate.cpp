/*
 * Collects the workbook's named sheets in the order their elements arrive, and notes which date
 * system its serial day numbers use.
 */
#include "KestrovaEngine/ingestion/XlsxWorkbookDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

void XlsxWorkbookDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    std::string lower = PackageXml::lowercasedName(name);
    if (PackageXml::hasLocalName(lower, "sheet")) {
        auto sheetName = attributes.value("name");
        if (sheetName && !sheetName->empty()) {
            auto id = PackageXml::attribute(attributes, "r:id", "id");
            // A sheet without a relationship id is still listed, with the id absent, so its name
            // and its place in the order are kept.
            sheets.push_back(Sheet{std::string(*sheetName),
                                   id ? std::optional<std::string>(*id) : std::nullopt});
        }
    } else if (PackageXml::hasLocalName(lower, "workbookpr")) {
        std::string value = unicode::lowercased(attributes.value("date1904").value_or(""));
        if (value == "1" || value == "true") {
            uses1904Dates = true;
        }
    }
}

} // namespace kestrova

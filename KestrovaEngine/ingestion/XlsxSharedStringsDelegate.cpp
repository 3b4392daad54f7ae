#include "KestrovaEngine/ingestion/XlsxSharedStringsDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {

void XlsxSharedStringsDelegate::didStartElement(std::string_view name, const XmlAttributes&) {
    std::string lower = PackageXml::lowercasedName(name);
    if (lower == "si") {
        m_inItem = true;
        m_currentItemText.clear();
    } else if (m_inItem && PackageXml::hasLocalName(lower, "t")) {
        m_inText = true;
    }
}

void XlsxSharedStringsDelegate::foundCharacters(std::string_view characters) {
    if (m_inText) {
        m_currentItemText += characters;
    }
}

void XlsxSharedStringsDelegate::didEndElement(std::string_view name) {
    std::string lower = PackageXml::lowercasedName(name);
    if (PackageXml::hasLocalName(lower, "t")) {
        m_inText = false;
    } else if (lower == "si") {
        m_inItem = false;
        strings.push_back(std::move(m_currentItemText));
        m_currentItemText.clear();
    }
}

} // namespace kestrova

/*
 * Builds a style sheet from parser events by comparing the path of open elements with the places
 * where style data stands. A start event fills the document defaults or the style being collected,
 * and the end of a style element stores that style under its id. Bases are not followed here:
 * finishedSheet moves everything collected into a DocxStyleSheet, so it is to be called once,
 * after parsing.
 */
#include "KestrovaEngine/ingestion/DocxStylesXMLDelegate.h"

#include <algorithm>

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {
namespace {

std::string_view val(const XmlAttributes& attributes) {
    return PackageXml::attribute(attributes, "w:val", "val").value_or(std::string_view());
}

} // namespace

// Compares only the innermost open elements. The size test must come first, or the iterator would
// step before the start of a short path.
bool DocxStylesXMLDelegate::pathIs(std::initializer_list<std::string_view> tail) const {
    return m_path.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), m_path.end() - static_cast<long>(tail.size()));
}

void DocxStylesXMLDelegate::didStartElement(std::string_view name,
                                            const XmlAttributes& attributes) {
    std::string local = docxLocalName(name);
    // The path still holds only the ancestors, because this element is pushed last; every test
    // here therefore names the parent.
    if (pathIs({"styles", "docdefaults", "rprdefault", "rpr"})) {
        m_defaults.read(local, attributes);
    } else if (pathIs({"styles"}) && local == "style") {
        m_style = DocxStyleSheet::Style{};
        m_styleId = std::string(
            PackageXml::attribute(attributes, "w:styleId", "styleId").value_or(std::string_view()));
        std::string_view type =
            PackageXml::attribute(attributes, "w:type", "type").value_or(std::string_view());
        std::string_view isDefault =
            PackageXml::attribute(attributes, "w:default", "default").value_or(std::string_view());
        // The first default paragraph style with a non-empty id wins; later ones are ignored.
        if (type == "paragraph" && (isDefault == "1" || isDefault == "true") &&
            m_defaultParagraphStyle.empty()) {
            m_defaultParagraphStyle = *m_styleId;
        }
    } else if (m_styleId && pathIs({"styles", "style"})) {
        if (local == "name") {
            m_style.name = std::string(val(attributes));
        } else if (local == "basedon") {
            m_style.basedOn = std::string(val(attributes));
        }
    } else if (m_styleId && pathIs({"styles", "style", "ppr"})) {
        if (local == "outlinelvl") {
            std::string_view v = val(attributes);
            // Takes a single digit only: "2" gives 2, while "10", "-1" or an empty value leaves
            // the level unset.
            if (v.size() == 1 && v[0] >= '0' && v[0] <= '9') {
                m_style.outlineLevel = v[0] - '0';
            }
        } else if (local == "shd") {
            m_style.paragraphShading = docxShadingFill(attributes);
        }
    } else if (m_styleId && pathIs({"styles", "style", "rpr"})) {
        m_style.run.read(local, attributes);
    }
    m_path.push_back(std::move(local));
}

void DocxStylesXMLDelegate::didEndElement(std::string_view) {
    if (m_path.empty()) {
        return;
    }
    // Tested before the pop, while the ending element is still the last one in the path.
    bool endsStyle = m_styleId && pathIs({"styles", "style"});
    m_path.pop_back();
    if (endsStyle) {
        // A style without an id could not be looked up, so it is dropped; a repeated id replaces
        // the earlier style.
        if (!m_styleId->empty()) {
            m_styles.insert_or_assign(std::move(*m_styleId), std::move(m_style));
        }
        m_styleId.reset();
    }
}

DocxStyleSheet DocxStylesXMLDelegate::finishedSheet() {
    return DocxStyleSheet(std::move(m_defaults), std::move(m_styles),
                          std::move(m_defaultParagraphStyle));
}

} // namespace kestrova

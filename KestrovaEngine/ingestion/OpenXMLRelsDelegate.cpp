/*
 * Gathers relationship targets by id as start tags arrive.
 */
#include "KestrovaEngine/ingestion/OpenXMLRelsDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {

void OpenXMLRelsDelegate::didStartElement(std::string_view name, const XmlAttributes& attributes) {
    // Comparing the ending admits a prefixed tag such as "r:Relationship", while the enclosing
    // "Relationships" fails on its last letter.
    if (!PackageXml::lowercasedName(name).ends_with("relationship")) {
        return;
    }
    auto id = attributes.value("Id");
    auto target = attributes.value("Target");
    if (id && target && !id->empty() && !target->empty()) {
        targetsById.insert_or_assign(std::string(*id), std::string(*target));
    }
}

} // namespace kestrova

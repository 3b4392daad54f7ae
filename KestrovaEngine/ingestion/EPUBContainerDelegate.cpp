/*
 * Finds where a book's package document lies by keeping the path of a rootfile element, whose name
 * may be in upper or lower case.
 */
#include "KestrovaEngine/ingestion/EPUBContainerDelegate.h"

#include "KestrovaEngine/ingestion/PackageXml.h"

namespace kestrova {

void EPUBContainerDelegate::didStartElement(std::string_view name,
                                            const XmlAttributes& attributes) {
    if (PackageXml::lowercasedName(name) != "rootfile") {
        return;
    }
    auto path = attributes.value("full-path");
    if (path && !path->empty()) {
        rootfilePath = std::string(*path);
    }
}

} // namespace kestrova

// Name matching shared by the handlers of package parts (EPUB and Office): element names are
// lower-cased before comparison; attributes are looked up as written, prefixed form first.
// Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KestrovaEngine/platform/XmlEventParser.h"

namespace kestrova {

struct PackageXml {
    // The element name lower-cased (ASCII quickly, anything else by Unicode's full mapping).
    static std::string lowercasedName(std::string_view name);

    // True when the lower-cased name is the local name itself or ends with ":" and it, so any
    // prefix is accepted ("x:row", "row").
    static bool hasLocalName(std::string_view lowercased, std::string_view localName);

    // The attribute under its prefixed name, else under its bare name.
    static std::optional<std::string_view>
    attribute(const XmlAttributes& attributes, std::string_view prefixed, std::string_view bare);
};

} // namespace kestrova

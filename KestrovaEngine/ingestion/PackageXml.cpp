/*
 * Gives handlers one lower-case form of an element name to compare with literals, and reads an
 * attribute with a fallback to a second spelling.
 */
#include "KestrovaEngine/ingestion/PackageXml.h"

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

std::string PackageXml::lowercasedName(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        auto byte = static_cast<unsigned char>(c);
        // The first non-ASCII byte discards the partly lowered copy and redoes the whole original
        // name by the Unicode mapping.
        if (byte >= 0x80) {
            return unicode::lowercased(name);
        }
        if (byte >= 'A' && byte <= 'Z') {
            c = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return result;
}

bool PackageXml::hasLocalName(std::string_view lowercased, std::string_view localName) {
    if (lowercased == localName) {
        return true;
    }
    // The size test guarantees a character before the suffix: "x:row" has its colon at 5 - 3 - 1 =
    // 1, where "arrow" has an 'r' and fails.
    return lowercased.size() > localName.size() && lowercased.ends_with(localName) &&
           lowercased[lowercased.size() - localName.size() - 1] == ':';
}

std::optional<std::string_view> PackageXml::attribute(const XmlAttributes& attributes,
                                                      std::string_view prefixed,
                                                      std::string_view bare) {
    if (auto value = attributes.value(prefixed)) {
        return value;
    }
    return attributes.value(bare);
}

} // namespace kestrova

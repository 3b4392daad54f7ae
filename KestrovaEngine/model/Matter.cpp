/*
 * Converts a workspace to and from JSON, hashes it, and holds the rule that gives a blank
 * workspace id its default. Document and ChatSession call that rule from their full constructors.
 * Matter applies it neither when constructed nor when decoded.
 */
#include "KestrovaEngine/model/Matter.h"

#include "KestrovaEngine/platform/Hashing.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

json::Value Matter::toJson() const {
    return json::Value{{"id", id},
                       {"name", name},
                       {"createdAt", json::number(createdAt.secondsSince1970, "createdAt")},
                       {"updatedAt", json::number(updatedAt.secondsSince1970, "updatedAt")}};
}

Matter Matter::fromJson(const json::Value& v) {
    json::requireObject(v, "Matter");
    return Matter(json::requireString(v, "id"), json::requireString(v, "name"),
                  Date{json::requireDouble(v, "createdAt")}, Date{json::requireDouble(v, "updatedAt")});
}

std::string matterIdOrDefault(std::string matterId) {
    // The blank test does not alter the text, so an id with outer spaces, such as " a ", comes
    // back with them.
    if (unicode::isBlank(matterId)) {
        return std::string(Matter::defaultId);
    }
    return matterId;
}

} // namespace kestrova

// The dates compare as doubles, where 0 equals -0, so equal Matters hash alike only if
// combineDouble gives both the same value.
std::size_t std::hash<kestrova::Matter>::operator()(const kestrova::Matter& m) const noexcept {
    kestrova::Hasher h;
    h.combine(m.id);
    h.combine(m.name);
    h.combineDouble(m.createdAt.secondsSince1970);
    h.combineDouble(m.updatedAt.secondsSince1970);
    return h.finalize();
}

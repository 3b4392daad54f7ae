#include "KestrovaEngine/platform/HtmlEntities.h"

#include <libxml/HTMLparser.h>

namespace kestrova {

std::optional<char32_t> htmlNamedEntity(const std::string& name) {
    const htmlEntityDesc* entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    if (!entity) {
        return std::nullopt;
    }
    return static_cast<char32_t>(entity->value);
}

} // namespace kestrova

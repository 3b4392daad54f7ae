#include "KestrovaEngine/retrieval/ParsedCitation.h"

#include "KestrovaEngine/platform/Hashing.h"

std::size_t
std::hash<kestrova::ParsedCitation>::operator()(const kestrova::ParsedCitation& c) const noexcept {
    kestrova::Hasher h;
    h.combine(c.sourceIndex);
    h.combine(c.anchor);
    h.combine(c.documentTitle);
    h.combine(c.rangeInText.location);
    h.combine(c.rangeInText.length);
    return h.finalize();
}

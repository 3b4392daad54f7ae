// One number found in a citation bracket of an answer, with the source it stands for.
#pragma once

#include <cstdint>
#include <string>

#include "KestrovaEngine/model/SemanticAnchor.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

struct ParsedCitation {
    std::int64_t sourceIndex = 0;
    SemanticAnchor anchor = SemanticAnchor::page(1);
    std::string documentTitle;
    // In UTF-16 code units of the answer: the whole bracket when it holds one number,
    // otherwise this number's digits alone.
    unicode::Utf16Range rangeInText;

    bool operator==(const ParsedCitation&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::ParsedCitation> {
    std::size_t operator()(const kestrova::ParsedCitation& c) const noexcept;
};

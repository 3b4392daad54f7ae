#include "KestrovaEngine/platform/TextWords.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kestrova::words {
namespace {

enum class Kind { separator, word, mark };

Kind alphanumericKind(UChar32 c) {
    if (c < 0x80) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return alnum ? Kind::word : Kind::separator;
    }
    constexpr std::uint32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_GET_GC_MASK(c) & mask) != 0 ? Kind::word : Kind::separator;
}

Kind letterOrNumberKind(UChar32 c) {
    if (c < 0x80) {
        return alphanumericKind(c);
    }
    std::uint32_t gc = U_GET_GC_MASK(c);
    if ((gc & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
        return Kind::word;
    }
    return (gc & U_GC_M_MASK) != 0 ? Kind::mark : Kind::separator;
}

template <typename Classify>
std::vector<std::string_view> split(std::string_view text, Classify classify) {
    std::vector<std::string_view> pieces;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    int32_t start = -1; // start of the current piece, -1 outside one
    while (i < length) {
        int32_t before = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        Kind kind = c < 0 ? Kind::separator : classify(c);
        bool inWord = kind == Kind::word || (kind == Kind::mark && start >= 0);
        if (inWord) {
            if (start < 0) {
                start = before;
            }
        } else if (start >= 0) {
            pieces.push_back(text.substr(static_cast<std::size_t>(start),
                                         static_cast<std::size_t>(before - start)));
            start = -1;
        }
    }
    if (start >= 0) {
        pieces.push_back(text.substr(static_cast<std::size_t>(start)));
    }
    return pieces;
}

} // namespace

std::vector<std::string_view> splitAlphanumeric(std::string_view text) {
    return split(text, alphanumericKind);
}

std::vector<std::string_view> splitLettersAndNumbers(std::string_view text) {
    return split(text, letterOrNumberKind);
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    return splitAtAny(text, " ");
}

std::vector<std::string_view> splitAtAny(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

} // namespace kestrova::words

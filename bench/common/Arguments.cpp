#include "bench/common/Arguments.h"

#include <charconv>

namespace kestrova::bench {

std::optional<int> parseCount(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

} // namespace kestrova::bench

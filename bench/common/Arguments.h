// Reading the measuring programs' numeric options strictly: a malformed number is refused
// rather than read as 0.
// Thread rules: stateless.
#pragma once

#include <optional>
#include <string_view>

namespace kestrova::bench {

// The text as a whole number from 0 to INT_MAX (decimal digits only); absent otherwise.
std::optional<int> parseCount(std::string_view text);

} // namespace kestrova::bench

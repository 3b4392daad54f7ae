// Reading the measuring programs' numeric options strictly: a malformed number is refused
// rather than read as 0.
// Thread rules: stateless.
#pragma once

#include <optional>
#include <string_view>

namespace kestrova::bench {

// The text as a whole number from 0 to INT_MAX (decimal digits only); absent otherwise.
std::optional<int> parseCount(std::string_view text);

// The program's positional argument `position` (1 for the first) as a whole number of at least
// `minimum`, or `fallback` when the program was given fewer arguments. Anything else ends the
// program: a message naming the argument, then `usage`, on standard error, and exit status 2.
int positionalCount(int argc, char** argv, int position, const char* name, int fallback,
                    int minimum, const char* usage);

} // namespace kestrova::bench

// Hostile XML for tests: document type declarations that expand entities exponentially.
#pragma once

#include <string>

namespace kestrova::test {

// "<!DOCTYPE root [...]>" declaring "lol" and "lol1" ... "lol9", each ten of the one before:
// "&lol9;" would expand to 3 * 10^9 characters.
std::string billionLaughsDoctype(const std::string& root);

} // namespace kestrova::test

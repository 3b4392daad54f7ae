// Fresh random identifiers (version 4 UUIDs) in the standard text form, upper case:
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
// Thread-safe.
#pragma once

#include <string>

namespace kestrova {

std::string makeUuidString();

} // namespace kestrova

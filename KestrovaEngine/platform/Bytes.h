// A byte string: file contents, bookmarks, stored settings.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrova {

using Bytes = std::vector<std::uint8_t>;

} // namespace kestrova

// The engine's namespace record: its version text, informational only.
#pragma once

#include <string_view>

namespace kestrova {

struct KestrovaEngine {
    static constexpr std::string_view version = "0.1.0";
};

} // namespace kestrova

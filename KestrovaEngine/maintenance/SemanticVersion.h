// A release version of three numbers, as the update feed and the running build name it.
// Thread rules: an immutable value; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct SemanticVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // "1.4", "v1.4.2", " 2.0.0-beta.1 " and "2.0.0+45" parse; a pre-release or build suffix is
    // ignored. Absent for anything else (one or four pieces, empty or negative pieces, "vv1.0").
    static std::optional<SemanticVersion> parse(std::string_view text);

    // The three numbers joined by ".", such as "1.4.0".
    std::string description() const;

    auto operator<=>(const SemanticVersion&) const = default;
};

} // namespace kestrova

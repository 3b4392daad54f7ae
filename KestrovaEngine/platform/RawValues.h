// Reading an enumeration back from its raw value: the case among all cases whose rawValue()
// equals the given one exactly.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace kestrova {

template <typename Enum, std::size_t N, typename Raw>
std::optional<Enum> caseWithRawValue(const std::array<Enum, N>& allCases, const Raw& raw) {
    for (Enum candidate : allCases) {
        if (rawValue(candidate) == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace kestrova

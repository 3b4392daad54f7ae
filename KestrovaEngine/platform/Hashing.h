// Combining hashes of several fields in order, for the records that are hashable.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kestrova {

class Hasher {
public:
    template <typename T> void combine(const T& value) { mix(std::hash<T>{}(value)); }
    void combineBytes(std::string_view bytes) { mix(std::hash<std::string_view>{}(bytes)); }
    // A double fed as its bit pattern with -0 replaced by 0, so equal values hash equally.
    void combineDouble(double value) {
        mix(std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value)));
    }
    std::size_t finalize() const { return m_state; }

private:
    void mix(std::size_t h) { m_state ^= h + 0x9e3779b97f4a7c15ULL + (m_state << 6) + (m_state >> 2); }
    std::size_t m_state = 0xcbf29ce484222325ULL;
};

} // namespace kestrova

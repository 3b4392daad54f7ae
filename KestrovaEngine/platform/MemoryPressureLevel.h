// How hard the operating system is pressed for memory, as the memory guardrail reports it.
#pragma once

#include <optional>
#include <string_view>

namespace kestrova {

enum class MemoryPressureLevel { normal, warning, critical };

// "normal", "warning", "critical": the raw values, also the JSON form.
std::string_view rawValue(MemoryPressureLevel level);
// Exact, case-sensitive match of the raw values; absent for any other text.
std::optional<MemoryPressureLevel> memoryPressureLevelFromRawValue(std::string_view raw);

} // namespace kestrova

/*
 * Turns memory pressure levels into their texts and back, the way back comparing against the
 * forward texts so that the two agree.
 */
#include "KestrovaEngine/platform/MemoryPressureLevel.h"

namespace kestrova {

std::string_view rawValue(MemoryPressureLevel level) {
    switch (level) {
    case MemoryPressureLevel::normal:
        return "normal";
    case MemoryPressureLevel::warning:
        return "warning";
    case MemoryPressureLevel::critical:
        return "critical";
    }
    return "normal";
}

std::optional<MemoryPressureLevel> memoryPressureLevelFromRawValue(std::string_view raw) {
    // A level added to the enum must be listed here too, or its text is not recognised.
    for (auto level : {MemoryPressureLevel::normal, MemoryPressureLevel::warning,
                       MemoryPressureLevel::critical}) {
        if (rawValue(level) == raw) {
            return level;
        }
    }
    return std::nullopt;
}

} // namespace kestrova

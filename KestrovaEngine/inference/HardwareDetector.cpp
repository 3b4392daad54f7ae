/*
 * Converts a byte count to units of 2^30 and places it in one of four tiers, whose names convert
 * to text and back.
 */
#include "KestrovaEngine/inference/HardwareDetector.h"

#include "KestrovaEngine/platform/MemoryLimit.h"

namespace kestrova {

std::string_view rawValue(HardwareTier tier) {
    switch (tier) {
    case HardwareTier::tier8GB:
        return "8GB";
    case HardwareTier::tier16GB:
        return "16GB";
    case HardwareTier::tier24GB:
        return "24GB";
    case HardwareTier::tier32GBPlus:
        return "32GB+";
    }
    // Reached only by a value outside the enumerators, which is reported as the smallest tier.
    return "8GB";
}

std::optional<HardwareTier> hardwareTierFromRawValue(std::string_view raw) {
    for (auto tier : {HardwareTier::tier8GB, HardwareTier::tier16GB, HardwareTier::tier24GB,
                      HardwareTier::tier32GBPlus}) {
        // Comparing against rawValue keeps both directions in step; the match is exact, so "8gb"
        // gives nullopt.
        if (rawValue(tier) == raw) {
            return tier;
        }
    }
    return std::nullopt;
}

HardwareDetector::HardwareDetector(std::uint64_t bytes, std::optional<bool> appleSilicon)
    : physicalMemoryBytes(bytes), physicalMemoryGB(static_cast<double>(bytes) / 1073741824.0),
      isAppleSilicon(appleSilicon.value_or(true)) {
}

HardwareDetector HardwareDetector::current() {
    return HardwareDetector(physicalMemory());
}

HardwareTier HardwareDetector::recommendedTier() const {
    // Each test relies on the earlier ones having failed: 17179869184 bytes are 16.0, above 10 but
    // within 18, hence tier16GB.
    if (physicalMemoryGB <= 10) {
        return HardwareTier::tier8GB;
    }
    if (physicalMemoryGB <= 18) {
        return HardwareTier::tier16GB;
    }
    if (physicalMemoryGB <= 26) {
        return HardwareTier::tier24GB;
    }
    return HardwareTier::tier32GBPlus;
}

} // namespace kestrova

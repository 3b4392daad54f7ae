// The machine's physical memory and the hardware tier it falls in, for choosing local models.
// A plain value; thread-safe to copy and read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrova {

enum class HardwareTier { tier8GB, tier16GB, tier24GB, tier32GBPlus };

// "8GB", "16GB", "24GB", "32GB+": the raw values, also the JSON form.
std::string_view rawValue(HardwareTier tier);
std::optional<HardwareTier> hardwareTierFromRawValue(std::string_view raw);

struct HardwareDetector {
    std::uint64_t physicalMemoryBytes = 0;
    double physicalMemoryGB = 0; // bytes / 2^30
    bool isAppleSilicon = true;

    // An absent isAppleSilicon means true.
    explicit HardwareDetector(std::uint64_t physicalMemoryBytes,
                              std::optional<bool> isAppleSilicon = std::nullopt);

    // The detector for this machine: physical memory as the operating system reports it.
    static HardwareDetector current();

    // tier8GB up to 10 GB, tier16GB up to 18, tier24GB up to 26 (bounds included), else 32GB+.
    HardwareTier recommendedTier() const;

    bool operator==(const HardwareDetector&) const = default;
};

} // namespace kestrova

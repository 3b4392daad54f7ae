/*
 * Gives each tier its texts through a single test for q4_K_M, so any other value takes the 8-bit
 * texts. A further tier needs its own case in each function.
 */
#include "KestrovaEngine/localengine/QuantizationTier.h"

namespace kestrova {

std::string_view QuantizationTiers::rawValue(QuantizationTier tier) {
    return tier == QuantizationTier::q4_K_M ? "q4_K_M" : "q8_0";
}

std::string_view QuantizationTiers::displayName(QuantizationTier tier) {
    return tier == QuantizationTier::q4_K_M ? "4-bit Balanced (q4_K_M)" : "8-bit Precision (q8_0)";
}

std::string_view QuantizationTiers::shortLabel(QuantizationTier tier) {
    return tier == QuantizationTier::q4_K_M ? "4-bit Balanced" : "8-bit Precision";
}

std::string_view QuantizationTiers::summaryDescription(QuantizationTier tier) {
    return tier == QuantizationTier::q4_K_M ? "Optimal speed & memory footprint"
                                            : "Higher accuracy (~1.7x larger)";
}

// Searches with rawValue() itself, so the two directions cannot disagree; a tier left out of
// allCases would never be found.
std::optional<QuantizationTier> QuantizationTiers::fromRawValue(std::string_view raw) {
    for (QuantizationTier tier : allCases) {
        if (rawValue(tier) == raw) {
            return tier;
        }
    }
    return std::nullopt;
}

} // namespace kestrova

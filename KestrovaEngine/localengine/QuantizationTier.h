// The two precisions a local model can be pulled at, with the texts the pickers show.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

enum class QuantizationTier { q4_K_M, q8_0 };

struct QuantizationTiers {
    // q4_K_M, q8_0, in this order.
    static constexpr std::array<QuantizationTier, 2> allCases{QuantizationTier::q4_K_M,
                                                              QuantizationTier::q8_0};
    // "q4_K_M" / "q8_0": the raw value, also the tier's id.
    static std::string_view rawValue(QuantizationTier tier);
    static std::string_view id(QuantizationTier tier) { return rawValue(tier); }
    static std::string_view displayName(QuantizationTier tier);
    static std::string_view shortLabel(QuantizationTier tier);
    static std::string_view summaryDescription(QuantizationTier tier);
    // Exactly the two raw values, case-sensitive; absent for any other text.
    static std::optional<QuantizationTier> fromRawValue(std::string_view raw);
};

} // namespace kestrova

/*
 * Fills in one downloadable model's sizes, and derives its full tag and disk need from the
 * quantization tier.
 */
#include "KestrovaEngine/localengine/OllamaModelOption.h"

#include "KestrovaEngine/platform/Hashing.h"

namespace kestrova {

// Without a Q8 size, 1.7 times the base size is used, with the fraction cut off: 1000 gives 1700,
// and 3 gives 5.
OllamaModelOption::OllamaModelOption(std::string id, std::string displayName,
                                     std::string parameterSize, std::int64_t approxDiskBytes,
                                     std::optional<std::int64_t> approxDiskBytesQ8, double minRAMGB,
                                     bool isRecommended)
    : id(std::move(id)), displayName(std::move(displayName)),
      parameterSize(std::move(parameterSize)), approxDiskBytes(approxDiskBytes),
      approxDiskBytesQ8(approxDiskBytesQ8.value_or(
          static_cast<std::int64_t>(static_cast<double>(approxDiskBytes) * 1.7))),
      minRAMGB(minRAMGB), isRecommended(isRecommended) {
}

std::string OllamaModelOption::tag(QuantizationTier tier) const {
    return id + "-" + std::string(QuantizationTiers::rawValue(tier));
}

// Every tier other than q4_K_M is given the Q8 size, so a new tier would need its own case here.
std::int64_t OllamaModelOption::diskBytes(QuantizationTier tier) const {
    return tier == QuantizationTier::q4_K_M ? approxDiskBytes : approxDiskBytesQ8;
}

} // namespace kestrova

// Objects that compare equal must hash equal, so a field left out of the comparison must not be
// combined here.
std::size_t std::hash<kestrova::OllamaModelOption>::operator()(
    const kestrova::OllamaModelOption& o) const noexcept {
    kestrova::Hasher h;
    h.combine(o.id);
    h.combine(o.displayName);
    h.combine(o.parameterSize);
    h.combine(o.approxDiskBytes);
    h.combine(o.approxDiskBytesQ8);
    h.combineDouble(o.minRAMGB);
    h.combine(o.isRecommended);
    return h.finalize();
}

// One model offered for installation on the local Ollama server, with its sizes and the
// smallest memory it is meant for. A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KestrovaEngine/localengine/QuantizationTier.h"

namespace kestrova {

struct OllamaModelOption {
    std::string id; // the Ollama tag base, such as "qwen3:8b"
    std::string displayName;
    std::string parameterSize;
    std::int64_t approxDiskBytes = 0;
    std::int64_t approxDiskBytesQ8 = 0;
    double minRAMGB = 0;
    bool isRecommended = false;

    // An absent 8-bit size is 1.7 times the 4-bit one, truncated toward zero.
    OllamaModelOption(std::string id, std::string displayName, std::string parameterSize,
                      std::int64_t approxDiskBytes, std::optional<std::int64_t> approxDiskBytesQ8,
                      double minRAMGB, bool isRecommended);

    // id + "-" + the tier's raw value: the tag that is pulled ("qwen3:8b-q4_K_M").
    std::string tag(QuantizationTier tier) const;
    std::int64_t diskBytes(QuantizationTier tier) const;

    bool operator==(const OllamaModelOption&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::OllamaModelOption> {
    std::size_t operator()(const kestrova::OllamaModelOption& option) const noexcept;
};

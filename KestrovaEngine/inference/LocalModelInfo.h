// One local model of the catalogue as offered for a given amount of memory, with how well it
// suits that memory. A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

enum class ModelSuitability { suggested, runsWell, mayBeSlow, tooLarge };

// "suggested", "runsWell", "mayBeSlow", "tooLarge": the raw values, also the JSON form.
std::string_view rawValue(ModelSuitability suitability);
std::optional<ModelSuitability> modelSuitabilityFromRawValue(std::string_view raw);

struct LocalModelInfo {
    std::string id;
    std::string name;
    std::string parameterSize;
    std::uint64_t memoryFootprintBytes = 0;
    std::string downloadURL;
    ModelSuitability suitability = ModelSuitability::runsWell;

    // The footprint as the file-style byte count ("4.7 GB": decimal units).
    std::string formattedFootprint() const;

    bool operator==(const LocalModelInfo&) const = default;
    json::Value toJson() const;
    static LocalModelInfo fromJson(const json::Value& value);
};

// A byte count in the file style: decimal units, "bytes" and kB without fraction digits, MB
// with up to one, GB and above with up to two, trailing zeros dropped ("Zero KB" for 0).
std::string formatFileByteCount(std::uint64_t bytes);

} // namespace kestrova

template <> struct std::hash<kestrova::LocalModelInfo> {
    std::size_t operator()(const kestrova::LocalModelInfo& info) const noexcept;
};

/*
 * Converts a local model entry to JSON and back, and gives it a readable memory size and a hash.
 * The suitability travels as its raw text in both the JSON and the hash, so rawValue is the one
 * place that spells the names. Reading is strict: a wrong member makes fromJson throw, so no
 * partly filled entry is returned. Nothing here keeps state between calls.
 */
#include "KestrovaEngine/inference/LocalModelInfo.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "KestrovaEngine/platform/Hashing.h"

namespace kestrova {

std::string_view rawValue(ModelSuitability suitability) {
    switch (suitability) {
    case ModelSuitability::suggested:
        return "suggested";
    case ModelSuitability::runsWell:
        return "runsWell";
    case ModelSuitability::mayBeSlow:
        return "mayBeSlow";
    case ModelSuitability::tooLarge:
        return "tooLarge";
    }
    return "runsWell";
}

// Compares against rawValue's own output, so matching is exact: "tooLarge" is found, "toolarge"
// gives nullopt. A new enumerator has to join this list as well as the switch, or its text could
// be written but not read back.
std::optional<ModelSuitability> modelSuitabilityFromRawValue(std::string_view raw) {
    for (auto s : {ModelSuitability::suggested, ModelSuitability::runsWell,
                   ModelSuitability::mayBeSlow, ModelSuitability::tooLarge}) {
        if (rawValue(s) == raw) {
            return s;
        }
    }
    return std::nullopt;
}

std::string formatFileByteCount(std::uint64_t bytes) {
    if (bytes == 0) {
        return "Zero KB";
    }
    if (bytes == 1) {
        return "1 byte";
    }
    if (bytes < 1000) {
        return std::to_string(bytes) + " bytes";
    }
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    constexpr std::array<Unit, 6> units = {
        {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // Steps up at 999.5 rather than 1000 so that rounding does not show "1000 KB": 999,600 bytes
    // is 999.6 KB, becomes 0.9996 MB and prints as "1 MB". The bound on unit stops at EB, where
    // the largest 64-bit count gives "18.45 EB".
    while (unit + 1 < units.size() && value >= 999.5) {
        value /= 1000.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", units[unit].fractionDigits, value);
    std::string number = text;
    // Zeros are stripped only when there is a decimal point; otherwise "100" KB would shrink to
    // "1". For 4,700,000,000 bytes "4.70" becomes "4.7", while "2.00" loses the point as well.
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0') {
            number.pop_back();
        }
        if (number.back() == '.') {
            number.pop_back();
        }
    }
    return number + " " + units[unit].name;
}

std::string LocalModelInfo::formattedFootprint() const {
    return formatFileByteCount(memoryFootprintBytes);
}

json::Value LocalModelInfo::toJson() const {
    return json::Value{{"id", id},
                       {"name", name},
                       {"parameterSize", parameterSize},
                       {"memoryFootprintBytes", memoryFootprintBytes},
                       {"downloadURL", downloadURL},
                       {"suitability", std::string(rawValue(suitability))}};
}

LocalModelInfo LocalModelInfo::fromJson(const json::Value& value) {
    json::requireObject(value, "LocalModelInfo");
    LocalModelInfo info;
    info.id = json::requireString(value, "id");
    info.name = json::requireString(value, "name");
    info.parameterSize = json::requireString(value, "parameterSize");
    const json::Value& footprint = json::requireMember(value, "memoryFootprintBytes");
    // Negative numbers are refused before the unsigned read below, which would turn -1 into
    // 18446744073709551615. Fractions fail the integer test.
    if (!footprint.is_number_integer() ||
        (!footprint.is_number_unsigned() && footprint.get<std::int64_t>() < 0)) {
        throw json::JsonError(
            json::JsonError::Kind::dataCorrupted,
            "Number at \"memoryFootprintBytes\" is not an unsigned integer in range.");
    }
    info.memoryFootprintBytes = footprint.get<std::uint64_t>();
    info.downloadURL = json::requireString(value, "downloadURL");
    std::string suitability = json::requireString(value, "suitability");
    auto parsed = modelSuitabilityFromRawValue(suitability);
    if (!parsed) {
        throw json::JsonError(json::JsonError::Kind::dataCorrupted,
                              "Cannot initialize ModelSuitability from invalid String value " +
                                  suitability + ".");
    }
    info.suitability = *parsed;
    return info;
}

} // namespace kestrova

// Feeds in the same fields that the defaulted equality compares, so equal entries hash alike.
std::size_t std::hash<kestrova::LocalModelInfo>::operator()(
    const kestrova::LocalModelInfo& info) const noexcept {
    kestrova::Hasher h;
    h.combine(info.id);
    h.combine(info.name);
    h.combine(info.parameterSize);
    h.combine(info.memoryFootprintBytes);
    h.combine(info.downloadURL);
    h.combineBytes(kestrova::rawValue(info.suitability));
    return h.finalize();
}

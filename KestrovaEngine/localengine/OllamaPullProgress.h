// One step of a model pull (one line of the Ollama pull stream) or of an engine install.
// A plain value with a JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

struct OllamaPullProgress {
    std::string status;
    std::optional<std::string> digest;
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> completed;

    OllamaPullProgress() = default;
    OllamaPullProgress(std::string status, std::optional<std::string> digest,
                       std::optional<std::int64_t> total, std::optional<std::int64_t> completed)
        : status(std::move(status)), digest(std::move(digest)), total(total), completed(completed) {
    }

    // completed / total clamped to [0, 1]; absent without both or with a total of 0 or less.
    std::optional<double> fractionCompleted() const;

    bool operator==(const OllamaPullProgress&) const = default;
    // "status" and each present optional key; absent ones are left out.
    json::Value toJson() const;
    // The compact text with "status" first, then the optional keys in field order.
    std::string toJsonText() const;
    // Requires a text "status"; the optional keys may be missing or null. A "total" or
    // "completed" that is not a 64-bit integer throws json::JsonError, like any type mismatch.
    static OllamaPullProgress fromJson(const json::Value& value);
};

} // namespace kestrova

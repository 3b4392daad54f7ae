/*
 * Converts pull progress to a fraction and to and from JSON. Both JSON outputs share one writer,
 * since toJson() parses what toJsonText() wrote.
 */
#include "KestrovaEngine/localengine/OllamaPullProgress.h"

#include <algorithm>

namespace kestrova {

std::optional<double> OllamaPullProgress::fractionCompleted() const {
    // The total is checked before the division, so zero never divides. 5 of 10 gives 0.5, and 12
    // of 10 is held at 1.0.
    if (!completed || !total || *total <= 0) {
        return std::nullopt;
    }
    double fraction = static_cast<double>(*completed) / static_cast<double>(*total);
    return std::clamp(fraction, 0.0, 1.0);
}

json::Value OllamaPullProgress::toJson() const {
    return json::parse(toJsonText());
}

std::string OllamaPullProgress::toJsonText() const {
    // ordered_json keeps insertion order, so these assignments fix the key order of the text.
    nlohmann::ordered_json ordered;
    ordered["status"] = status;
    if (digest) {
        ordered["digest"] = *digest;
    }
    if (total) {
        ordered["total"] = *total;
    }
    if (completed) {
        ordered["completed"] = *completed;
    }
    // Invalid UTF-8 in a string is replaced by U+FFFD, where the default handler would throw.
    return ordered.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

OllamaPullProgress OllamaPullProgress::fromJson(const json::Value& value) {
    json::requireObject(value, "OllamaPullProgress");
    OllamaPullProgress progress;
    progress.status = json::requireString(value, "status");
    progress.digest = json::optionalString(value, "digest");
    if (const json::Value* t = json::optionalMember(value, "total")) {
        progress.total = json::asInt64(*t, "total");
    }
    if (const json::Value* c = json::optionalMember(value, "completed")) {
        progress.completed = json::asInt64(*c, "completed");
    }
    return progress;
}

} // namespace kestrova

/*
 * Maps the engine choice and the sheet tabs to fixed texts and back. The reverse lookups walk the
 * arrays of all values and compare against rawValue, so both directions share one spelling. A
 * stored engine goes through the exact lookup first and a word search second; when neither
 * matches, the result is empty and the fallback is left to the caller.
 */
#include "KestrovaApp/state/EngineType.h"

#include <algorithm>
#include <string>

namespace vantorel {

std::string_view rawValue(EngineType engine) {
    switch (engine) {
    case EngineType::embedded:
        return "Embedded";
    case EngineType::ollama:
        return "Ollama";
    case EngineType::lmStudio:
        return "LM Studio";
    case EngineType::cloud:
        return "Cloud / API";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "Ollama";
}

QString rawValueText(EngineType engine) {
    const auto raw = rawValue(engine);
    // A string_view need not end in a null character, so the length goes along with the pointer.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

std::optional<EngineType> engineTypeFromRawValue(std::string_view raw) {
    for (EngineType engine : allEngineTypes) {
        // The comparison is case-sensitive: "Ollama" matches here, "ollama" does not.
        if (rawValue(engine) == raw) {
            return engine;
        }
    }
    return std::nullopt;
}

std::optional<EngineType> parseEngineType(const std::optional<std::string>& stored) {
    if (!stored) {
        return std::nullopt;
    }
    if (auto exact = engineTypeFromRawValue(*stored)) {
        return exact;
    }
    const std::string lowered = QString::fromStdString(*stored).toLower().toStdString();
    const auto holds = [&](std::string_view word) {
        return lowered.find(word) != std::string::npos;
    };
    // The order decides when a text holds several of the words: "Ollama API" gives ollama, because
    // "api" is tested last. An empty text holds none and gives nothing.
    if (holds("embedded")) {
        return EngineType::embedded;
    }
    if (holds("ollama")) {
        return EngineType::ollama;
    }
    if (holds("lm studio") || holds("lmstudio")) {
        return EngineType::lmStudio;
    }
    if (holds("cloud") || holds("api")) {
        return EngineType::cloud;
    }
    return std::nullopt;
}

std::string_view rawValue(CommercialSheetTab tab) {
    switch (tab) {
    case CommercialSheetTab::updates:
        return "updates";
    case CommercialSheetTab::privacy:
        return "privacy";
    case CommercialSheetTab::terms:
        return "terms";
    }
    return "updates";
}

std::string_view title(CommercialSheetTab tab) {
    switch (tab) {
    case CommercialSheetTab::updates:
        return "Updates";
    case CommercialSheetTab::privacy:
        return "Privacy Policy";
    case CommercialSheetTab::terms:
        return "Terms of Use";
    }
    return "Updates";
}

std::optional<CommercialSheetTab> commercialSheetTabFromRawValue(std::string_view raw) {
    const auto* found = std::find_if(allCommercialSheetTabs.begin(), allCommercialSheetTabs.end(),
                                     [&](CommercialSheetTab tab) { return rawValue(tab) == raw; });
    if (found == allCommercialSheetTabs.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace vantorel

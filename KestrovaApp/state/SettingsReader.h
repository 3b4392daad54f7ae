// The read rules of the stored settings: which stored values are taken and which fall back to
// the default. Pure functions over the user-defaults domain.
#pragma once

#include "KestrovaApp/state/EngineType.h"

#include "KestrovaEngine/inference/CloudProvider.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"

#include <string>

namespace kestrova {
class UserDefaults;
}

namespace vantorel {

struct StoredSettings {
    bool isStrictLocalMode = true;
    kestrova::CloudProvider cloudProvider = kestrova::CloudProvider::openai;
    std::string cloudBaseURL;
    std::string cloudModelId;
    std::string activeOllamaModelTag;
    bool enableThinking = true;
    kestrova::TokenBudgetMode tokenBudgetMode = kestrova::TokenBudgetMode::autoElastic;
    int elasticCeilingTokens = 16384;
    int manualMaxOutputTokens = 8192;
    kestrova::PreflightThresholdOption preflightThreshold =
        kestrova::PreflightThresholdOption::seconds15;
    bool confirmCloudRequests = true;
    bool obfuscateCloudPII = true;
    EngineType engine = EngineType::ollama;
    bool operator==(const StoredSettings&) const = default;
};

// `hardwareRAMGB` picks the default local model tag.
StoredSettings readStoredSettings(const kestrova::UserDefaults& defaults, double hardwareRAMGB);

// The provider's first suggested model, else "gpt-4o" (the custom provider's suggestions are
// examples only and are never taken).
std::string defaultCloudModel(kestrova::CloudProvider provider);

} // namespace vantorel

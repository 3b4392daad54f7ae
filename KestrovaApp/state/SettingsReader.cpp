/*
 * Builds the settings from the stored user defaults, putting a fallback wherever a value is
 * missing or unusable. The provider is resolved before the base URL and the model id, because
 * their fallbacks depend on it. The hardware memory size matters only when no model tag is stored.
 * Nothing is written back, so a replaced value stays in the store as it was.
 */
#include "KestrovaApp/state/SettingsReader.h"

#include "KestrovaApp/state/SettingsKeys.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/UserDefaults.h"

namespace vantorel {

namespace {

// The range is checked before the cast, so a number too large for an int gives the fallback
// instead of a truncated value. Zero and negatives do too: a stored 0 for the elastic ceiling
// reads as 16384.
int positiveIntegerOr(const kestrova::UserDefaults& defaults, const char* key, int fallback) {
    const auto stored = defaults.integerValue(key);
    if (!stored || *stored < 1 || *stored > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*stored);
}

} // namespace

std::string defaultCloudModel(kestrova::CloudProvider provider) {
    // A custom server's suggestions are examples only (choosing it leaves the id blank), so a
    // blank id there means the common model name, not the first example.
    const auto& suggested = kestrova::suggestedModels(provider);
    if (provider == kestrova::CloudProvider::custom || suggested.empty()) {
        return "gpt-4o";
    }
    return suggested.front();
}

StoredSettings readStoredSettings(const kestrova::UserDefaults& defaults, double hardwareRAMGB) {
    namespace K = SettingsKeys;
    StoredSettings s;
    s.isStrictLocalMode = defaults.boolValue(K::isStrictLocalMode).value_or(true);
    const auto provider = defaults.stringValue(K::selectedCloudProvider);
    // Two cases end at openai: no stored provider, and a stored text that names no known one.
    s.cloudProvider = provider ? kestrova::cloudProviderFromRawValue(*provider)
                                     .value_or(kestrova::CloudProvider::openai)
                               : kestrova::CloudProvider::openai;
    const auto baseURL = defaults.stringValue(K::cloudBaseURL);
    // A custom provider's address cleared by the user stays cleared: its default is OpenAI's
    // address, where its token does not belong.
    const bool keptBlank = baseURL && baseURL->empty() && s.cloudProvider == kestrova::CloudProvider::custom;
    // A stored "" gives the default address for openai but stays "" for custom. With nothing
    // stored, custom gets its default as well. Both conditions that lead to the dereference
    // require a stored value.
    s.cloudBaseURL = (baseURL && !baseURL->empty()) || keptBlank
                         ? *baseURL
                         : std::string(kestrova::defaultBaseURL(s.cloudProvider));
    const auto modelId = defaults.stringValue(K::cloudModelId);
    // An empty id counts as missing, for custom providers too.
    s.cloudModelId = modelId && !modelId->empty() ? *modelId : defaultCloudModel(s.cloudProvider);
    const auto tag = defaults.stringValue(K::activeOllamaModelTag);
    // Only a missing tag leads to the recommendation; a stored empty one is kept.
    s.activeOllamaModelTag = tag ? *tag
                                 : kestrova::OllamaManager::recommendedModel(hardwareRAMGB)
                                       .tag(kestrova::QuantizationTier::q4_K_M);
    s.enableThinking = defaults.boolValue(K::enableThinking).value_or(true);
    const auto mode = defaults.stringValue(K::tokenBudgetMode);
    s.tokenBudgetMode = mode && *mode == "Manual Cap" ? kestrova::TokenBudgetMode::manual
                                                      : kestrova::TokenBudgetMode::autoElastic;
    s.elasticCeilingTokens = positiveIntegerOr(defaults, K::elasticCeilingTokens, 16384);
    s.manualMaxOutputTokens = positiveIntegerOr(defaults, K::manualMaxOutputTokens, 8192);
    const auto threshold = defaults.integerValue(K::preflightThreshold);
    // Stays in force for a missing value and for numbers not matched below, so a stored 45 gives
    // seconds15.
    s.preflightThreshold = kestrova::PreflightThresholdOption::seconds15;
    if (threshold && *threshold == 0) {
        s.preflightThreshold = kestrova::PreflightThresholdOption::always;
    } else if (threshold && *threshold == 30) {
        s.preflightThreshold = kestrova::PreflightThresholdOption::seconds30;
    } else if (threshold && *threshold == -1) {
        s.preflightThreshold = kestrova::PreflightThresholdOption::never;
    }
    s.confirmCloudRequests = defaults.boolValue(K::confirmCloudRequests).value_or(true);
    s.obfuscateCloudPII = defaults.boolValue(K::obfuscateCloudPII).value_or(true);
    // A missing or unrecognised engine ends as ollama.
    s.engine = parseEngineType(defaults.stringValue(K::selectedEngineType))
                   .value_or(EngineType::ollama);
    return s;
}

} // namespace vantorel

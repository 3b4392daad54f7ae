// The cloud services the "Cloud / API" engine can use, with what the application needs to
// configure each: the name shown and stored, the default API address, the models offered, the
// API-key placeholder and whether the provider speaks Anthropic's own API.
//
// Thread rules: constants; any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/Json.h"

namespace kestrova {

enum class CloudProvider { openai, anthropic, gemini, openrouter, groq, custom };

// The six cases in declaration order.
const std::array<CloudProvider, 6>& allCloudProviders();

// The raw value: at once the id, the name shown and the stored form ("OpenAI", ...).
std::string_view rawValue(CloudProvider provider);
inline std::string_view id(CloudProvider provider) {
    return rawValue(provider);
}
// Exact, case-sensitive match of the six raw values; absent for any other text.
std::optional<CloudProvider> cloudProviderFromRawValue(std::string_view raw);

// The provider's public API root over https.
std::string_view defaultBaseURL(CloudProvider provider);
// Model ids for the picker; the first is the provider's default model.
const std::vector<std::string>& suggestedModels(CloudProvider provider);
// The grey hint of the API-key field: the vendor's key prefix and "...".
std::string_view apiKeyPlaceholder(CloudProvider provider);
// True for Anthropic only: served by AnthropicRunner, every other by LocalhostRunner.
bool isAnthropicNative(CloudProvider provider);

// JSON form: the raw value as a text. Decoding throws json::JsonError for any other value.
json::Value toJson(CloudProvider provider);
CloudProvider cloudProviderFromJson(const json::Value& value);

} // namespace kestrova

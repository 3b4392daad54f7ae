#include "KestrovaEngine/inference/CloudProvider.h"

namespace kestrova {
namespace {

struct ProviderEntry {
    CloudProvider provider;
    std::string_view rawValue;
    std::string_view defaultBaseURL;
    std::string_view apiKeyPlaceholder;
};

constexpr std::array<ProviderEntry, 6> kEntries = {{
    {CloudProvider::openai, "OpenAI", "https://api.openai.com/v1", "sk-..."},
    {CloudProvider::anthropic, "Anthropic (Claude)", "https://api.anthropic.com/v1", "sk-ant-..."},
    {CloudProvider::gemini, "Google Gemini",
     "https://generativelanguage.googleapis.com/v1beta/openai", "AIza..."},
    {CloudProvider::openrouter, "OpenRouter", "https://openrouter.ai/api/v1", "sk-or-..."},
    {CloudProvider::groq, "Groq", "https://api.groq.com/openai/v1", "gsk_..."},
    {CloudProvider::custom, "Custom OpenAI-Compatible", "https://api.openai.com/v1",
     "Optional Bearer token..."},
}};

const ProviderEntry& entry(CloudProvider provider) {
    return kEntries[static_cast<std::size_t>(provider)];
}

} // namespace

const std::array<CloudProvider, 6>& allCloudProviders() {
    static const std::array<CloudProvider, 6> all = {
        CloudProvider::openai,     CloudProvider::anthropic, CloudProvider::gemini,
        CloudProvider::openrouter, CloudProvider::groq,      CloudProvider::custom};
    return all;
}

std::string_view rawValue(CloudProvider provider) {
    return entry(provider).rawValue;
}

std::optional<CloudProvider> cloudProviderFromRawValue(std::string_view raw) {
    for (const auto& e : kEntries) {
        if (e.rawValue == raw) {
            return e.provider;
        }
    }
    return std::nullopt;
}

std::string_view defaultBaseURL(CloudProvider provider) {
    return entry(provider).defaultBaseURL;
}

const std::vector<std::string>& suggestedModels(CloudProvider provider) {
    static const std::array<std::vector<std::string>, 6> models = {{
        {"gpt-4o", "gpt-4o-mini", "gpt-4.1", "gpt-4.1-mini", "o3-mini"},
        {"claude-sonnet-4-5", "claude-3-7-sonnet-latest", "claude-haiku-4-5"},
        {"gemini-2.5-flash", "gemini-2.5-pro", "gemini-2.0-flash"},
        {"anthropic/claude-sonnet-4", "openai/gpt-4o", "google/gemini-2.5-flash",
         "deepseek/deepseek-r1"},
        {"llama-3.3-70b-versatile", "llama-3.1-8b-instant", "qwen-qwq-32b"},
        {"gpt-4o-mini", "default-model"},
    }};
    return models[static_cast<std::size_t>(provider)];
}

std::string_view apiKeyPlaceholder(CloudProvider provider) {
    return entry(provider).apiKeyPlaceholder;
}

bool isAnthropicNative(CloudProvider provider) {
    return provider == CloudProvider::anthropic;
}

json::Value toJson(CloudProvider provider) {
    return json::Value(std::string(rawValue(provider)));
}

CloudProvider cloudProviderFromJson(const json::Value& value) {
    std::string raw = json::asString(value, "CloudProvider");
    if (auto provider = cloudProviderFromRawValue(raw)) {
        return *provider;
    }
    throw json::JsonError(json::JsonError::Kind::dataCorrupted,
                          "CloudProvider: cannot initialize from invalid raw value '" + raw + "'");
}

} // namespace kestrova

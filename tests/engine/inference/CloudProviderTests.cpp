#include <gtest/gtest.h>

#include "KestrovaEngine/inference/CloudProvider.h"
#include "KestrovaEngine/platform/WebAddress.h"

using namespace kestrova;

TEST(CloudProvider, TableOfProviders) {
    struct Row {
        CloudProvider provider;
        std::string raw, baseURL, firstModel, placeholder;
        std::size_t models;
        bool anthropic;
    };
    const std::vector<Row> rows = {
        {CloudProvider::openai, "OpenAI", "https://api.openai.com/v1", "gpt-4o", "sk-...", 5,
         false},
        {CloudProvider::anthropic, "Anthropic (Claude)", "https://api.anthropic.com/v1",
         "claude-sonnet-4-5", "sk-ant-...", 3, true},
        {CloudProvider::gemini, "Google Gemini",
         "https://generativelanguage.googleapis.com/v1beta/openai", "gemini-2.5-flash", "AIza...",
         3, false},
        {CloudProvider::openrouter, "OpenRouter", "https://openrouter.ai/api/v1",
         "anthropic/claude-sonnet-4", "sk-or-...", 4, false},
        {CloudProvider::groq, "Groq", "https://api.groq.com/openai/v1", "llama-3.3-70b-versatile",
         "gsk_...", 3, false},
        {CloudProvider::custom, "Custom OpenAI-Compatible", "https://api.openai.com/v1",
         "gpt-4o-mini", "Optional Bearer token...", 2, false},
    };
    ASSERT_EQ(allCloudProviders().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allCloudProviders()[i], row.provider);
        EXPECT_EQ(rawValue(row.provider), row.raw);
        EXPECT_EQ(id(row.provider), row.raw);
        EXPECT_EQ(defaultBaseURL(row.provider), row.baseURL);
        EXPECT_EQ(suggestedModels(row.provider).size(), row.models);
        EXPECT_EQ(suggestedModels(row.provider).front(), row.firstModel);
        EXPECT_EQ(apiKeyPlaceholder(row.provider), row.placeholder);
        EXPECT_EQ(isAnthropicNative(row.provider), row.anthropic);
        EXPECT_EQ(cloudProviderFromRawValue(row.raw), row.provider);
        auto address = WebAddress::parse(std::string(defaultBaseURL(row.provider)));
        ASSERT_TRUE(address);
        EXPECT_EQ(address->scheme(), "https");
    }
    EXPECT_EQ(suggestedModels(CloudProvider::custom),
              (std::vector<std::string>{"gpt-4o-mini", "default-model"}));
}

TEST(CloudProvider, RawValuesMatchExactly) {
    for (const char* text : {"openai", "Anthropic", "OpenAI ", "", "groq"}) {
        EXPECT_FALSE(cloudProviderFromRawValue(text)) << text;
    }
}

TEST(CloudProvider, JsonFormIsTheRawValue) {
    EXPECT_EQ(toJson(CloudProvider::groq), json::Value("Groq"));
    EXPECT_EQ(cloudProviderFromJson(json::Value("Custom OpenAI-Compatible")),
              CloudProvider::custom);
    EXPECT_THROW(cloudProviderFromJson(json::Value("Anthropic")), json::JsonError);
    EXPECT_THROW(cloudProviderFromJson(json::Value(3)), json::JsonError);
}

#include "KestrovaApp/mainwindow/PromptSettingsOptions.h"

#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaApp/mainwindow/TokenPresetHelpers.h"

#include "KestrovaEngine/inference/CloudProvider.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"
#include "KestrovaEngine/retrieval/TokenBudgetPlanner.h"

#include <QVariantMap>

namespace vantorel {

namespace {

std::optional<kestrova::CloudProvider> providerOf(const QString& provider) {
    return kestrova::cloudProviderFromRawValue(provider.toStdString());
}

QVariantMap entry(int value, const QString& label) {
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

} // namespace

QString PromptSettingsOptions::engineHelpText(Modes::Engine engine) {
    switch (engine) {
    case Modes::Engine::Embedded:
        return QStringLiteral("Uses LlamaMetalEngine backed by local Ollama (http://127.0.0.1:11434) "
                              "with on-device embedding vectors and bracket citations.");
    case Modes::Engine::Ollama:
        return QStringLiteral("Connects to Ollama on http://127.0.0.1:11434 (Run: `ollama run "
                              "qwen3:8b` or use the 1-click wizard).");
    case Modes::Engine::LMStudio:
        return QStringLiteral(
            "Connects to LM Studio on http://127.0.0.1:1234 (Start Local Server in LM Studio).");
    case Modes::Engine::Cloud:
        return QStringLiteral("Connects to OpenAI, Anthropic Claude, Google Gemini, OpenRouter, "
                              "Groq, or a custom OpenAI-compatible API.");
    }
    return {};
}

bool PromptSettingsOptions::showsLocalModelRow(Modes::Engine engine) {
    return engine == Modes::Engine::Embedded || engine == Modes::Engine::Ollama;
}

bool PromptSettingsOptions::showsCloudSection(Modes::Engine engine) {
    return engine == Modes::Engine::Cloud;
}

QStringList PromptSettingsOptions::localModelChoices(const QStringList& installed) {
    const auto chat = kestrova::OllamaManager::filterChatModels(toStdStrings(installed));
    return chat.empty() ? installed : toStringList(chat);
}

QVariantList PromptSettingsOptions::budgetOptions(Modes::BudgetMode mode, int current) {
    QList<int> presets;
    if (mode == Modes::BudgetMode::ManualCap) {
        presets = {kestrova::TokenBudgetPlanner::manualCapPresets.begin(),
                   kestrova::TokenBudgetPlanner::manualCapPresets.end()};
    } else {
        presets = {kestrova::TokenBudgetPlanner::elasticCeilingPresets.begin(),
                   kestrova::TokenBudgetPlanner::elasticCeilingPresets.end()};
    }
    QVariantList entries;
    for (int value : TokenPresetHelpers::options(presets, current)) {
        entries.append(entry(value, TokenPresetHelpers::grouped(value) + QStringLiteral(" tokens")));
    }
    return entries;
}

QVariantList PromptSettingsOptions::thresholdOptions() {
    QVariantList entries;
    for (auto option : kestrova::allPreflightThresholdOptions) {
        entries.append(entry(kestrova::rawValue(option),
                             QString::fromUtf8(kestrova::displayName(option).data(),
                                               qsizetype(kestrova::displayName(option).size()))));
    }
    return entries;
}

QStringList PromptSettingsOptions::cloudProviders() {
    QStringList names;
    for (auto provider : kestrova::allCloudProviders()) {
        names.append(QString::fromStdString(std::string(kestrova::rawValue(provider))));
    }
    return names;
}

QString PromptSettingsOptions::baseURLPlaceholder(const QString& provider) {
    const auto parsed = providerOf(provider);
    if (!parsed || *parsed == kestrova::CloudProvider::custom) {
        return QStringLiteral("https://your-server.example/v1");
    }
    return QString::fromStdString(std::string(kestrova::defaultBaseURL(*parsed)));
}

QString PromptSettingsOptions::apiKeyPlaceholder(const QString& provider) {
    const auto parsed = providerOf(provider);
    return QString::fromStdString(
        std::string(kestrova::apiKeyPlaceholder(parsed.value_or(kestrova::CloudProvider::custom))));
}

bool PromptSettingsOptions::isFailureStatus(const QString& text) {
    const QString lowered = text.toLower();
    return lowered.contains(QStringLiteral("fail")) || lowered.contains(QStringLiteral("invalid"));
}

} // namespace vantorel

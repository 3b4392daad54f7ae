// Engine selection: which chat service answers, built for the selected engine and rebuilt on
// every change of engine, model tag, Strict Local Mode or cloud settings.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaApp/state/SettingsReader.h"

#include "KestrovaEngine/inference/AnthropicRunner.h"
#include "KestrovaEngine/inference/LlamaMetalEngine.h"
#include "KestrovaEngine/inference/LocalhostRunner.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/WebAddress.h"
#include "KestrovaEngine/storage/CredentialStoring.h"

namespace vantorel {

namespace K = SettingsKeys;

namespace {

// Text that does not parse gives way to the fallback. The fallback's own parse is dereferenced
// without a test, so callers must pass a literal that is known to parse.
kestrova::WebAddress addressOr(const std::string& text, const char* fallback) {
    auto parsed = kestrova::WebAddress::parse(text);
    return parsed ? *parsed : *kestrova::WebAddress::parse(fallback);
}

std::string trimmed(const std::string& text) {
    return ss(qs(text).trimmed());
}

} // namespace

// Only builds the service from the current members. applyActiveEngineConfiguration stores it, so a
// changed member has no effect on the running service until that is called.
std::shared_ptr<kestrova::InferenceService> AppState::makeChatService() const {
    const auto ollama = addressOr(m_endpoints.ollamaRoot, "http://127.0.0.1:11434");
    switch (m_selectedEngineType) {
    case EngineType::embedded:
        // Takes the same root and model tag as the ollama case, but without the "v1" path, so a
        // tag change matters to both engines.
        return kestrova::LlamaMetalEngine::create({
            .baseURL = ollama,
            .chatModel = m_activeOllamaModelTag,
            .embeddingModel = "apple-nlembedding",
            .embeddingDimension = 384,
            .session = kestrova::HttpSession::shared(),
            .idleTimeout = 300,
            .autoStartGuardrail = true,
            .fallbackToExtractive = false,
        });
    case EngineType::ollama:
        return kestrova::LocalhostRunner::create(ollama.appendingPathComponent("v1"),
                                                 m_isStrictLocalMode, m_activeOllamaModelTag,
                                                 "nomic-embed-text", std::nullopt,
                                                 kestrova::HttpSession::shared());
    case EngineType::lmStudio:
        // The chat model is fixed here, so a tag passed to setEngine does not change this service.
        return kestrova::LocalhostRunner::create(
            addressOr(m_endpoints.lmStudioRoot, "http://127.0.0.1:1234").appendingPathComponent("v1"),
            m_isStrictLocalMode, "qwen2.5:7b", "nomic-embed-text", std::nullopt,
            kestrova::HttpSession::shared());
    case EngineType::cloud: {
        // The optional is empty only for the custom provider with a blank address, a case
        // makeCloudService handles in its own branch.
        const std::string baseURL =
            effectiveCloudBaseURL(m_cloud->provider(), m_cloud->baseURL()).value_or("");
        const std::string model = trimmed(m_cloud->modelId()).empty()
                                      ? defaultCloudModel(m_cloud->provider())
                                      : m_cloud->modelId();
        // The key comes from the input field, not from the credential store. That is why the
        // callbacks that fill the field afterwards call rebuildIfCloudEngine.
        return makeCloudService(m_cloud->provider(), baseURL, model, ss(m_cloud->apiKeyInput()),
                                m_isStrictLocalMode);
    }
    }
    return nullptr;
}

// Works from its arguments alone. fetchCloudModels hands it to a worker, so it must not come to
// read AppState's members, which belong to the main thread.
std::shared_ptr<kestrova::InferenceService>
AppState::makeCloudService(kestrova::CloudProvider provider, const std::string& baseURLString,
                           const std::string& modelId, const std::optional<std::string>& apiKey,
                           bool isStrictLocalMode) {
    std::string base = trimmed(baseURLString);
    std::optional<kestrova::WebAddress> url;
    if (provider == kestrova::CloudProvider::custom) {
        // The custom provider's token is for its own server: without a usable address of its
        // own, the runner gets one it refuses, never OpenAI's.
        url = kestrova::WebAddress::parse(base);
        if (base.empty() || !url) {
            url = kestrova::WebAddress::parse("invalid://missing-custom-endpoint");
        }
    } else {
        if (base.empty()) {
            base = std::string(kestrova::defaultBaseURL(provider));
        }
        url = kestrova::WebAddress::parse(base);
        // An address that does not parse is replaced without a message; updateCloudConfig is where
        // the user is told about an invalid one.
        if (!url) {
            url = kestrova::WebAddress::parse(kestrova::defaultBaseURL(provider));
        }
        if (!url) {
            url = kestrova::WebAddress::parse(
                kestrova::defaultBaseURL(kestrova::CloudProvider::openai));
        }
    }
    std::string model = trimmed(modelId);
    if (model.empty()) {
        model = defaultCloudModel(provider);
    }
    std::optional<std::string> key;
    // A key of nothing but spaces counts as no key, and " abc " is passed on as "abc".
    if (apiKey && !trimmed(*apiKey).empty()) {
        key = trimmed(*apiKey);
    }
    // Anthropic has a runner of its own; the other providers, custom included, share
    // LocalhostRunner with their address and key.
    if (provider == kestrova::CloudProvider::anthropic) {
        return kestrova::AnthropicRunner::create(*url, key, model, isStrictLocalMode,
                                                 kestrova::HttpSession::shared());
    }
    return kestrova::LocalhostRunner::create(*url, isStrictLocalMode, model, "nomic-embed-text",
                                             key, kestrova::HttpSession::shared());
}

// A null tag means "keep the current one". An empty tag that is not null ends the same way,
// because the overload skips empty text.
void AppState::setEngine(Modes::Engine engine, const QString& modelTag) {
    setEngine(Modes::fromQml(engine),
              modelTag.isNull() ? std::nullopt : std::optional<std::string>(ss(modelTag)));
}

// The engine, tag and key state are settled first and the service is built last, since
// makeChatService reads those members. Resetting the message drops an engine message but keeps a
// storage warning.
void AppState::setEngine(EngineType engine, const std::optional<std::string>& modelTag) {
    setErrorMessage(m_persistenceWarningMessage ? qs(*m_persistenceWarningMessage) : QString());
    const bool engineChanged = m_selectedEngineType != engine;
    m_selectedEngineType = engine;
    writeSetting(K::selectedEngineType, std::string(rawValue(engine)));
    if (engineChanged) {
        Q_EMIT selectedEngineTypeChanged();
    }
    if (modelTag && !modelTag->empty()) {
        const bool tagChanged = m_activeOllamaModelTag != *modelTag;
        m_activeOllamaModelTag = *modelTag;
        // Written even when the tag is unchanged: applyLocalEngineProbe sets the member before
        // calling here, so tagChanged is false and this write is what stores its choice.
        writeSetting(K::activeOllamaModelTag, *modelTag);
        if (tagChanged) {
            Q_EMIT activeOllamaModelTagChanged();
        }
    }
    if (engine == EngineType::cloud &&
        (!m_cloud->loadedKeychainProvider() || *m_cloud->loadedKeychainProvider() != m_cloud->provider())) {
        // A key already in the field is kept rather than replaced by the stored one.
        if (m_cloud->apiKeyInput().isEmpty()) {
            loadCloudAPIKeyInBackground(m_cloud->provider());
        }
        // Marked before the keyring answers, so another setEngine call does not start a second
        // read. The service built below may have no key yet; the read's callback rebuilds it.
        m_cloud->setLoadedKeychainProvider(m_cloud->provider());
    }
    applyActiveEngineConfiguration();
}

// The new service is in place before the signal and before the held requests are refreshed, so
// both work against it. Keep that order.
void AppState::applyActiveEngineConfiguration() {
    m_injectedChatService = false;
    m_inferenceService = makeChatService();
    Q_EMIT engineConfigurationChanged();
    refreshActivePendingPreflights();
}

void AppState::setStrictLocalMode(bool value) {
    setIsStrictLocalMode(value);
    if (!value) {
        m_setup->setIsBlockedByStrictLocal(false);
    }
    // The runners receive the flag as an argument when created, so a rebuild is needed to pass on
    // the new value.
    applyActiveEngineConfiguration();
}

QString AppState::currentModelIdentifier() const {
    return qs(currentModelLabel());
}

// The text kept with a prepared request as its model identifier. The tag qwen3:8b gives
// "ollama:qwen3:8b", while LM Studio has one fixed label.
std::string AppState::currentModelLabel() const {
    switch (m_selectedEngineType) {
    case EngineType::embedded:
        return "llama-metal-engine";
    case EngineType::ollama:
        return "ollama:" + m_activeOllamaModelTag;
    case EngineType::lmStudio:
        return "lm-studio:active";
    case EngineType::cloud:
        return std::string(kestrova::rawValue(m_cloud->provider())) + ": " + m_cloud->modelId();
    }
    return {};
}

// Checks the service that is in place now. validateEndpoint reports a refusal by throwing, and the
// exception's description becomes the result; a service of neither runner type, or none, gives no
// error.
std::optional<std::string> AppState::strictLocalValidationErrorIfBlocked() const {
    if (m_selectedEngineType != EngineType::cloud || !m_isStrictLocalMode) {
        return std::nullopt;
    }
    try {
        if (auto* runner = dynamic_cast<kestrova::LocalhostRunner*>(m_inferenceService.get())) {
            runner->validateEndpoint();
        } else if (auto* anthropic =
                       dynamic_cast<kestrova::AnthropicRunner*>(m_inferenceService.get())) {
            anthropic->validateEndpoint();
        }
    } catch (...) {
        return kestrova::describeException(std::current_exception());
    }
    return std::nullopt;
}

bool AppState::isActiveCloudEndpointBlockedByStrictLocalMode() const {
    return strictLocalValidationErrorIfBlocked().has_value();
}

} // namespace vantorel

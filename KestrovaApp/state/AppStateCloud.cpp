// The cloud provider settings: provider, base URL and model id (persisted on every
// assignment), the provider's API key in the credential store, and the provider's model list.
// Keyring calls run on the keyring thread and the fetch on a worker, each tagged with what it
// was for; the main thread applies a result only while that is still current, so a slow
// keyring (an unlock prompt) or server never freezes the window or writes into another
// provider's settings.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/CloudModelFetch.h"
#include "KestrovaApp/state/KeyringWorker.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SettingsKeys.h"

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/WebAddress.h"
#include "KestrovaEngine/storage/CredentialStoring.h"


namespace vantorel {

namespace K = SettingsKeys;

namespace {

const QString invalidBaseURLText =
    QStringLiteral("Invalid Base URL (use http:// or https:// with a valid host).");

std::string trimmedText(const std::string& text) {
    return ss(qs(text).trimmed());
}

QString displayName(kestrova::CloudProvider provider) {
    return qs(std::string(kestrova::rawValue(provider)));
}

// The model id a freshly chosen provider starts with. A custom server names its models as it
// likes, so its suggestions are examples only and the id is left for the user to fill in.
std::string modelIdOnChoosing(kestrova::CloudProvider provider) {
    const auto& models = kestrova::suggestedModels(provider);
    if (provider == kestrova::CloudProvider::custom || models.empty()) {
        return std::string();
    }
    return models.front();
}

} // namespace

bool AppState::isValidHTTPURL(const std::string& text) {
    const auto address = kestrova::WebAddress::parse(text);
    if (!address) {
        return false;
    }
    const std::string scheme = address->lowercasedScheme();
    return (scheme == "http" || scheme == "https") && address->host() && !address->host()->empty();
}

std::optional<std::string> AppState::effectiveCloudBaseURL(kestrova::CloudProvider provider,
                                                           const std::string& baseURL) {
    const std::string trimmed = trimmedText(baseURL);
    if (!trimmed.empty()) {
        return trimmed;
    }
    // The custom provider's default is OpenAI's address, shown only as a starting point.
    if (provider == kestrova::CloudProvider::custom) {
        return std::nullopt;
    }
    return std::string(kestrova::defaultBaseURL(provider));
}

void AppState::assignCloudProvider(kestrova::CloudProvider provider) {
    m_cloud->setProvider(provider);
    writeSetting(K::selectedCloudProvider, std::string(kestrova::rawValue(provider)));
}

void AppState::assignCloudBaseURL(const std::string& text) {
    m_cloud->setBaseURL(text);
    writeSetting(K::cloudBaseURL, text);
}

void AppState::assignCloudModelId(const std::string& text) {
    m_cloud->setModelId(text);
    writeSetting(K::cloudModelId, text);
}

void AppState::rebuildIfCloudEngine() {
    if (m_selectedEngineType == EngineType::cloud) {
        applyActiveEngineConfiguration();
    }
}

void AppState::selectCloudProvider(const QString& provider) {
    if (const auto parsed = kestrova::cloudProviderFromRawValue(ss(provider))) {
        selectCloudProvider(*parsed);
    }
}

void AppState::selectCloudProvider(kestrova::CloudProvider provider) {
    assignCloudProvider(provider);
    assignCloudBaseURL(std::string(kestrova::defaultBaseURL(provider)));
    assignCloudModelId(modelIdOnChoosing(provider));
    m_cloud->setFetchedModels({});
    m_cloud->setStatusMessage({});
    // A fetch still out belongs to the provider just left.
    m_cloud->fetches().supersede();
    m_cloud->setFetchingModels(false);
    Q_EMIT m_cloud->changed();
    // The field shows this provider's stored key once the keyring has answered; a key typed
    // for the previous provider is dropped.
    m_cloud->setApiKeyInput(QString());
    m_cloud->setLoadedKeychainProvider(provider);
    loadCloudAPIKeyInBackground(provider);
    rebuildIfCloudEngine();
}

void AppState::loadCloudAPIKeyInBackground(kestrova::CloudProvider provider) {
    auto store = m_credentialStore;
    // Only the newest read fills the field, and only while the provider is the same.
    runInBackground(
        KeyringWorker::worker(), whileNewest(this, m_cloud->keyLoads()),
        [store, provider] {
            return store->loadAPIKey(std::string(kestrova::rawValue(provider))).value_or("");
        },
        [provider](AppState& state, const std::string& key) {
            if (provider != state.m_cloud->provider() || !state.m_cloud->apiKeyInput().isEmpty() ||
                key.empty()) {
                return;
            }
            state.m_cloud->setApiKeyInput(qs(key));
            state.rebuildIfCloudEngine();
        });
}

void AppState::updateCloudConfig(const QVariant& baseURL, const QVariant& modelId) {
    const auto text = [](const QVariant& value) {
        return value.isValid() && !value.isNull() ? std::optional<std::string>(ss(value.toString()))
                                                  : std::nullopt;
    };
    updateCloudConfig(text(baseURL), text(modelId));
}

void AppState::updateCloudConfig(const std::optional<std::string>& baseURL,
                                 const std::optional<std::string>& modelId) {
    bool rebuild = modelId.has_value();
    if (baseURL) {
        assignCloudBaseURL(*baseURL);
        const std::string trimmed = trimmedText(*baseURL);
        if (!trimmed.empty() && !isValidHTTPURL(trimmed)) {
            m_cloud->setStatusMessage(invalidBaseURLText);
        } else {
            writeSetting(K::cloudBaseURL, trimmed);
            if (m_cloud->statusMessage() == invalidBaseURLText) {
                m_cloud->setStatusMessage({});
            }
            rebuild = true;
        }
    }
    if (modelId) {
        assignCloudModelId(*modelId);
    }
    if (baseURL || modelId) {
        Q_EMIT m_cloud->changed();
    }
    if (rebuild) {
        rebuildIfCloudEngine();
    }
}

void AppState::saveCloudAPIKey(const QString& key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        clearCloudAPIKey();
        return;
    }
    runCloudKeyCall(m_cloud->provider(), ss(trimmed));
}

void AppState::clearCloudAPIKey() {
    runCloudKeyCall(m_cloud->provider(), std::nullopt);
}

void AppState::runCloudKeyCall(kestrova::CloudProvider provider, std::optional<std::string> key) {
    if (m_cloud->isKeyCallPending()) {
        return;
    }
    m_cloud->beginKeyCall();
    Q_EMIT m_cloud->changed();
    auto store = m_credentialStore;
    // Every call ends its pending count while this object lives; its outcome is shown only
    // while the provider is still the selected one.
    runInBackground(
        KeyringWorker::worker(), whileAlive(this),
        [store, provider, key] {
            const std::string name(kestrova::rawValue(provider));
            std::optional<std::string> failure;
            try {
                if (key) {
                    store->saveAPIKey(*key, name);
                } else {
                    store->deleteAPIKey(name);
                }
            } catch (...) {
                failure = kestrova::describeException(std::current_exception());
            }
            return failure;
        },
        [provider, key](AppState& state, const std::optional<std::string>& failure) {
            state.m_cloud->endKeyCall();
            if (provider != state.m_cloud->provider()) {
                Q_EMIT state.m_cloud->changed();
                return;
            }
            const QString name = displayName(provider);
            if (failure) {
                state.m_cloud->showStatus(
                    (key ? QStringLiteral("Failed to save API key: ")
                         : QStringLiteral("Failed to remove API key: ")) +
                    qs(*failure));
                return;
            }
            state.m_cloud->setApiKeyInput(key ? qs(*key) : QString());
            state.m_cloud->setLoadedKeychainProvider(provider);
            state.m_cloud->showStatus(
                key ? QStringLiteral("API key saved to the system keyring for ") + name + "."
                    : QStringLiteral("API key removed from the system keyring for ") + name + ".");
            state.rebuildIfCloudEngine();
        });
}

void AppState::fetchCloudModels() {
    const auto provider = m_cloud->provider();
    const auto baseURL = effectiveCloudBaseURL(provider, m_cloud->baseURL());
    if (!baseURL || !isValidHTTPURL(*baseURL)) {
        m_cloud->showStatus(invalidBaseURLText);
        return;
    }
    CloudModelFetchRequest request{
        .tag = {.provider = provider, .baseURL = *baseURL, .generation = m_cloud->fetches().next()},
        .modelId = m_cloud->modelId(),
        .apiKey = ss(m_cloud->apiKeyInput()),
        .isStrictLocalMode = m_isStrictLocalMode,
    };
    if (m_cloud->apiKeyInput().isEmpty() &&
        (!m_cloud->loadedKeychainProvider() || *m_cloud->loadedKeychainProvider() != provider)) {
        request.apiKey.reset();
        m_cloud->setLoadedKeychainProvider(provider);
    }
    m_cloud->setFetchingModels(true);
    m_cloud->setStatusMessage({});
    Q_EMIT m_cloud->changed();

    auto store = m_credentialStore;
    const auto stop = m_cloudCallsStop.get_token();
    // A fetch's result counts only while it is the newest fetch (a provider switch supersedes
    // it too).
    runInBackground(
        whileNewest(this, m_cloud->fetches(), request.tag.generation),
        [store, request, stop] {
            return runCloudModelFetch(request, *store, &AppState::makeCloudService, stop);
        },
        [](AppState& state, CloudModelFetchResult result) {
            state.m_cloud->setFetchingModels(false);
            const auto current =
                effectiveCloudBaseURL(state.m_cloud->provider(), state.m_cloud->baseURL());
            if (result.tag.provider != state.m_cloud->provider() ||
                current != result.tag.baseURL) {
                Q_EMIT state.m_cloud->changed();
                return;
            }
            if (result.loadedKey && !result.loadedKey->empty() &&
                state.m_cloud->apiKeyInput().isEmpty()) {
                state.m_cloud->setApiKeyInput(qs(*result.loadedKey));
                state.rebuildIfCloudEngine();
            }
            if (!result.models) {
                state.m_cloud->showStatus(QStringLiteral("Model fetch failed: ") +
                                            qs(result.failureDescription));
                return;
            }
            const auto& models = *result.models;
            state.m_cloud->setFetchedModels(toStringList(models));
            if (models.empty()) {
                state.m_cloud->showStatus(QStringLiteral(
                    "Connected, but no models were returned. Enter a Model ID manually."));
                return;
            }
            if (trimmedText(state.m_cloud->modelId()).empty()) {
                state.updateCloudConfig(std::nullopt, models.front());
            }
            state.m_cloud->showStatus(QStringLiteral("Loaded %1 model%2.")
                                            .arg(models.size())
                                            .arg(models.size() == 1 ? "" : "s"));
        });
}

void AppState::disableStrictLocalModeForCloud() {
    setStrictLocalMode(false);
}

} // namespace vantorel

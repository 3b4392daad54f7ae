// The cloud provider settings: provider, base URL and model id (persisted on every
// assignment), the provider's API key in the credential store, and the provider's model list.
// Keyring calls run on the keyring thread and the fetch on a worker, each tagged with what it
// was for; the main thread applies a result only while that is still current, so a slow
// keyring (an unlock prompt) or server never freezes the window or writes into another
// provider's settings.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/MainThreadPost.h"
#include "KestrovaApp/state/CloudModelFetch.h"
#include "KestrovaApp/state/KeyringWorker.h"
#include "KestrovaApp/state/RecordMaps.h"
#include "KestrovaApp/state/SettingsKeys.h"

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/WebAddress.h"
#include "KestrovaEngine/storage/CredentialStoring.h"

#include <QThreadPool>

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
    m_selectedCloudProvider = provider;
    writeSetting(K::selectedCloudProvider, std::string(kestrova::rawValue(provider)));
}

void AppState::assignCloudBaseURL(const std::string& text) {
    m_cloudBaseURL = text;
    writeSetting(K::cloudBaseURL, text);
}

void AppState::assignCloudModelId(const std::string& text) {
    m_cloudModelId = text;
    writeSetting(K::cloudModelId, text);
}

void AppState::setCloudStatusMessage(const QString& text) {
    m_cloudStatusMessage = text;
    Q_EMIT cloudSettingsChanged();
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
    m_fetchedCloudModels.clear();
    m_cloudStatusMessage.clear();
    // A fetch still out belongs to the provider just left.
    ++m_cloudFetchGeneration;
    m_isFetchingCloudModels = false;
    Q_EMIT cloudSettingsChanged();
    // The field shows this provider's stored key once the keyring has answered; a key typed
    // for the previous provider is dropped.
    setCloudAPIKeyInput(QString());
    m_loadedKeychainProvider = provider;
    loadCloudAPIKeyInBackground(provider);
    rebuildIfCloudEngine();
}

void AppState::loadCloudAPIKeyInBackground(kestrova::CloudProvider provider) {
    const std::uint64_t generation = ++m_cloudKeyLoadGeneration;
    auto store = m_credentialStore;
    QPointer<AppState> self(this);
    KeyringWorker::post([self, store, provider, generation] {
        auto key = store->loadAPIKey(std::string(kestrova::rawValue(provider))).value_or("");
        postToMainThread(self, [provider, generation, key = std::move(key)](AppState& state) {
            if (generation != state.m_cloudKeyLoadGeneration ||
                provider != state.m_selectedCloudProvider || !state.m_cloudAPIKeyInput.isEmpty() ||
                key.empty()) {
                return;
            }
            state.setCloudAPIKeyInput(qs(key));
            state.rebuildIfCloudEngine();
        });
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
            m_cloudStatusMessage = invalidBaseURLText;
        } else {
            writeSetting(K::cloudBaseURL, trimmed);
            if (m_cloudStatusMessage == invalidBaseURLText) {
                m_cloudStatusMessage.clear();
            }
            rebuild = true;
        }
    }
    if (modelId) {
        assignCloudModelId(*modelId);
    }
    if (baseURL || modelId) {
        Q_EMIT cloudSettingsChanged();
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
    runCloudKeyCall(m_selectedCloudProvider, ss(trimmed));
}

void AppState::clearCloudAPIKey() {
    runCloudKeyCall(m_selectedCloudProvider, std::nullopt);
}

void AppState::runCloudKeyCall(kestrova::CloudProvider provider, std::optional<std::string> key) {
    if (m_pendingCloudKeyCalls > 0) {
        return;
    }
    ++m_pendingCloudKeyCalls;
    Q_EMIT cloudSettingsChanged();
    auto store = m_credentialStore;
    QPointer<AppState> self(this);
    KeyringWorker::post([self, store, provider, key = std::move(key)] {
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
        postToMainThread(self, [provider, key, failure](AppState& state) {
            --state.m_pendingCloudKeyCalls;
            if (provider != state.m_selectedCloudProvider) {
                Q_EMIT state.cloudSettingsChanged();
                return;
            }
            const QString name = displayName(provider);
            if (failure) {
                state.setCloudStatusMessage(
                    (key ? QStringLiteral("Failed to save API key: ")
                         : QStringLiteral("Failed to remove API key: ")) +
                    qs(*failure));
                return;
            }
            state.setCloudAPIKeyInput(key ? qs(*key) : QString());
            state.m_loadedKeychainProvider = provider;
            state.setCloudStatusMessage(
                key ? QStringLiteral("API key saved to the system keyring for ") + name + "."
                    : QStringLiteral("API key removed from the system keyring for ") + name + ".");
            state.rebuildIfCloudEngine();
        });
    });
}

void AppState::fetchCloudModels() {
    const auto provider = m_selectedCloudProvider;
    const auto baseURL = effectiveCloudBaseURL(provider, m_cloudBaseURL);
    if (!baseURL || !isValidHTTPURL(*baseURL)) {
        setCloudStatusMessage(invalidBaseURLText);
        return;
    }
    CloudModelFetchRequest request{
        .tag = {.provider = provider, .baseURL = *baseURL, .generation = ++m_cloudFetchGeneration},
        .modelId = m_cloudModelId,
        .apiKey = ss(m_cloudAPIKeyInput),
        .isStrictLocalMode = m_isStrictLocalMode,
    };
    if (m_cloudAPIKeyInput.isEmpty() &&
        (!m_loadedKeychainProvider || *m_loadedKeychainProvider != provider)) {
        request.apiKey.reset();
        m_loadedKeychainProvider = provider;
    }
    m_isFetchingCloudModels = true;
    m_cloudStatusMessage.clear();
    Q_EMIT cloudSettingsChanged();

    auto store = m_credentialStore;
    QPointer<AppState> self(this);
    const auto stop = m_cloudCallsStop.get_token();
    QThreadPool::globalInstance()->start([self, store, request, stop] {
        auto result = runCloudModelFetch(request, *store, &AppState::makeCloudService, stop);
        postToMainThread(self, [result = std::move(result)](AppState& state) {
            if (result.tag.generation != state.m_cloudFetchGeneration) {
                return;
            }
            state.m_isFetchingCloudModels = false;
            const auto current =
                effectiveCloudBaseURL(state.m_selectedCloudProvider, state.m_cloudBaseURL);
            if (result.tag.provider != state.m_selectedCloudProvider ||
                current != result.tag.baseURL) {
                Q_EMIT state.cloudSettingsChanged();
                return;
            }
            if (result.loadedKey && !result.loadedKey->empty() &&
                state.m_cloudAPIKeyInput.isEmpty()) {
                state.setCloudAPIKeyInput(qs(*result.loadedKey));
                state.rebuildIfCloudEngine();
            }
            if (!result.models) {
                state.setCloudStatusMessage(QStringLiteral("Model fetch failed: ") +
                                            qs(result.failureDescription));
                return;
            }
            const auto& models = *result.models;
            state.m_fetchedCloudModels = toStringList(models);
            if (models.empty()) {
                state.setCloudStatusMessage(QStringLiteral(
                    "Connected, but no models were returned. Enter a Model ID manually."));
                return;
            }
            if (trimmedText(state.m_cloudModelId).empty()) {
                state.updateCloudConfig(std::nullopt, models.front());
            }
            state.setCloudStatusMessage(QStringLiteral("Loaded %1 model%2.")
                                            .arg(models.size())
                                            .arg(models.size() == 1 ? "" : "s"));
        });
    });
}

void AppState::disableStrictLocalModeForCloud() {
    setStrictLocalMode(false);
}

} // namespace vantorel

// The cloud provider settings as the settings sheet and the onboarding show them: the provider,
// its base URL and model id, the API key field, the fetched model list, the fetch and keyring
// call in progress and the section's status line. AppState changes them (and persists what is
// stored) and says when through changed(); the key field has its own signal, as the field is
// typed into.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/BackgroundWork.h"

#include "KestrovaEngine/inference/CloudProvider.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace vantorel {

class CloudSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the one cloud settings object")
    // The provider's raw value ("openai", "anthropic", ...).
    Q_PROPERTY(QString provider READ providerText NOTIFY changed)
    Q_PROPERTY(QString baseURL READ baseURLText NOTIFY changed)
    Q_PROPERTY(QString modelId READ modelIdText NOTIFY changed)
    Q_PROPERTY(QString apiKeyInput READ apiKeyInput WRITE setApiKeyInput NOTIFY apiKeyInputChanged)
    Q_PROPERTY(QStringList fetchedModels READ fetchedModels NOTIFY changed)
    Q_PROPERTY(bool isFetchingModels READ isFetchingModels NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    // A save or removal of the key is with the keyring: "Save Key" and "Clear" wait for it.
    Q_PROPERTY(bool isKeyCallPending READ isKeyCallPending NOTIFY changed)

public:
    explicit CloudSettings(QObject* parent = nullptr) : QObject(parent) {}

    kestrova::CloudProvider provider() const { return m_provider; }
    void setProvider(kestrova::CloudProvider provider) { m_provider = provider; }
    QString providerText() const;
    const std::string& baseURL() const { return m_baseURL; }
    void setBaseURL(std::string text) { m_baseURL = std::move(text); }
    QString baseURLText() const { return QString::fromStdString(m_baseURL); }
    const std::string& modelId() const { return m_modelId; }
    void setModelId(std::string text) { m_modelId = std::move(text); }
    QString modelIdText() const { return QString::fromStdString(m_modelId); }
    QString apiKeyInput() const { return m_apiKeyInput; }
    // Emits apiKeyInputChanged() when the text differs.
    void setApiKeyInput(const QString& key);
    QStringList fetchedModels() const { return m_fetchedModels; }
    void setFetchedModels(QStringList models) { m_fetchedModels = std::move(models); }
    bool isFetchingModels() const { return m_isFetchingModels; }
    void setFetchingModels(bool fetching) { m_isFetchingModels = fetching; }
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString& text) { m_statusMessage = text; }
    // Sets the status line and emits changed().
    void showStatus(const QString& text);
    bool isKeyCallPending() const { return m_pendingKeyCalls > 0; }
    void beginKeyCall() { ++m_pendingKeyCalls; }
    void endKeyCall() { --m_pendingKeyCalls; }
    // The provider whose stored key has been read into the field (or found missing) since it
    // was chosen.
    const std::optional<kestrova::CloudProvider>& loadedKeychainProvider() const {
        return m_loadedKeychainProvider;
    }
    void setLoadedKeychainProvider(std::optional<kestrova::CloudProvider> provider) {
        m_loadedKeychainProvider = provider;
    }
    // The key reads of the field: only the newest one fills it.
    RequestSeries& keyLoads() { return m_keyLoads; }
    // Every fetch and every provider switch takes the next number; a fetch applies its result
    // and ends the fetching flag only while its number is the newest.
    RequestSeries& fetches() { return m_fetches; }

Q_SIGNALS:
    void changed();
    void apiKeyInputChanged();

private:
    kestrova::CloudProvider m_provider = kestrova::CloudProvider::openai;
    std::string m_baseURL;
    std::string m_modelId;
    QString m_apiKeyInput;
    QStringList m_fetchedModels;
    bool m_isFetchingModels = false;
    QString m_statusMessage;
    int m_pendingKeyCalls = 0;
    std::optional<kestrova::CloudProvider> m_loadedKeychainProvider;
    RequestSeries m_keyLoads;
    RequestSeries m_fetches;
};

} // namespace vantorel

// Step 5's cloud body and step 6's summary tiles.
#include "KestrovaApp/onboarding/OnboardingController.h"

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/inference/CloudProvider.h"

namespace vantorel {

QStringList OnboardingController::cloudProviders() const {
    QStringList names;
    for (kestrova::CloudProvider provider : kestrova::allCloudProviders()) {
        names.append(qs(std::string(kestrova::rawValue(provider))));
    }
    return names;
}

QString OnboardingController::apiKeyPlaceholder() const {
    const auto provider = m_appState ? m_appState->cloud().provider()
                                     : kestrova::CloudProvider::openai;
    return qs(std::string(kestrova::apiKeyPlaceholder(provider)));
}

void OnboardingController::selectCloudProvider(const QString& provider) {
    if (m_appState && kestrova::cloudProviderFromRawValue(ss(provider))) {
        m_appState->selectCloudProvider(provider);
    }
}

void OnboardingController::editCloudModelId(const QString& modelId) {
    if (m_appState) {
        // No base URL: the provider's stored address stays.
        m_appState->updateCloudConfig(QVariant(), QVariant(modelId));
    }
}

QString OnboardingController::inferenceModeText() const {
    if (m_engineChoice == EngineChoice::cloud) {
        const QString provider = m_appState ? m_appState->cloud().providerText() : QString();
        return QStringLiteral("Cloud · ") + provider;
    }
    return QStringLiteral("Local · ") + qs(m_selectedLocalModel.parameterSize);
}

QString OnboardingController::networkPostureText() const {
    if (m_engineChoice != EngineChoice::cloud) {
        return QStringLiteral("Strict Local (0 B egress)");
    }
    return m_appState && m_appState->obfuscateCloudPII()
               ? QStringLiteral("Cloud (Excerpts Sent · PII Masked)")
               : QStringLiteral("Cloud (Raw Excerpts Exposed)");
}

} // namespace vantorel

// Step 5's local body: the offered models with their sizes and badges, the precision and the
// download card that follows the local engine setup.
#include "KestrovaApp/onboarding/OnboardingController.h"

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaApp/state/ModelOptionRows.h"
#include "KestrovaEngine/localengine/OllamaManager.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

QString wholeNumber(double value) {
    return QString::number(value, 'f', 0);
}

std::vector<std::string> installedChatModels(const AppState& state) {
    return kestrova::OllamaManager::filterChatModels(toStdStrings(state.installedOllamaModels()));
}

bool contains(const std::vector<std::string>& tags, const std::string& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

} // namespace

QString OnboardingController::localSetupSubtitle() const {
    const double ram = m_appState ? m_appState->hardwareRAM() : 0;
    return QStringLiteral("Matched to your Linux computer’s memory (") + wholeNumber(ram) +
           QStringLiteral(" GB RAM detected). You can install additional models anytime in "
                          "Settings.");
}

QList<ModelOptionRecord> OnboardingController::modelRows() const {
    if (!m_appState) {
        return {};
    }
    return modelOptionRows({
        .hardwareRAM = m_appState->hardwareRAM(),
        .selectedModelId = m_selectedLocalModel.id,
        .quantization = m_selectedQuantization,
        .installedChatModels = installedChatModels(*m_appState),
        .sizeLine = ModelOptionRowsInputs::SizeLine::compact,
    });
}

QString OnboardingController::selectedQuantizationText() const {
    return qs(std::string(kestrova::QuantizationTiers::rawValue(m_selectedQuantization)));
}

QList<QuantizationOptionRecord> OnboardingController::quantizationOptions() const {
    return vantorel::quantizationOptions();
}

std::string OnboardingController::selectedTag() const {
    return m_selectedLocalModel.tag(m_selectedQuantization);
}

// A finished run counts only through the model list it leaves: a run that ended without the
// model on the server must not offer a model that every chat would then fail on.
bool OnboardingController::isSelectedModelReady() const {
    return m_appState && contains(installedChatModels(*m_appState), selectedTag());
}

OnboardingController::DownloadCard OnboardingController::downloadCardState() const {
    if (isSelectedModelReady()) {
        return DownloadCard::Ready;
    }
    if (m_appState && m_appState->setup().isSettingUpOllama()) {
        return DownloadCard::Running;
    }
    return DownloadCard::Idle;
}

bool OnboardingController::offersModelDownload() const {
    return m_currentStep == OnboardingSteps::setupStep && m_engineChoice == EngineChoice::local &&
           downloadCardState() == DownloadCard::Idle;
}

QString OnboardingController::readyText() const {
    return qs(m_selectedLocalModel.displayName) +
           QStringLiteral(" is ready offline. Strict Local Mode is locked ON.");
}

QString OnboardingController::runningStatusText() const {
    const QString status = m_appState ? m_appState->setup().statusMessage() : QString();
    return status.isEmpty() ? QStringLiteral("Downloading model...") : status;
}

double OnboardingController::downloadProgress() const {
    if (!m_appState || !m_appState->setup().isSettingUpOllama()) {
        return -1;
    }
    // The run's report holds the fraction when it has both counts.
    const SetupProgressRecord progress = m_appState->setup().progress();
    return progress.hasFraction ? std::clamp(progress.fractionCompleted, 0.0, 1.0) : -1;
}

QString OnboardingController::setupErrorText() const {
    return m_appState ? m_appState->setup().errorMessage() : QString();
}

void OnboardingController::selectLocalModel(const QString& modelId) {
    if (m_appState && m_appState->setup().isSettingUpOllama()) {
        return;
    }
    for (const kestrova::OllamaModelOption& option : kestrova::OllamaManager::standardModels()) {
        if (option.id == ss(modelId) && !(option == m_selectedLocalModel)) {
            m_selectedLocalModel = option;
            Q_EMIT localSetupChanged();
            Q_EMIT modelRowsChanged();
            Q_EMIT summaryChanged();
        }
    }
}

void OnboardingController::selectQuantization(const QString& tier) {
    if (m_appState && m_appState->setup().isSettingUpOllama()) {
        return;
    }
    const auto parsed = kestrova::QuantizationTiers::fromRawValue(ss(tier));
    if (parsed && *parsed != m_selectedQuantization) {
        m_selectedQuantization = *parsed;
        Q_EMIT localSetupChanged();
        Q_EMIT modelRowsChanged();
    }
}

void OnboardingController::startModelDownload() {
    if (!m_appState || m_appState->setup().isSettingUpOllama()) {
        return;
    }
    // The user asked for this download: it passes Strict Local Mode once.
    m_appState->setup().setAllowOneTimeDownload(true);
    m_appState->beginOllamaSetup(m_selectedLocalModel, m_selectedQuantization);
    m_startedModelDownload = true;
}

void OnboardingController::cancelModelDownload() {
    if (m_appState) {
        m_appState->cancelOllamaSetup();
    }
}

} // namespace vantorel

// The step flow, the engine choice and what finishing applies.
#include "KestrovaApp/onboarding/OnboardingController.h"

#include "KestrovaApp/controls/InlineMarkdownRenderer.h"
#include "KestrovaApp/onboarding/SerifFont.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/UnicodeText.h"

#include <algorithm>

namespace vantorel {

namespace {

// The recommendation for no memory at all: a placeholder until an AppState is given.
kestrova::OllamaModelOption recommendedFor(const AppState* state) {
    return kestrova::OllamaManager::recommendedModel(state ? state->hardwareRAM() : 0);
}

} // namespace

OnboardingController::OnboardingController(QObject* parent)
    : QObject(parent), m_selectedLocalModel(recommendedFor(nullptr)) {}

OnboardingController::OnboardingController(AppState& appState, QObject* parent)
    : OnboardingController(parent) {
    setAppState(&appState);
}

void OnboardingController::setAppState(AppState* appState) {
    if (m_appState == appState) {
        return;
    }
    if (m_appState) {
        disconnect(m_appState, nullptr, this, nullptr);
    }
    m_appState = appState;
    if (m_appState) {
        // The setup state and the installed models redraw step 5; the footer follows the run.
        connect(&m_appState->setup(), &SetupState::changed, this, [this] {
            Q_EMIT localSetupChanged();
            Q_EMIT frameChanged();
        });
        connect(m_appState, &AppState::installedOllamaModelsChanged, this, [this] {
            Q_EMIT localSetupChanged();
            Q_EMIT modelRowsChanged();
        });
        connect(&m_appState->cloud(), &CloudSettings::changed, this, [this] {
            Q_EMIT cloudChanged();
            Q_EMIT summaryChanged();
        });
        connect(m_appState, &AppState::obfuscateCloudPIIChanged, this,
                &OnboardingController::summaryChanged);
        takeInitialValues();
    }
    Q_EMIT appStateChanged();
    Q_EMIT stepChanged();
    Q_EMIT frameChanged();
    Q_EMIT demoCitationIndexChanged();
    Q_EMIT engineChoiceChanged();
    Q_EMIT localSetupChanged();
    Q_EMIT modelRowsChanged();
    Q_EMIT cloudChanged();
    Q_EMIT firstMatterNameChanged();
    Q_EMIT summaryChanged();
}

void OnboardingController::takeInitialValues() {
    m_currentStep = OnboardingSteps::firstStep;
    m_demoCitationIndex = 1;
    m_selectedQuantization = kestrova::QuantizationTier::q4_K_M;
    m_acknowledgeCloudExposure = false;
    m_selectedLocalModel = recommendedFor(m_appState);
    m_engineChoice =
        m_appState->selectedEngine() == EngineType::cloud ? EngineChoice::cloud : EngineChoice::local;
    const std::string activeName = m_appState->activeMatter().name;
    m_firstMatterName = activeName == "General" ? QStringLiteral("General Matter") : qs(activeName);
}

// --- frame ---

int OnboardingController::targetSheetHeight() const {
    return OnboardingSteps::targetSheetHeight(m_currentStep, m_engineChoice);
}

bool OnboardingController::isNextDisabled() const {
    return OnboardingSteps::isNextDisabled(m_currentStep, m_engineChoice,
                                           m_appState && m_appState->setup().isSettingUpOllama(),
                                           m_acknowledgeCloudExposure);
}

bool OnboardingController::isBackDisabled() const {
    return m_appState && m_appState->setup().isSettingUpOllama();
}

bool OnboardingController::showsConsentHint() const {
    return OnboardingSteps::showsConsentHint(m_currentStep, m_engineChoice,
                                             m_acknowledgeCloudExposure);
}

QString OnboardingController::serifFamily() const {
    return preferredSerifFamily();
}

QString OnboardingController::calloutText(const QString& title, const QString& message) const {
    return QStringLiteral("<b>") + escapedHtml(title) + QStringLiteral("</b> ") +
           escapedHtml(message);
}

void OnboardingController::setCurrentStep(int step) {
    if (m_currentStep == step) {
        return;
    }
    m_currentStep = step;
    Q_EMIT stepChanged();
    Q_EMIT frameChanged();
}

// --- navigation ---

void OnboardingController::advanceOrFinish() {
    if (!m_appState) {
        return;
    }
    if (m_currentStep == OnboardingSteps::setupStep) {
        applyEngineConfigurationChoice();
    }
    if (m_currentStep > OnboardingSteps::setupStep) {
        completeAndClose(true);
    } else {
        setCurrentStep(m_currentStep + 1);
    }
}

void OnboardingController::pressDefaultButton() {
    // While the local step offers the download, fetching the model is that step's action:
    // Return must not move on without it.
    if (offersModelDownload()) {
        startModelDownload();
    } else if (!isNextDisabled()) {
        advanceOrFinish();
    }
}

void OnboardingController::goBack() {
    if (!showsBackButton() || isBackDisabled()) {
        return;
    }
    setCurrentStep(std::max(m_currentStep - 1, OnboardingSteps::firstStep));
}

void OnboardingController::skip() {
    if (m_appState && showsSkipButton()) {
        completeAndClose(false);
    }
}

// --- step 2 and 4 ---

void OnboardingController::selectDemoCitation(int index) {
    if (m_demoCitationIndex != index) {
        m_demoCitationIndex = index;
        Q_EMIT demoCitationIndexChanged();
    }
}

void OnboardingController::chooseEngine(EngineChoice choice) {
    if (m_engineChoice == choice) {
        return;
    }
    m_engineChoice = choice;
    Q_EMIT engineChoiceChanged();
    Q_EMIT frameChanged();
    Q_EMIT summaryChanged();
}

void OnboardingController::setAcknowledgeCloudExposure(bool value) {
    if (m_acknowledgeCloudExposure != value) {
        m_acknowledgeCloudExposure = value;
        Q_EMIT frameChanged();
    }
}

void OnboardingController::setFirstMatterName(const QString& name) {
    if (m_firstMatterName != name) {
        m_firstMatterName = name;
        Q_EMIT firstMatterNameChanged();
    }
}

// --- applying the choice ---

void OnboardingController::applyEngineConfigurationChoice() {
    AppState& state = *m_appState;
    if (m_engineChoice == EngineChoice::local) {
        // Stored at once, and the services rebuilt under the strict policy.
        state.setStrictLocalMode(true);
        const std::string wanted = selectedTag();
        const auto installed = kestrova::OllamaManager::filterChatModels(
            toStdStrings(state.installedOllamaModels()));
        std::optional<std::string> tag;
        if (std::find(installed.begin(), installed.end(), wanted) != installed.end()) {
            tag = wanted;
        } else if (!installed.empty()) {
            tag = installed.front();
        }
        state.setEngine(EngineType::ollama, tag);
        return;
    }
    const std::string key = kestrova::unicode::trim(ss(state.cloud().apiKeyInput()));
    if (!key.empty()) {
        state.saveCloudAPIKey(qs(key));
    }
    // Turning the policy off also lifts a setup block it caused.
    state.setStrictLocalMode(false);
    state.setEngine(EngineType::cloud, std::nullopt);
}

void OnboardingController::completeAndClose(bool applyMatterRename) {
    if (!m_appState) {
        return;
    }
    // The choice was applied when step 5 was left, the only way to the last step; applying it
    // again would store the cloud key a second time and ask the keyring twice.
    if (applyMatterRename) {
        applyFirstMatterName();
    }
    m_appState->completeWelcomeOnboarding(m_startedModelDownload);
}

void OnboardingController::applyFirstMatterName() {
    AppState& state = *m_appState;
    const std::string name = kestrova::unicode::trim(ss(m_firstMatterName));
    if (name.empty()) {
        return;
    }
    const std::string activeId = ss(state.activeMatterId());
    if (state.documents(activeId).empty() && state.matterList().size() == 1) {
        state.renameMatter(qs(activeId), qs(name));
        return;
    }
    if (name == state.activeMatter().name) {
        return;
    }
    const kestrova::Matter created = state.createMatter(name, true);
    const kestrova::ChatSession first = state.selectMatter(created.id);
    Q_EMIT selectSessionRequested(qs(first.id));
}

} // namespace vantorel

// The launch check of the local engine: the probe on a worker, then, on the main thread, the
// model list, the model tag and engine, the banner, the first-run sheets and the embedding
// upgrade. Settings and the engine choice are read when applied, not when the check began.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/LocalEngineProbe.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaApp/state/SetupState.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/UserDefaults.h"

#include <algorithm>

namespace vantorel {

namespace K = SettingsKeys;

namespace {

std::string joined(const std::vector<std::string>& tags) {
    std::string text;
    for (const auto& tag : tags) {
        text += (text.empty() ? "" : ", ") + tag;
    }
    return text;
}

} // namespace

void AppState::bootstrapLocalOllama() {
    if (m_isShutDown) {
        return;
    }
    kestrova::OllamaManager* manager = m_ollamaManager.get();
    const auto timeout = m_serverReadyTimeout;
    const std::stop_token stop = m_importStop.get_token();
    const std::uint64_t setupRuns = m_setup->runsBegun();
    // The search for the executable and its start block: never on the main thread. Shutdown
    // stops the wait and waits for the worker before the manager goes away. The probe is
    // applied while this object lives (a stopped probe brings nothing).
    runInBackground(
        whileAlive(this),
        [manager, timeout, stop] { return probeLocalEngine(*manager, timeout, stop); },
        [setupRuns](AppState& state, const std::optional<LocalEngineProbe>& probe) {
            if (probe) {
                state.applyLocalEngineProbe(*probe, setupRuns);
            }
        });
}

void AppState::showEngineMessage(const std::string& text) {
    // A storage warning is never hidden by an engine message.
    setErrorMessage(qs(m_persistenceWarningMessage.value_or(text)));
}

void AppState::applyLocalEngineProbe(const LocalEngineProbe& probe, std::uint64_t setupRunsAtStart) {
    if (m_isShutDown) {
        return;
    }
    const bool local = m_selectedEngineType == EngineType::ollama ||
                       m_selectedEngineType == EngineType::embedded;
    bool needsSetup = true;
    if (!probe.serverAnswers) {
        if (local) {
            const std::string detail = probe.launchError ? " (" + *probe.launchError + ")" : "";
            showEngineMessage("Ollama is not running (" + m_ollamaManager->baseURL().absoluteString() +
                              ")" + detail + ". Please start Ollama or complete local setup.");
        }
    } else {
        setInstalledOllamaModels(toStringList(probe.installedModels));
        needsSetup = probe.installedModels.empty();
        const auto chat = kestrova::OllamaManager::filterChatModels(probe.installedModels);
        // A setup run begun meanwhile chose its own model: this older list does not correct it.
        const bool setupRan =
            m_setup->isSettingUpOllama() || m_setup->runsBegun() != setupRunsAtStart;
        if (!chat.empty() && !setupRan) {
            if (std::find(chat.begin(), chat.end(), m_activeOllamaModelTag) == chat.end()) {
                m_activeOllamaModelTag = chat.front();
                Q_EMIT activeOllamaModelTagChanged();
            }
            const bool engineStored = m_userDefaults->stringValue(K::selectedEngineType).has_value();
            if (m_selectedEngineType == EngineType::embedded) {
                setEngine(EngineType::embedded, m_activeOllamaModelTag);
            } else if (!engineStored || m_selectedEngineType == EngineType::ollama) {
                setEngine(EngineType::ollama, m_activeOllamaModelTag);
            }
        } else if (chat.empty() && !probe.installedModels.empty() && local) {
            showEngineMessage("Ollama only has embedding models installed (" +
                              joined(probe.installedModels) +
                              "). Pull a chat model (e.g. qwen3:8b) to start chatting.");
        } else if (probe.installedModels.empty() && local) {
            showEngineMessage("Ollama is running, but no models are installed. Please pull a model to begin.");
        }
    }

    // At most one sheet per launch; the prompt key is written before either opens.
    const bool hasSeenWelcome = m_userDefaults->boolValue(K::hasCompletedWelcomeOnboarding).value_or(false);
    const bool hasSeenPrompt = m_userDefaults->boolValue(K::hasCompletedOnboardingPrompt).value_or(false);
    const bool nowLocal = m_selectedEngineType == EngineType::ollama ||
                          m_selectedEngineType == EngineType::embedded;
    // A sheet the user opened while the check ran stays alone: the onboarding waits for the
    // next launch (its key is not written), the setup prompt is not needed.
    const bool sheetShown = m_isShowingSetupWizard || m_isShowingOnboarding;
    if (!sheetShown && !hasSeenWelcome) {
        if (!m_persistenceWarningMessage) {
            setErrorMessage({});
        }
        writeSetting(K::hasCompletedOnboardingPrompt, true);
        setIsShowingOnboarding(true);
    } else if (!sheetShown && !hasSeenPrompt && nowLocal && needsSetup) {
        writeSetting(K::hasCompletedOnboardingPrompt, true);
        setIsShowingSetupWizard(true);
    }
    reembedMismatchedDocumentsIfNeeded();
}

} // namespace vantorel

// AppState: beginning, awaiting and ending local engine setup runs from outside. The run itself
// lives beside the other runs.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/RunStarts.h"
#include "KestrovaApp/state/SetupRunTexts.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaApp/state/SetupState.h"

#include "KestrovaEngine/localengine/OllamaManager.h"

#include <algorithm>

namespace vantorel {

namespace K = SettingsKeys;

void AppState::beginOllamaSetup(const kestrova::OllamaModelOption& model,
                                kestrova::QuantizationTier quantization) {
    startOllamaSetup(model, quantization);
}

void AppState::beginOllamaSetup(const QString& modelId, const QString& quantization) {
    const auto& models = kestrova::OllamaManager::standardModels();
    const auto model = std::find_if(models.begin(), models.end(),
                                    [&](const auto& option) { return qs(option.id) == modelId; });
    const auto tier = kestrova::QuantizationTiers::fromRawValue(ss(quantization));
    if (model != models.end() && tier) {
        beginOllamaSetup(*model, *tier);
    }
}

QFuture<void> AppState::startOllamaSetup(const kestrova::OllamaModelOption& model,
                                         kestrova::QuantizationTier quantization) {
    if (m_isShutDown) {
        return QtFuture::makeReadyFuture();
    }
    if (m_activeSetupTask) {
        m_activeSetupTask->cancel();
    }
    const SetupTask::Settings settings{m_setupArchiveURL, m_setupServerReadyTimeout};
    auto run = makeSetupRun(*this, settings, model, quantization, m_importStop.get_token());
    // From here an earlier run no longer owns the setup state.
    m_setup->setOwnerRunId(run->runId());
    writeSetting(K::hasCompletedOnboardingPrompt, true);
    m_activeSetupTask = run;
    run->start();
    return run->finished();
}

void AppState::cancelOllamaSetup() {
    m_setup->setOwnerRunId(QUuid());
    if (auto task = std::exchange(m_activeSetupTask, nullptr)) {
        task->cancel();
    }
    m_setup->applyCanceled(qs(SetupRunTexts::canceled));
}

void AppState::releaseSetupTask(const QUuid& runId) {
    if (m_activeSetupTask && m_activeSetupTask->runId() == runId) {
        m_activeSetupTask = nullptr;
    }
}

void AppState::completeWelcomeOnboarding(bool endRunningSetup) {
    writeSetting(K::hasCompletedWelcomeOnboarding, true);
    writeSetting(K::hasCompletedOnboardingPrompt, true);
    if (m_setup->isSettingUpOllama()) {
        if (endRunningSetup) {
            cancelOllamaSetup();
        }
    } else {
        resetSetupState();
    }
    setIsShowingOnboarding(false);
}

} // namespace vantorel

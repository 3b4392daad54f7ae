#include "KestrovaApp/setup/SetupWizardController.h"

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/ByteCountText.h"
#include "KestrovaApp/state/ModelOptionRows.h"
#include "KestrovaApp/state/SetupState.h"

#include "KestrovaEngine/localengine/OllamaManager.h"

#include <algorithm>

namespace vantorel {

namespace {

using kestrova::OllamaManager;
using kestrova::OllamaModelOption;
using kestrova::QuantizationTier;
using kestrova::QuantizationTiers;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString wholeNumber(double value) {
    return QString::asprintf("%.0f", value);
}

const OllamaModelOption* offeredModel(const QString& id) {
    const auto& models = OllamaManager::standardModels();
    const auto found = std::find_if(models.begin(), models.end(),
                                    [&](const OllamaModelOption& m) { return qs(m.id) == id; });
    return found == models.end() ? nullptr : &*found;
}

QuantizationTier tierOf(const QString& raw) {
    return QuantizationTiers::fromRawValue(raw.toStdString()).value_or(QuantizationTier::q4_K_M);
}

} // namespace

SetupWizardController::SetupWizardController(QObject* parent) : QObject(parent) {
    m_selectedModelId = qs(OllamaManager::recommendedModel(0).id);
}

void SetupWizardController::setAppState(AppState* state) {
    if (m_appState == state) {
        return;
    }
    if (m_appState) {
        disconnect(m_appState, nullptr, this, nullptr);
    }
    m_appState = state;
    if (state) {
        m_selectedModelId = qs(OllamaManager::recommendedModel(state->hardwareRAM()).id);
        m_lastSetupError = state->setup().errorMessage();
        connect(&state->setup(), &SetupState::changed, this, &SetupWizardController::onSetupStateChanged);
        connect(state, &AppState::isStrictLocalModeChanged, this, &SetupWizardController::layoutChanged);
    }
    Q_EMIT appStateChanged();
    Q_EMIT selectionChanged();
    Q_EMIT layoutChanged();
}

void SetupWizardController::onSetupStateChanged() {
    const QString error = m_appState->setup().errorMessage();
    const bool revealed = !error.isEmpty() && error != m_lastSetupError;
    m_lastSetupError = error;
    Q_EMIT layoutChanged();
    if (revealed) {
        Q_EMIT errorBannerRevealRequested();
    }
}

void SetupWizardController::setSelectedQuantization(const QString& raw) {
    if (!QuantizationTiers::fromRawValue(raw.toStdString()) || raw == m_selectedQuantization) {
        return;
    }
    m_selectedQuantization = raw;
    Q_EMIT selectionChanged();
}

void SetupWizardController::selectModel(const QString& modelId) {
    if (!offeredModel(modelId) || modelId == m_selectedModelId) {
        return;
    }
    m_selectedModelId = modelId;
    Q_EMIT selectionChanged();
}

QList<ModelOptionRecord> SetupWizardController::modelRows() const {
    return modelOptionRows({
        .hardwareRAM = m_appState ? m_appState->hardwareRAM() : 0,
        .selectedModelId = m_selectedModelId.toStdString(),
        .quantization = tierOf(m_selectedQuantization),
        .installedChatModels = {},
        .sizeLine = ModelOptionRowsInputs::SizeLine::footprint,
    });
}

QList<QuantizationOptionRecord> SetupWizardController::quantizations() const {
    return quantizationOptions();
}

QString SetupWizardController::quantizationSummary() const {
    return qs(QuantizationTiers::summaryDescription(tierOf(m_selectedQuantization)));
}

QString SetupWizardController::memoryBadgeText() const {
    return wholeNumber(m_appState ? m_appState->hardwareRAM() : 0) + QStringLiteral(" GB RAM");
}

SetupWizardLayout SetupWizardController::layout() const {
    if (!m_appState) {
        return {};
    }
    return setupWizardLayout({
        .isSettingUpOllama = m_appState->setup().isSettingUpOllama(),
        .setupCompletedSuccessfully = m_appState->setup().completedSuccessfully(),
        .hasSetupError = !m_appState->setup().errorMessage().isNull(),
        .hasSetupStatus = !m_appState->setup().statusMessage().isEmpty(),
        .isSetupBlockedByStrictLocal = m_appState->setup().isBlockedByStrictLocal(),
        .isStrictLocalMode = m_appState->isStrictLocalMode(),
    });
}

SetupWizardController::Page SetupWizardController::page() const {
    switch (layout().page) {
    case SetupWizardLayout::Page::success:
        return Page::Success;
    case SetupWizardLayout::Page::progress:
        return Page::Progress;
    case SetupWizardLayout::Page::modelSelection:
        break;
    }
    return Page::ModelSelection;
}

SetupWizardController::Banner SetupWizardController::banner() const {
    switch (layout().banner) {
    case SetupWizardLayout::Banner::error:
        return Banner::Error;
    case SetupWizardLayout::Banner::status:
        return Banner::Status;
    case SetupWizardLayout::Banner::none:
        break;
    }
    return Banner::None;
}

QString SetupWizardController::bannerText() const {
    switch (layout().banner) {
    case SetupWizardLayout::Banner::error:
        return m_appState->setup().errorMessage();
    case SetupWizardLayout::Banner::status:
        return m_appState->setup().statusMessage();
    case SetupWizardLayout::Banner::none:
        break;
    }
    return {};
}

QString SetupWizardController::progressTitle() const {
    const OllamaModelOption* model = offeredModel(m_selectedModelId);
    return QStringLiteral("Installing ") + (model ? qs(model->displayName) : QString()) +
           QStringLiteral("...");
}

QString SetupWizardController::progressStatus() const {
    const QString status = m_appState ? m_appState->setup().statusMessage() : QString();
    return status.isEmpty() ? QStringLiteral("Preparing download...") : status;
}

bool SetupWizardController::hasProgressFraction() const {
    return m_appState && m_appState->setup().progress().hasFraction;
}

double SetupWizardController::progressFraction() const {
    return hasProgressFraction() ? m_appState->setup().progress().fractionCompleted : 0.0;
}

QString SetupWizardController::progressBytesText() const {
    if (!hasProgressFraction()) {
        return {};
    }
    const SetupProgressRecord progress = m_appState->setup().progress();
    return qs(byteCountText(progress.completed)) + QStringLiteral(" / ") +
           qs(byteCountText(progress.total));
}

QString SetupWizardController::progressPercentText() const {
    if (!hasProgressFraction()) {
        return {};
    }
    // Cut, not rounded: 99.9 % still reads 99%.
    return QString::asprintf("%lld%%", static_cast<long long>(progressFraction() * 100.0));
}

QString SetupWizardController::successTitle() const {
    const OllamaModelOption* model = offeredModel(m_selectedModelId);
    return (model ? qs(model->displayName) : QString()) + QStringLiteral(" Installed!");
}

void SetupWizardController::install() {
    if (m_appState) {
        m_appState->beginOllamaSetup(m_selectedModelId, m_selectedQuantization);
    }
}

void SetupWizardController::allowDownloadsAndInstall() {
    if (m_appState) {
        m_appState->setup().setAllowOneTimeDownload(true);
        install();
    }
}

void SetupWizardController::cancel() {
    if (!m_appState) {
        return;
    }
    if (m_appState->setup().isSettingUpOllama()) {
        m_appState->cancelOllamaSetup();
    } else {
        close();
    }
}

void SetupWizardController::startChatting() {
    close();
}

void SetupWizardController::close() {
    if (!m_appState) {
        return;
    }
    m_appState->resetSetupState();
    m_appState->markOnboardingPromptCompleted();
    m_appState->setIsShowingSetupWizard(false);
}

void SetupWizardController::pressReturn() {
    const SetupWizardLayout current = layout();
    if (current.showsStartChatting) {
        startChatting();
    } else if (current.showsInstall) {
        install();
    }
}

void SetupWizardController::pressEscape() {
    if (layout().showsCancel) {
        cancel();
    }
}

} // namespace vantorel

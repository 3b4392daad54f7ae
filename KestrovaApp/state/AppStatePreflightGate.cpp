// The preflight gate and the requests it holds: run now or hold for the user, re-estimate held
// requests, confirm or cancel them.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/PromptPreparation.h"
#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"

#include "KestrovaEngine/retrieval/ModelThroughputStore.h"
#include "KestrovaEngine/retrieval/TokenBudgetPlanner.h"

namespace vantorel {

// True means run now, false means hold for the user. The order of the tests matters: a strict
// local block comes first, then the bypass, then cloud confirmation, and the time threshold last.
bool AppState::gateLetsRun(const PendingPreflightRequest& request, bool bypassPreflightGate) const {
    if (strictLocalValidationErrorIfBlocked()) {
        // The card shows the block; only a caller that skips the gate goes on (and fails there).
        return bypassPreflightGate;
    }
    if (bypassPreflightGate) {
        return true;
    }
    // Stands before the threshold, so a cloud request is held for confirmation even when the
    // threshold is set to never ask.
    if (m_confirmCloudRequests && request.estimate.isCloudRequest) {
        return false;
    }
    using Option = kestrova::PreflightThresholdOption;
    // The upper end of the estimate decides, and the limit itself still runs. An estimate of at
    // most 20 seconds is held under seconds15 and runs under seconds30.
    switch (m_preflightThreshold) {
    case Option::always:
        return false;
    case Option::never:
        return true;
    case Option::seconds15:
        return request.estimate.estimatedSecondsMax <= 15;
    case Option::seconds30:
        return request.estimate.estimatedSecondsMax <= 30;
    }
    return true;
}

// Brings a held request up to the current model, system prompt and masking settings. Without a
// thinking value the request keeps its own. The estimate comes last because it reads the fields
// set before it.
void AppState::refreshPendingRequest(PendingPreflightRequest& request, std::optional<bool> enableThinking) {
    if (enableThinking) {
        request.enableThinking = *enableThinking;
    }
    request.modelIdentifier = ss(currentModelIdentifier());
    request.assembledSystemPrompt = systemPromptFor(ss(m_customSystemPrompt));
    countMaskingAndEstimate(request);
}

void AppState::countMaskingAndEstimate(PendingPreflightRequest& request) const {
    const bool isCloud = m_selectedEngineType == EngineType::cloud;
    // Both branches set both fields, so a request once counted for the cloud does not keep an old
    // count after the switch to a local engine.
    if (isCloud && m_obfuscateCloudPII) {
        // Only counted: the request keeps its prompts unmasked, execution masks again.
        const auto masked = obfuscateForCloud(request.assembledSystemPrompt, request.retrievedChunks,
                                              request.keptHistory, request.userQuery);
        request.obfuscateCloudPII = true;
        request.redactedPIIEntityCount = masked.session.totalRedactedCount();
    } else {
        request.obfuscateCloudPII = false;
        request.redactedPIIEntityCount = 0;
    }
    // Measures the unmasked prompts. The throughput profile is looked up by the request's model
    // identifier, which therefore has to be current before this call.
    request.estimate = kestrova::TokenBudgetPlanner::estimate(
        request.userQuery, request.assembledSystemPrompt, request.assembledUserPrompt,
        request.retrievedChunks, request.enableThinking, request.mode,
        request.elasticCeilingTokens, request.manualCapTokens,
        m_throughputStore->profile(request.modelIdentifier, isCloud, m_hardwareRAM), isCloud);
}

void AppState::refreshActivePendingPreflights() {
    // Ids first, changes after: setPendingPreflight is not called while m_sessionStates is being
    // walked.
    std::vector<std::string> held;
    for (const auto& [sessionId, state] : m_sessionStates) {
        if (state->hasPendingPreflight()) {
            held.push_back(sessionId);
        }
    }
    for (const auto& sessionId : held) {
        // Works on a copy, which replaces the held request only once it is fully refreshed.
        auto request = pendingPreflight(sessionId);
        if (!request) {
            continue;
        }
        refreshPendingRequest(*request, std::nullopt);
        setPendingPreflight(sessionId, std::move(request));
    }
}

// An invalid QVariant means "leave as it is", so a caller can change one setting alone. A mode
// that can't be parsed also keeps the earlier one. The request is estimated anew in each case.
void AppState::updatePendingPreflight(const QString& sessionId, const QVariant& mode,
                                      const QVariant& manualCapTokens, const QVariant& enableThinking) {
    const std::string id = ss(sessionId);
    auto request = pendingPreflight(id);
    if (!request) {
        return;
    }
    if (mode.isValid()) {
        if (const auto parsed = kestrova::tokenBudgetModeFromRawValue(ss(mode.toString()))) {
            request->mode = *parsed;
        }
    }
    if (manualCapTokens.isValid() && manualCapTokens.canConvert<int>()) {
        request->manualCapTokens = manualCapTokens.toInt();
    }
    std::optional<bool> thinking;
    if (enableThinking.isValid()) {
        thinking = enableThinking.toBool();
    }
    refreshPendingRequest(*request, thinking);
    setPendingPreflight(id, std::move(request));
}

void AppState::confirmPendingPreflight(const QString& sessionId, const QVariant& useThinkingOverride) {
    const std::string id = ss(sessionId);
    auto request = pendingPreflight(id);
    if (!request) {
        return;
    }
    // Removed before the run starts: a second confirm of the same card finds nothing.
    setPendingPreflight(id, std::nullopt);
    if (!session(id) || request->sessionId != id) {
        return;
    }
    // Read before the refresh, which overwrites the estimate. Afterwards there would be no telling
    // whether the user had agreed to a local or a cloud run.
    const bool wasCloud = request->estimate.isCloudRequest;
    std::optional<bool> thinking;
    if (useThinkingOverride.isValid()) {
        thinking = useThinkingOverride.toBool();
    }
    refreshPendingRequest(*request, thinking);
    // The request goes back on hold along with the error, so the user can change the settings and
    // confirm again without losing it.
    if (const auto blocked = strictLocalValidationErrorIfBlocked()) {
        setErrorMessage(qs(*blocked));
        setPendingPreflight(id, std::move(request));
        return;
    }
    if (m_selectedEngineType == EngineType::cloud && !wasCloud && m_confirmCloudRequests) {
        // Held for a local engine, now bound for the cloud: the user confirms once more.
        setPendingPreflight(id, std::move(request));
        return;
    }
    // A held retry writes into its existing message with a larger limit, so it must not take the
    // ordinary path below, which names neither a message nor a limit.
    if (request->retry) {
        const OutputLimitRetry retry = *request->retry;
        runRetryInPlace(std::move(*request), retry);
        return;
    }
    auto run = startSessionTask(id);
    executePreparedRequest(std::move(*request), std::nullopt, std::nullopt, true, std::move(run));
}

// Returns the question so the composer can show it again. An invalid QVariant means there is
// nothing to restore: either no request was held, or it was a retry.
QVariant AppState::cancelPendingPreflight(const QString& sessionId) {
    const std::string id = ss(sessionId);
    const auto request = pendingPreflight(id);
    if (!request) {
        return {};
    }
    // A held retry was never typed into the composer: nothing goes back there.
    const QVariant query = request->retry ? QVariant() : QVariant(qs(request->userQuery));
    setPendingPreflight(id, std::nullopt);
    return query;
}

} // namespace vantorel

// The retry of an answer cut at its output limit: the same request again, into the same
// message, with the limit doubled (state/RetryOffers.h).
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/QtConversions.h"

namespace vantorel {

void AppState::retryWithExpandedBudget(const QString& sessionId, const QString& messageId) {
    const std::string id = ss(sessionId);
    const std::string message = ss(messageId);
    setPendingPreflight(id, std::nullopt);
    if (!session(id)) {
        return;
    }
    const PendingPreflightRequest* kept = m_retryOffers->request(message);
    if (!kept || kept->sessionId != id) {
        return;
    }
    if (const auto blocked = strictLocalValidationErrorIfBlocked()) {
        setErrorMessage(qs(*blocked));
        return;
    }
    PendingPreflightRequest request = *kept;
    const OutputLimitRetry retry{
        message, m_retryOffers->usedMaxTokens(message).value_or(request.estimate.recommendedMaxTokens)};
    if (m_selectedEngineType == EngineType::cloud && !request.estimate.isCloudRequest &&
        m_confirmCloudRequests) {
        // Made for a local engine, now bound for the cloud: the user confirms first. The held
        // request remembers what it retries, so the confirmation runs it in place.
        refreshPendingRequest(request, std::nullopt);
        request.retry = retry;
        setPendingPreflight(id, std::move(request));
        return;
    }
    runRetryInPlace(std::move(request), retry);
}

void AppState::runRetryInPlace(PendingPreflightRequest request, const OutputLimitRetry& retry) {
    m_retryOffers->withdraw(retry.messageId);
    if (retry.usedMaxTokens >= RetryOffers::largestRetryLimit) {
        return;
    }
    const int limit = RetryOffers::expandedLimit(retry.usedMaxTokens);
    refreshPendingRequest(request, std::nullopt);
    // The run carries what it retries: failing before any new text, it gives the offer back.
    request.retry = retry;
    auto run = startSessionTask(request.sessionId);
    executePreparedRequest(std::move(request), limit, retry.messageId, false, std::move(run));
}

} // namespace vantorel

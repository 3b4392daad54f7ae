// The retry of an answer cut at its output limit: the same request again, into the same
// message, with the limit doubled (at least 4096, at most 32768).
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/runs/RunToken.h"
#include "KestrovaApp/state/RecordMaps.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr int smallestRetryLimit = 4096;
constexpr int largestRetryLimit = 32768;

int expandedLimit(int used) {
    return std::min(largestRetryLimit, std::max(smallestRetryLimit, 2 * used));
}

} // namespace

int AppState::retryOutputLimit(const QString& messageId) const {
    const auto used = m_truncatedMessageMaxTokens.find(ss(messageId));
    if (used == m_truncatedMessageMaxTokens.end() || used->second >= largestRetryLimit) {
        return 0;
    }
    return expandedLimit(used->second);
}

void AppState::retryWithExpandedBudget(const QString& sessionId, const QString& messageId) {
    const std::string id = ss(sessionId);
    const std::string message = ss(messageId);
    setPendingPreflight(id, std::nullopt);
    if (!session(id)) {
        return;
    }
    const auto kept = m_retryableRequestsByMessageId.find(message);
    if (kept == m_retryableRequestsByMessageId.end() || kept->second.sessionId != id) {
        return;
    }
    if (const auto blocked = strictLocalValidationErrorIfBlocked()) {
        setErrorMessage(qs(*blocked));
        return;
    }
    PendingPreflightRequest request = kept->second;
    const auto used = m_truncatedMessageMaxTokens.find(message);
    const OutputLimitRetry retry{message, used != m_truncatedMessageMaxTokens.end()
                                              ? used->second
                                              : request.estimate.recommendedMaxTokens};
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
    clearRetryableEntry(retry.messageId);
    if (retry.usedMaxTokens >= largestRetryLimit) {
        return;
    }
    const int limit = expandedLimit(retry.usedMaxTokens);
    refreshPendingRequest(request, std::nullopt);
    // The run carries what it retries: failing before any new text, it gives the offer back.
    request.retry = retry;
    auto run = startSessionTask(request.sessionId);
    executePreparedRequest(std::move(request), limit, retry.messageId, false, std::move(run));
}

QVariantMap AppState::truncatedMessageMaxTokens() const {
    QVariantMap limits;
    for (const auto& [messageId, limit] : m_truncatedMessageMaxTokens) {
        limits.insert(qs(messageId), limit);
    }
    return limits;
}

} // namespace vantorel

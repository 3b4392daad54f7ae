/*
 * Keeps the retry offers in three containers that share the message id as key: the used limits,
 * the requests and the order of arrival. An offer is added to all three and removed from all
 * three, so they must change together. The limits map decides whether a message counts as
 * retryable, and changed() follows each update so that bound properties are read again.
 */
#include "KestrovaApp/state/RetryOffers.h"

#include <algorithm>

namespace vantorel {

// Doubles, then applies the floor, then the ceiling: 1000 gives 4096, 5000 gives 10000 and 20000
// gives 32768. The doubled value must fit an int; retryOutputLimit passes only values below 32768.
int RetryOffers::expandedLimit(int used) {
    return std::min(largestRetryLimit, std::max(smallestRetryLimit, 2 * used));
}

QStringList RetryOffers::messageIds() const {
    QStringList ids;
    for (const auto& id : m_order) {
        ids << QString::fromStdString(id);
    }
    return ids;
}

QVariantMap RetryOffers::truncatedMessageMaxTokens() const {
    QVariantMap limits;
    for (const auto& [messageId, limit] : m_usedMaxTokens) {
        limits.insert(QString::fromStdString(messageId), limit);
    }
    return limits;
}

bool RetryOffers::isRetryable(const QString& messageId) const {
    return m_usedMaxTokens.count(messageId.toStdString()) > 0;
}

int RetryOffers::retryOutputLimit(const QString& messageId) const {
    const auto used = usedMaxTokens(messageId.toStdString());
    if (!used || *used >= largestRetryLimit) {
        return 0;
    }
    return expandedLimit(*used);
}

void RetryOffers::offer(const std::string& messageId, int usedMaxTokens,
                        const PendingPreflightRequest& request) {
    if (usedMaxTokens > largestOfferedLimit) {
        return;
    }
    // Removing an earlier entry keeps each id in the order once and makes a repeated offer the
    // newest.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), messageId), m_order.end());
    m_order.push_back(messageId);
    m_usedMaxTokens[messageId] = usedMaxTokens;
    auto& kept = m_requests[messageId];
    kept = request;
    // Only the kept copy loses its retry value; the caller's request is untouched.
    kept.retry.reset();
    while (m_order.size() > offerLimit) {
        // A copy, because erasing the front destroys the string while both maps still need it.
        const std::string oldest = m_order.front();
        m_order.erase(m_order.begin());
        m_usedMaxTokens.erase(oldest);
        m_requests.erase(oldest);
    }
    Q_EMIT changed();
}

void RetryOffers::withdraw(const std::string& messageId) {
    const bool known = m_usedMaxTokens.erase(messageId) > 0;
    m_requests.erase(messageId);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), messageId), m_order.end());
    if (known) {
        Q_EMIT changed();
    }
}

void RetryOffers::withdrawWhere(
    const std::function<bool(const PendingPreflightRequest&)>& matches) {
    // Ids are collected first, since withdraw erases from the map this loop walks. Each withdrawal
    // emits changed() separately.
    std::vector<std::string> withdrawn;
    for (const auto& [messageId, request] : m_requests) {
        if (matches(request)) {
            withdrawn.push_back(messageId);
        }
    }
    for (const auto& messageId : withdrawn) {
        withdraw(messageId);
    }
}

// The pointer leads into the map, so it must not be used once that offer is withdrawn or dropped.
const PendingPreflightRequest* RetryOffers::request(const std::string& messageId) const {
    const auto found = m_requests.find(messageId);
    return found == m_requests.end() ? nullptr : &found->second;
}

std::optional<int> RetryOffers::usedMaxTokens(const std::string& messageId) const {
    const auto found = m_usedMaxTokens.find(messageId);
    return found == m_usedMaxTokens.end() ? std::nullopt : std::optional<int>(found->second);
}

} // namespace vantorel

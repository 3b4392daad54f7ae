// The retry offers of answers cut at their output limit: for each such answer (at most
// `offerLimit`, the oldest dropped first) the limit it used and the request it ran, so a retry
// can run it again into the same message with the limit doubled (at least `smallestRetryLimit`,
// at most `largestRetryLimit`). QML reads which messages have the offer and the limit a retry
// would use.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/PendingPreflightRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class RetryOffers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the one set of retry offers")
    // The message ids with an offer, oldest first.
    Q_PROPERTY(QStringList messageIds READ messageIds NOTIFY changed)
    // Message id -> the output limit its cut answer used; a message with an entry has the offer.
    Q_PROPERTY(QVariantMap truncatedMessageMaxTokens READ truncatedMessageMaxTokens NOTIFY changed)

public:
    static constexpr std::size_t offerLimit = 20;
    // An answer cut at a larger limit than this gets no offer.
    static constexpr int largestOfferedLimit = 32767;
    static constexpr int smallestRetryLimit = 4096;
    static constexpr int largestRetryLimit = 32768;
    // The limit a retry of an answer cut at `used` runs with.
    static int expandedLimit(int used);

    explicit RetryOffers(QObject* parent = nullptr) : QObject(parent) {}

    QStringList messageIds() const;
    QVariantMap truncatedMessageMaxTokens() const;
    Q_INVOKABLE bool isRetryable(const QString& messageId) const;
    // The output limit a retry of the answer would run with; 0 when it has no retry offer.
    Q_INVOKABLE int retryOutputLimit(const QString& messageId) const;

    // The answer `messageId` stopped at the limit `usedMaxTokens` while running `request`:
    // it gets the offer (the newest one), unless that limit is beyond raising.
    void offer(const std::string& messageId, int usedMaxTokens,
               const PendingPreflightRequest& request);
    void withdraw(const std::string& messageId);
    // Withdraws every offer whose request `matches`.
    void withdrawWhere(const std::function<bool(const PendingPreflightRequest&)>& matches);
    const PendingPreflightRequest* request(const std::string& messageId) const;
    std::optional<int> usedMaxTokens(const std::string& messageId) const;

Q_SIGNALS:
    void changed();

private:
    std::map<std::string, int> m_usedMaxTokens;
    std::map<std::string, PendingPreflightRequest> m_requests;
    std::vector<std::string> m_order;
};

} // namespace vantorel

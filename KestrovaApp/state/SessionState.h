// What one chat session shows beside its record: its transcript, whether an answer is being
// generated for it, and the request held for it at the preflight gate. One per session, owned
// by AppState; QML binds to its properties (maps and sets of AppState cannot be bound).
// `removed()` fires when the session is deleted, just before the object goes away.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/runs/PendingPreflightRequest.h"
#include "KestrovaApp/state/RecordLists.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string>

namespace vantorel {

class SessionState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QAbstractListModel* messages READ messagesModel CONSTANT)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)
    Q_PROPERTY(bool hasPendingPreflight READ hasPendingPreflight NOTIFY pendingPreflightChanged)
    // The held request for the confirmation card: userQuery, mode, manualCapTokens,
    // elasticCeilingTokens, enableThinking, modelIdentifier, obfuscateCloudPII,
    // redactedPIIEntityCount, and estimate (inputTokens, chunkCount, documentCount, complexity,
    // recommendedMaxTokens, expectedOutputMin/Max, estimatedSecondsMin/Max, isCloudRequest).
    Q_PROPERTY(QVariantMap pendingPreflight READ pendingPreflightRecord NOTIFY pendingPreflightChanged)

public:
    SessionState(std::string sessionId, QObject* parent);
    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    const std::string& id() const { return m_sessionId; }
    MessageListModel& messages() { return *m_messages; }
    const MessageListModel& messages() const { return *m_messages; }
    QAbstractListModel* messagesModel() const { return m_messages; }
    bool isGenerating() const { return m_isGenerating; }
    void setGenerating(bool generating);
    bool hasPendingPreflight() const { return m_pending.has_value(); }
    const std::optional<PendingPreflightRequest>& pendingPreflight() const { return m_pending; }
    void setPendingPreflight(std::optional<PendingPreflightRequest> request);
    QVariantMap pendingPreflightRecord() const;

Q_SIGNALS:
    void isGeneratingChanged();
    void pendingPreflightChanged();
    void removed();

private:
    std::string m_sessionId;
    MessageListModel* m_messages;
    bool m_isGenerating = false;
    std::optional<PendingPreflightRequest> m_pending;
};

} // namespace vantorel

// What one chat session shows beside its record: its transcript, whether an answer is being
// generated for it, and the request held for it at the preflight gate. One per session, owned
// by AppState; QML binds to its properties (maps and sets of AppState cannot be bound).
// `removed()` fires when the session is deleted, just before the object goes away.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/state/PendingPreflightRequest.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/RecordValues.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace vantorel {

class SessionState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState.sessionState(id) hands out each session's one")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(vantorel::MessageListModel* messages READ messagesModel CONSTANT)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)
    Q_PROPERTY(bool hasPendingPreflight READ hasPendingPreflight NOTIFY pendingPreflightChanged)
    // The held request for the confirmation card; an empty record (id "") while none is held.
    Q_PROPERTY(vantorel::PendingPreflightRecord pendingPreflight READ pendingPreflightRecord NOTIFY
                   pendingPreflightChanged)

public:
    SessionState(std::string sessionId, QObject* parent);
    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    const std::string& id() const { return m_sessionId; }
    MessageListModel& messages() { return *m_messages; }
    const MessageListModel& messages() const { return *m_messages; }
    MessageListModel* messagesModel() const { return m_messages; }
    bool isGenerating() const { return m_isGenerating; }
    void setGenerating(bool generating);
    bool hasPendingPreflight() const { return m_pending.has_value(); }
    const std::optional<PendingPreflightRequest>& pendingPreflight() const { return m_pending; }
    void setPendingPreflight(std::optional<PendingPreflightRequest> request);
    PendingPreflightRecord pendingPreflightRecord() const;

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

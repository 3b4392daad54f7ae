/*
 * Holds one session's live state and signals its changes to bound properties.
 */
#include "KestrovaApp/state/SessionState.h"

namespace vantorel {

// The message model is a child of this object, which deletes it.
SessionState::SessionState(std::string sessionId, QObject* parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_messages(new MessageListModel(this)) {}

void SessionState::setGenerating(bool generating) {
    if (m_isGenerating == generating) {
        return;
    }
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

// Emits on each call, even when an equal request replaces the held one.
void SessionState::setPendingPreflight(std::optional<PendingPreflightRequest> request) {
    m_pending = std::move(request);
    Q_EMIT pendingPreflightChanged();
}

PendingPreflightRecord SessionState::pendingPreflightRecord() const {
    return m_pending ? toRecord(*m_pending) : PendingPreflightRecord();
}

} // namespace vantorel

#include "KestrovaApp/state/SessionState.h"

#include "KestrovaApp/state/RecordMaps.h"

namespace vantorel {

SessionState::SessionState(std::string sessionId, QObject* parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_messages(new MessageListModel(this)) {}

void SessionState::setGenerating(bool generating) {
    if (m_isGenerating == generating) {
        return;
    }
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

void SessionState::setPendingPreflight(std::optional<PendingPreflightRequest> request) {
    m_pending = std::move(request);
    Q_EMIT pendingPreflightChanged();
}

QVariantMap SessionState::pendingPreflightRecord() const {
    if (!m_pending) {
        return {};
    }
    const auto& r = *m_pending;
    const auto& e = r.estimate;
    const QVariantMap estimate{
        {"inputTokens", e.inputTokens},
        {"chunkCount", e.chunkCount},
        {"documentCount", e.documentCount},
        {"complexity", qs(std::string(kestrova::rawValue(e.complexity)))},
        {"recommendedMaxTokens", e.recommendedMaxTokens},
        {"expectedOutputMin", e.expectedOutputMin},
        {"expectedOutputMax", e.expectedOutputMax},
        {"estimatedSecondsMin", e.estimatedSecondsMin},
        {"estimatedSecondsMax", e.estimatedSecondsMax},
        {"isCloudRequest", e.isCloudRequest}};
    return {{"id", qs(r.id)},
            {"sessionId", qs(r.sessionId)},
            {"userQuery", qs(r.userQuery)},
            {"modelIdentifier", qs(r.modelIdentifier)},
            {"mode", qs(std::string(kestrova::rawValue(r.mode)))},
            {"manualCapTokens", r.manualCapTokens},
            {"elasticCeilingTokens", r.elasticCeilingTokens},
            {"enableThinking", r.enableThinking},
            {"obfuscateCloudPII", r.obfuscateCloudPII},
            {"redactedPIIEntityCount", r.redactedPIIEntityCount},
            {"citedAnchors", toVariantList(r.citedAnchors)},
            {"estimate", estimate}};
}

} // namespace vantorel

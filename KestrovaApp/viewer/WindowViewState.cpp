#include "KestrovaApp/viewer/WindowViewState.h"

#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"

#include <algorithm>

namespace vantorel {

namespace {

// The first library document with this id that the Matter test accepts (no Matter: any).
const kestrova::Document* libraryDocument(const AppState& appState, const std::string& id,
                                          const std::optional<std::string>& matterId) {
    for (const kestrova::Document& document : appState.documentList()) {
        if (document.id == id && (!matterId || document.matterId == *matterId)) {
            return &document;
        }
    }
    return nullptr;
}

} // namespace

WindowViewState::WindowViewState(std::string activeSessionId,
                                 std::optional<kestrova::Document> activeViewerDocument,
                                 QObject* parent)
    : QObject(parent), m_activeSessionId(std::move(activeSessionId)),
      m_activeViewerDocument(std::move(activeViewerDocument)),
      m_citationTriggerId(QUuid::createUuid()) {}

void WindowViewState::setActiveSessionId(const std::string& sessionId) {
    if (m_activeSessionId == sessionId) {
        return;
    }
    m_activeSessionId = sessionId;
    emit activeSessionIdChanged();
}

void WindowViewState::setActiveViewerDocument(std::optional<kestrova::Document> document) {
    if (m_activeViewerDocument == document) {
        return;
    }
    m_activeViewerDocument = std::move(document);
    emit activeViewerDocumentChanged();
}

void WindowViewState::selectDocument(const kestrova::Document& document) {
    setActiveViewerDocument(document);
    setCitation(std::nullopt, std::nullopt);
}

void WindowViewState::clearCitation() {
    setCitation(std::nullopt, std::nullopt);
}

void WindowViewState::clickCitation(const kestrova::CitedAnchor& citation,
                                    const AppState& appState) {
    clickCitation(citation.anchor, citation.documentId, citation.snippet, appState);
}

void WindowViewState::clickCitation(const kestrova::SemanticAnchor& anchor,
                                    const std::optional<std::string>& documentId,
                                    const std::optional<std::string>& snippet,
                                    const AppState& appState) {
    const std::optional<kestrova::ChatSession> session = appState.session(m_activeSessionId);
    const std::optional<std::string> sessionMatter =
        session ? std::optional<std::string>(session->matterId) : std::nullopt;

    const kestrova::Document* found = nullptr;
    std::optional<std::string> foundSnippet = snippet;
    if (documentId) {
        found = libraryDocument(appState, *documentId, sessionMatter);
    }
    if (!found) {
        const std::vector<kestrova::ChatMessage> messages = appState.messages(m_activeSessionId);
        for (auto message = messages.rbegin(); message != messages.rend() && !found; ++message) {
            const auto& citations = message->citations;
            const auto citation =
                std::find_if(citations.begin(), citations.end(),
                             [&](const kestrova::CitedAnchor& c) { return c.anchor == anchor; });
            if (citation == citations.end()) {
                continue;
            }
            found = libraryDocument(appState, citation->documentId, sessionMatter);
            if (found && !snippet) {
                foundSnippet = citation->snippet;
            }
        }
    }

    if (found) {
        setActiveViewerDocument(*found);
    } else if (!m_activeViewerDocument) {
        const kestrova::Document* fallback = nullptr;
        if (session) {
            for (const std::string& id : session->documentIds) {
                if ((fallback = libraryDocument(appState, id, sessionMatter))) {
                    break;
                }
            }
        }
        if (!fallback) {
            for (const kestrova::Document& document : appState.documentList()) {
                if (!sessionMatter || document.matterId == *sessionMatter) {
                    fallback = &document;
                    break;
                }
            }
        }
        if (fallback) {
            setActiveViewerDocument(*fallback);
        }
    }

    setCitation(anchor, foundSnippet);
    m_citationTriggerId = QUuid::createUuid();
    emit citationTriggerIdChanged();
}

void WindowViewState::setCitation(std::optional<kestrova::SemanticAnchor> target,
                                  std::optional<std::string> snippet) {
    if (m_activeCitationTarget == target && m_activeCitationSnippet == snippet) {
        return;
    }
    m_activeCitationTarget = std::move(target);
    m_activeCitationSnippet = std::move(snippet);
    emit activeCitationChanged();
}

DocumentRecord WindowViewState::activeViewerDocumentRecord() const {
    return m_activeViewerDocument ? toRecord(*m_activeViewerDocument) : DocumentRecord{};
}

CitationTargetRecord WindowViewState::activeCitationTargetRecord() const {
    return m_activeCitationTarget ? toRecord(*m_activeCitationTarget) : CitationTargetRecord{};
}

QVariant WindowViewState::activeCitationSnippetValue() const {
    return m_activeCitationSnippet ? QVariant(QString::fromStdString(*m_activeCitationSnippet))
                                   : QVariant();
}

void WindowViewState::setIsShowingPromptSettings(bool value) {
    if (m_isShowingPromptSettings == value) {
        return;
    }
    m_isShowingPromptSettings = value;
    emit isShowingPromptSettingsChanged();
}

} // namespace vantorel

// What one chat window shows: its chat session, the document in its document pane, and the
// cited passage that pane is to jump to and highlight. Each window's controller owns one, so
// two windows can show different sessions and citations over the one AppState.
//
// citationTriggerId changes only when the object is made and on a citation click, so a viewer
// that compares it with the last one it handled jumps again on a second click of the same
// citation. Target and snippet are set together and cleared together.
// Thread rules: main thread only; it reads AppState and never changes it.
#pragma once

#include "KestrovaApp/state/RecordValues.h"

#include "KestrovaEngine/model/CitedAnchor.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/SemanticAnchor.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace vantorel {

class AppState;

class WindowViewState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each window's controller owns one")
    Q_PROPERTY(QString activeSessionId READ activeSessionIdText NOTIFY activeSessionIdChanged)
    // An empty record (id "") while no document is shown.
    Q_PROPERTY(vantorel::DocumentRecord activeViewerDocument READ activeViewerDocumentRecord NOTIFY
                   activeViewerDocumentChanged)
    Q_PROPERTY(vantorel::CitationTargetRecord activeCitationTarget READ activeCitationTargetRecord NOTIFY
                   activeCitationChanged)
    Q_PROPERTY(QVariant activeCitationSnippet READ activeCitationSnippetValue NOTIFY
                   activeCitationChanged)
    Q_PROPERTY(QString citationTriggerId READ citationTriggerIdText NOTIFY citationTriggerIdChanged)
    // The window presents the "Inference & Prompt Settings" sheet while this is true.
    Q_PROPERTY(bool isShowingPromptSettings READ isShowingPromptSettings WRITE
                   setIsShowingPromptSettings NOTIFY isShowingPromptSettingsChanged)
    // The View menu's sidebar command; the window starts with its sidebar shown.
    Q_PROPERTY(bool isSidebarVisible MEMBER m_isSidebarVisible NOTIFY isSidebarVisibleChanged)

public:
    WindowViewState(std::string activeSessionId, std::optional<kestrova::Document> activeViewerDocument,
                    QObject* parent = nullptr);

    const std::string& activeSessionId() const { return m_activeSessionId; }
    const std::optional<kestrova::Document>& activeViewerDocument() const {
        return m_activeViewerDocument;
    }
    const std::optional<kestrova::SemanticAnchor>& activeCitationTarget() const {
        return m_activeCitationTarget;
    }
    const std::optional<std::string>& activeCitationSnippet() const {
        return m_activeCitationSnippet;
    }
    const QUuid& citationTriggerId() const { return m_citationTriggerId; }

    // Only the window frame changes the session.
    void setActiveSessionId(const std::string& sessionId);
    // Puts a document into the pane (or empties it) without touching the citation.
    void setActiveViewerDocument(std::optional<kestrova::Document> document);

    // Shows the document in the pane with no highlight.
    void selectDocument(const kestrova::Document& document);
    // Opens a citation in this window: finds its document (by id within the session's Matter,
    // else through the session's earlier answers citing the same anchor), then sets target,
    // snippet and a new trigger id.
    void clickCitation(const kestrova::SemanticAnchor& anchor,
                       const std::optional<std::string>& documentId,
                       const std::optional<std::string>& snippet, const AppState& appState);
    void clickCitation(const kestrova::CitedAnchor& citation, const AppState& appState);
    Q_INVOKABLE void clearCitation();

    // QML forms of the records ("" / empty map for none).
    QString activeSessionIdText() const { return QString::fromStdString(m_activeSessionId); }
    DocumentRecord activeViewerDocumentRecord() const;
    CitationTargetRecord activeCitationTargetRecord() const;
    QVariant activeCitationSnippetValue() const;
    QString citationTriggerIdText() const { return m_citationTriggerId.toString(QUuid::WithoutBraces); }

    bool isShowingPromptSettings() const { return m_isShowingPromptSettings; }
    void setIsShowingPromptSettings(bool value);

signals:
    void activeSessionIdChanged();
    void activeViewerDocumentChanged();
    void activeCitationChanged();
    void citationTriggerIdChanged();
    void isShowingPromptSettingsChanged();
    void isSidebarVisibleChanged();

private:
    void setCitation(std::optional<kestrova::SemanticAnchor> target,
                     std::optional<std::string> snippet);

    std::string m_activeSessionId;
    std::optional<kestrova::Document> m_activeViewerDocument;
    std::optional<kestrova::SemanticAnchor> m_activeCitationTarget;
    std::optional<std::string> m_activeCitationSnippet;
    QUuid m_citationTriggerId;
    bool m_isShowingPromptSettings = false;
    bool m_isSidebarVisible = true;
};

} // namespace vantorel

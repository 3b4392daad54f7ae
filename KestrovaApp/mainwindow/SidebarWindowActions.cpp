// The window's sidebar operations (MainWindowController): the Matter menu, the chat rows and
// their export, the library rows.
#include "KestrovaApp/mainwindow/ChatExport.h"
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/mainwindow/SaveLocation.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/retrieval/ChatExporter.h"

#include <QPointer>

#include <algorithm>

namespace vantorel {

QString MainWindowController::activeMatterName() const {
    const std::string matterId = activeMatterId();
    for (const kestrova::Matter& matter : m_appState.matterList()) {
        if (matter.id == matterId) {
            return qs(matter.name);
        }
    }
    return qs(m_appState.activeMatter().name);
}

bool MainWindowController::canDeleteActiveMatter() const {
    return activeMatterId() != kestrova::Matter::defaultId;
}

void MainWindowController::switchToMatter(const QString& matterId) {
    switchToSession(m_appState.selectMatter(ss(matterId)));
}

void MainWindowController::deleteActiveMatter() {
    if (!canDeleteActiveMatter()) {
        return;
    }
    m_appState.deleteMatter(qs(activeMatterId()));
    switchToSession(m_appState.selectMatter(std::string(kestrova::Matter::defaultId)));
}

void MainWindowController::showNewMatterAlert() {
    m_matterAlerts.setMatterNameDraft({});
    m_matterAlerts.setIsShowingNewMatterAlert(true);
}

void MainWindowController::showRenameMatterAlert() {
    m_matterAlerts.setMatterNameDraft(activeMatterName());
    m_matterAlerts.setIsShowingRenameMatterAlert(true);
}

void MainWindowController::startNewChat() {
    switchToSession(m_appState.createSession("New Chat", {}, activeMatterId(), true));
    // A new chat is begun to ask something: the question field takes the keys.
    emit focusInputRequested();
}

void MainWindowController::openSessionInNewWindow(const QString& sessionId) {
    if (m_appState.session(ss(sessionId))) {
        emit openWindowRequested(sessionId);
    }
}

bool MainWindowController::canExportSession(const QString& sessionId) const {
    return !m_appState.messages(ss(sessionId)).empty();
}

QUrl MainWindowController::exportSuggestedFile(const QString& sessionId) const {
    const auto session = m_appState.session(ss(sessionId));
    return SaveLocation::inStartFolder(
        ChatExport::fileName(session ? qs(session->title) : QString()));
}

void MainWindowController::exportSession(const QString& sessionId, const QUrl& destination) {
    const auto session = m_appState.session(ss(sessionId));
    if (!session) {
        return;
    }
    if (!destination.isLocalFile()) {
        m_appState.setErrorMessage(QStringLiteral("Failed to export chat: ") +
                                   QStringLiteral("The chosen location is not a local file."));
        emit exportFinished(false);
        return;
    }
    std::string markdown = kestrova::ChatExporter::markdownExport(
        *session, m_appState.messages(session->id), m_appState.documentList());
    const QPointer<MainWindowController> self(this);
    ChatExport::writeInBackground(m_appState, destination.toLocalFile(), std::move(markdown),
                                  [self](bool succeeded) {
                                      if (self) {
                                          emit self->exportFinished(succeeded);
                                      }
                                  });
}

void MainWindowController::deleteChatSession(const QString& sessionId) {
    const auto session = m_appState.session(ss(sessionId));
    const bool wasShown = ss(sessionId) == activeSessionId();
    if (wasShown) {
        setInputText({});
    }
    m_draftInputBySession.erase(ss(sessionId));
    m_appState.deleteSession(sessionId);
    if (!wasShown) {
        return;
    }
    const std::string matterId = session ? session->matterId : activeMatterId();
    auto remaining = m_appState.sessions(matterId);
    if (remaining.empty()) {
        remaining = m_appState.sessionList();
    }
    if (!remaining.empty()) {
        switchToSession(remaining.front());
    }
}

void MainWindowController::selectLibraryDocument(const QString& documentId) {
    for (const kestrova::Document& document : m_appState.documentList()) {
        if (qs(document.id) == documentId) {
            m_viewState.selectDocument(document);
            return;
        }
    }
}

bool MainWindowController::isDocumentInChat(const QString& documentId) const {
    const auto session = activeSession();
    if (!session) {
        return false;
    }
    const auto& ids = session->documentIds;
    return std::find(ids.begin(), ids.end(), ss(documentId)) != ids.end();
}

void MainWindowController::toggleDocumentInChat(const QString& documentId) {
    m_appState.toggleDocument(documentId, activeSessionIdText());
}

void MainWindowController::deleteLibraryDocument(const QString& documentId) {
    // The pane lets the document go, highlight and all, before the library does.
    if (const auto& shown = m_viewState.activeViewerDocument(); shown && qs(shown->id) == documentId) {
        m_viewState.setActiveViewerDocument(std::nullopt);
        m_viewState.clearCitation();
    }
    m_appState.deleteDocument(documentId);
}

} // namespace vantorel

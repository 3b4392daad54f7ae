// The logic of one chat window: which session and document it shows, the unsent text of each
// session it left, the input bar, drops and the open panel, the held-request card's actions and
// the copy buttons. The window's QML lays out and binds; every action it offers calls in here.
//
// The window's session is derived on every change of the library: the session its view state
// names when that exists, else the first of the active Matter, else the first of all.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/mainwindow/DocumentChoice.h"
#include "KestrovaApp/mainwindow/MatterAlerts.h"
#include "KestrovaApp/state/RecordModes.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/viewer/WindowViewState.h"

#include "KestrovaEngine/model/ChatSession.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <string>

namespace vantorel {

class AppState;

class MainWindowController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell makes one for each window")
    Q_PROPERTY(vantorel::WindowViewState* viewState READ viewState CONSTANT)
    Q_PROPERTY(vantorel::MatterAlerts* matterAlerts READ matterAlerts CONSTANT)
    Q_PROPERTY(QString activeSessionId READ activeSessionIdText NOTIFY activeSessionChanged)
    Q_PROPERTY(vantorel::ChatSessionRecord activeSession READ activeSessionRecord NOTIFY
                   activeSessionChanged)
    // The documents the window's chat reads; announced only when they change, not with every
    // change of the chat's title or dates.
    Q_PROPERTY(QStringList activeDocumentIds READ activeDocumentIds NOTIFY activeDocumentIdsChanged)
    Q_PROPERTY(QString activeMatterId READ activeMatterIdText NOTIFY activeSessionChanged)
    Q_PROPERTY(vantorel::SessionState* sessionState READ sessionState NOTIFY activeSessionChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY generatingChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString inputPlaceholder READ inputPlaceholder NOTIFY inputPlaceholderChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(QString copiedMessageId READ copiedMessageId NOTIFY copiedMessageIdChanged)
    Q_PROPERTY(QStringList importNameFilters READ importNameFilters CONSTANT)
    // The sidebar
    Q_PROPERTY(QString activeMatterName READ activeMatterName NOTIFY activeMatterNameChanged)
    Q_PROPERTY(bool canDeleteActiveMatter READ canDeleteActiveMatter NOTIFY activeSessionChanged)
    Q_PROPERTY(vantorel::DocumentChoice* documentChoice READ documentChoice CONSTANT)

public:
    // `initialSessionId` is the session the window was opened for ("" for none); it is taken
    // as given and checked when the window appears.
    MainWindowController(AppState& appState, const QString& initialSessionId,
                         QObject* parent = nullptr);

    WindowViewState* viewState() { return &m_viewState; }
    MatterAlerts* matterAlerts() { return &m_matterAlerts; }
    std::optional<kestrova::ChatSession> activeSession() const;
    std::string activeSessionId() const;
    std::string activeMatterId() const;
    QString activeSessionIdText() const { return QString::fromStdString(activeSessionId()); }
    ChatSessionRecord activeSessionRecord() const;
    QStringList activeDocumentIds() const { return m_shownDocumentIds; }
    QString activeMatterIdText() const { return QString::fromStdString(activeMatterId()); }
    SessionState* sessionState() const;
    bool isGenerating() const;
    QString inputText() const { return m_inputText; }
    void setInputText(const QString& text);
    QString inputPlaceholder() const;
    bool canSubmit() const;
    QString copiedMessageId() const { return m_copiedMessageId; }
    QStringList importNameFilters() const;
    const std::map<std::string, QString>& draftInputBySession() const {
        return m_draftInputBySession;
    }

    // Runs when the window appears: settles on an existing session, creating "New Chat" when
    // there is none at all.
    Q_INVOKABLE void resolveInitialWindowSession();
    // Makes the session the window's (and the selected one), switching the active Matter to
    // its Matter when needed and choosing the pane's document.
    Q_INVOKABLE void switchToSession(const QString& sessionId);
    void switchToSession(const kestrova::ChatSession& session);

    // The input bar.
    Q_INVOKABLE void submitMessage();
    Q_INVOKABLE void stopGeneration();
    // The header's new-window button: a new chat in the window's Matter, in a new window.
    Q_INVOKABLE void openNewWindow();

    // A drop on the window: true when it carried at least one local file, which is then
    // imported into the window's session.
    Q_INVOKABLE bool handleDrop(const QList<QUrl>& urls, const QString& text);
    // Hands files to the import run and shows the last imported document in the pane.
    void importURLs(const QStringList& paths, const std::optional<std::string>& attachToSessionId);
    // The open panel: opening it remembers the session its files go to.
    Q_INVOKABLE void prepareFileImporter();
    Q_INVOKABLE void fileImporterAccepted(const QList<QUrl>& urls);
    Q_INVOKABLE void fileImporterFailed(const QString& description);
    Q_INVOKABLE void fileImporterCancelled();

    // The held-request card of the window's session.
    Q_INVOKABLE void changePendingMode(vantorel::Modes::BudgetMode mode);
    Q_INVOKABLE void changePendingManualCap(int tokens);
    Q_INVOKABLE void togglePendingThinking(bool enabled);
    Q_INVOKABLE void cancelPending();
    Q_INVOKABLE void runPending(bool withoutThinking);

    // A message row's copy button and citation chips.
    Q_INVOKABLE void copyMessage(const QString& messageId);
    Q_INVOKABLE void clickCitation(const QString& messageId, int citationIndex);

    // --- The sidebar: Matter menu, chats, library ---
    QString activeMatterName() const;
    // False for the built-in Matter, which cannot be deleted.
    bool canDeleteActiveMatter() const;
    // A Matter picked in the menu: made active, and its first (or a new) chat becomes the window's.
    Q_INVOKABLE void switchToMatter(const QString& matterId);
    // The window's Matter goes with its chats and documents; the window lands in the built-in one.
    Q_INVOKABLE void deleteActiveMatter();
    Q_INVOKABLE void showNewMatterAlert();
    Q_INVOKABLE void showRenameMatterAlert();
    // "New Chat": a fresh chat in the window's Matter, shown here with its question field focused.
    Q_INVOKABLE void startNewChat();
    Q_INVOKABLE void openSessionInNewWindow(const QString& sessionId);
    // Whether the chat has anything to export (at least one message).
    Q_INVOKABLE bool canExportSession(const QString& sessionId) const;
    // The file the save panel suggests: the chat's export name in the documents folder (the
    // home folder when there is none).
    Q_INVOKABLE QUrl exportSuggestedFile(const QString& sessionId) const;
    // Writes the chat as Markdown to the chosen local file, off the main thread; the outcome
    // goes to the banners and then exportFinished().
    Q_INVOKABLE void exportSession(const QString& sessionId, const QUrl& destination);
    // Deletes the chat; when it was this window's, the window moves to the first chat left in
    // that chat's Matter, else to the first chat of all.
    Q_INVOKABLE void deleteChatSession(const QString& sessionId);
    // A library row: show it in the pane, attach or detach it for the window's chat, delete it.
    Q_INVOKABLE void selectLibraryDocument(const QString& documentId);
    Q_INVOKABLE bool isDocumentInChat(const QString& documentId) const;
    Q_INVOKABLE void toggleDocumentInChat(const QString& documentId);
    Q_INVOKABLE void deleteLibraryDocument(const QString& documentId);
    // Menu commands and the chat pane's choice of documents.
    // "New Chat Window": a new chat in the active Matter, in a new window; no window's session
    // and not the selected session change.
    Q_INVOKABLE void newChatWindow();
    DocumentChoice* documentChoice() { return &m_documentChoice; }

signals:
    void activeSessionChanged();
    void activeDocumentIdsChanged();
    void generatingChanged();
    void inputTextChanged();
    void inputPlaceholderChanged();
    void canSubmitChanged();
    void copiedMessageIdChanged();
    // The view moves keyboard focus to the input field.
    void focusInputRequested();
    // The shell opens a window for the session.
    void openWindowRequested(const QString& sessionId);
    void activeMatterNameChanged();
    // An export begun by exportSession has ended (its banner is set).
    void exportFinished(bool succeeded);

private:
    // Recomputes the derived session after any change of the library and announces what moved;
    // a change of session swaps the unsent text.
    void refresh();
    void chooseDocumentForSession(const kestrova::ChatSession& session, bool keepSameMatter);
    void setCopiedMessageId(const QString& id);

    AppState& m_appState;
    const std::optional<std::string> m_initialSessionId;
    WindowViewState m_viewState;
    MatterAlerts m_matterAlerts;
    DocumentChoice m_documentChoice;
    QString m_inputText;
    std::map<std::string, QString> m_draftInputBySession;
    std::optional<std::string> m_pendingAttachSessionId;
    QString m_copiedMessageId;
    QTimer m_copiedReset;
    // What was last announced, so a change of the library emits only what moved.
    std::string m_shownSessionId;
    ChatSessionRecord m_shownSession;
    QStringList m_shownDocumentIds;
    bool m_shownGenerating = false;
    bool m_shownCanSubmit = false;
    QString m_shownPlaceholder;
};

} // namespace vantorel

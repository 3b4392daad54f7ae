/*
 * Keeps one chat window in step with the shared AppState and carries out its input, import, card
 * and copy actions. The getters ask activeSession afresh for the window's chat, so they follow any
 * change in AppState or the view state. Signals from both lead into refresh, which compares fresh
 * values with the m_shown fields and emits for what differs. User actions run the other way: they
 * change AppState or the view state, and the signals that follow update the window.
 */
#include "KestrovaApp/mainwindow/MainWindowController.h"

#include "KestrovaApp/mainwindow/DropFilter.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/RecordValues.h"

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <memory>

namespace vantorel {

namespace {

constexpr int kCopiedMarkMilliseconds = 1500;

// A copy comes back, and the Matter must match as well as the id: a document that lies in another
// Matter counts as not found.
std::optional<kestrova::Document> documentIn(const AppState& appState, const std::string& id,
                                             const std::string& matterId) {
    for (const kestrova::Document& document : appState.documentList()) {
        if (document.id == id && document.matterId == matterId) {
            return document;
        }
    }
    return std::nullopt;
}

std::optional<kestrova::Document> firstDocumentIn(const AppState& appState,
                                                  const std::string& matterId) {
    const auto documents = appState.documents(matterId);
    return documents.empty() ? std::nullopt : std::optional(documents.front());
}

// Takes the first of all sessions only when the app's active Matter has none, so the result may
// belong to another Matter.
std::optional<kestrova::ChatSession> firstSession(const AppState& appState) {
    const auto inMatter = appState.sessions(ss(appState.activeMatterId()));
    if (!inMatter.empty()) {
        return inMatter.front();
    }
    const auto& all = appState.sessionList();
    return all.empty() ? std::nullopt : std::optional(all.front());
}

// The session and document a new window starts with; the session id as given, unchecked.
std::pair<std::string, std::optional<kestrova::Document>>
initialSessionAndDocument(const AppState& appState,
                          const std::optional<std::string>& initialSessionId) {
    std::string sessionId;
    if (initialSessionId) {
        sessionId = *initialSessionId;
    } else if (const auto first = firstSession(appState)) {
        sessionId = first->id;
    }
    // An id that names no session is still returned as it is; only the Matter falls back, to the
    // active one, so that a document can be picked.
    const auto session = appState.session(sessionId);
    const std::string matterId = session ? session->matterId : ss(appState.activeMatterId());
    if (session && !session->documentIds.empty()) {
        return {sessionId, documentIn(appState, session->documentIds.front(), matterId)};
    }
    return {sessionId, firstDocumentIn(appState, matterId)};
}

std::optional<std::string> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(ss(text));
}

} // namespace

MainWindowController::MainWindowController(AppState& appState, const QString& initialSessionId,
                                           QObject* parent)
    : QObject(parent), m_appState(appState), m_initialSessionId(nonEmpty(initialSessionId)),
      m_viewState({}, std::nullopt, this),
      m_matterAlerts(
          appState, [this](const kestrova::ChatSession& session) { switchToSession(session); },
          [this] { return activeMatterId(); }, this),
      m_documentChoice(
          appState, m_viewState, [this] { return activeSessionId(); },
          [this] { return activeMatterId(); }, this) {
    // The view state is filled before the signals are connected, so these two calls cannot run
    // refresh while the m_shown fields are still unset.
    auto [sessionId, document] = initialSessionAndDocument(appState, m_initialSessionId);
    m_viewState.setActiveSessionId(sessionId);
    m_viewState.setActiveViewerDocument(std::move(document));

    m_copiedReset.setSingleShot(true);
    m_copiedReset.setInterval(kCopiedMarkMilliseconds);
    connect(&m_copiedReset, &QTimer::timeout, this, [this] { setCopiedMessageId({}); });

    const auto refreshSlot = [this] { refresh(); };
    connect(&m_viewState, &WindowViewState::activeSessionIdChanged, this, refreshSlot);
    connect(this, &MainWindowController::activeSessionChanged, &m_documentChoice,
            &DocumentChoice::refresh);
    connect(&appState, &AppState::activeMatterIdChanged, this, refreshSlot);
    connect(&appState, &AppState::generatingSessionIdsChanged, this, refreshSlot);
    connect(&appState, &AppState::sessionStateChanged, this, refreshSlot);
    // Row changes can move the derived session, the attached ids or the title in the placeholder,
    // so five signals of both models lead to refresh.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(appState.chatSessionsModel()),
                                      static_cast<QAbstractItemModel*>(appState.documentsModel())}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, refreshSlot);
        connect(model, &QAbstractItemModel::rowsRemoved, this, refreshSlot);
        connect(model, &QAbstractItemModel::rowsMoved, this, refreshSlot);
        connect(model, &QAbstractItemModel::dataChanged, this, refreshSlot);
        connect(model, &QAbstractItemModel::modelReset, this, refreshSlot);
    }

    // The Matter menu's label follows the window's Matter and its renames.
    connect(this, &MainWindowController::activeSessionChanged, this,
            &MainWindowController::activeMatterNameChanged);
    connect(appState.mattersModel(), &QAbstractItemModel::dataChanged, this,
            &MainWindowController::activeMatterNameChanged);

    // These fields start from the same getters refresh compares with, so the first refresh emits
    // only for real changes. The document ids come from m_shownSession, which must be set before
    // them.
    m_shownSessionId = activeSessionId();
    m_documentChoice.refresh();
    m_shownSession = activeSessionRecord();
    m_shownDocumentIds = m_shownSession.documentIds;
    m_shownGenerating = isGenerating();
    m_shownCanSubmit = canSubmit();
    m_shownPlaceholder = inputPlaceholder();
}

// The fallback does not write the found id into the view state, so the two can differ: if the view
// state names a deleted chat "a" and the first chat left is "b", this returns "b" while the view
// state still says "a".
std::optional<kestrova::ChatSession> MainWindowController::activeSession() const {
    if (auto session = m_appState.session(m_viewState.activeSessionId())) {
        return session;
    }
    return firstSession(m_appState);
}

// With no session at all this gives back the view state's own id, which may be empty or name
// nothing.
std::string MainWindowController::activeSessionId() const {
    const auto session = activeSession();
    return session ? session->id : m_viewState.activeSessionId();
}

std::string MainWindowController::activeMatterId() const {
    const auto session = activeSession();
    return session ? session->matterId : ss(m_appState.activeMatterId());
}

ChatSessionRecord MainWindowController::activeSessionRecord() const {
    const auto session = activeSession();
    return session ? toRecord(*session) : ChatSessionRecord{};
}

SessionState* MainWindowController::sessionState() const {
    return m_appState.sessionStateFor(activeSessionId());
}

bool MainWindowController::isGenerating() const {
    return m_appState.isGenerating(activeSessionId());
}

// The early return stops a binding that writes the same text back from looping. refresh follows
// because canSubmit depends on the text: in an idle chat " " leaves it false and " a" turns it
// true.
void MainWindowController::setInputText(const QString& text) {
    if (m_inputText == text) {
        return;
    }
    m_inputText = text;
    emit inputTextChanged();
    refresh();
}

QString MainWindowController::inputPlaceholder() const {
    const auto documents = m_appState.documentsFor(activeSessionId());
    if (documents.empty()) {
        return QStringLiteral("Chat directly or attach documents above...");
    }
    if (documents.size() == 1) {
        return QStringLiteral("Ask about ") + qs(documents.front().title) + QStringLiteral("...");
    }
    return QStringLiteral("Ask a question across %1 selected files...").arg(documents.size());
}

bool MainWindowController::canSubmit() const {
    return !m_inputText.trimmed().isEmpty() && !isGenerating();
}

QStringList MainWindowController::importNameFilters() const {
    // The file dialog matches names case-sensitively, so each extension is offered in both.
    QStringList patterns;
    for (const std::string& extension : kestrova::DocumentImportSupport::supportedExtensions()) {
        patterns << QStringLiteral("*.") + qs(extension)
                 << QStringLiteral("*.") + qs(extension).toUpper();
    }
    return {QStringLiteral("Documents (%1)").arg(patterns.join(QLatin1Char(' '))),
            QStringLiteral("All files (*)")};
}

// Tries in turn the session the window was opened for, the one the view state names, the first
// that exists, and last a new one.
void MainWindowController::resolveInitialWindowSession() {
    if (m_initialSessionId) {
        if (const auto session = m_appState.session(*m_initialSessionId)) {
            m_viewState.setActiveSessionId(session->id);
            const auto& shown = m_viewState.activeViewerDocument();
            // A shown document of the right Matter is kept; otherwise the first attached one is
            // used, then the Matter's first.
            if (shown && shown->matterId == session->matterId) {
                return;
            }
            std::optional<kestrova::Document> document;
            if (!session->documentIds.empty()) {
                document = documentIn(m_appState, session->documentIds.front(), session->matterId);
            }
            m_viewState.setActiveViewerDocument(document ? document
                                                         : firstDocumentIn(m_appState, session->matterId));
            return;
        }
    }
    if (!m_viewState.activeSessionId().empty() && m_appState.session(m_viewState.activeSessionId())) {
        return;
    }
    auto session = firstSession(m_appState);
    if (!session) {
        session = m_appState.createSession("New Chat", {}, ss(m_appState.activeMatterId()), true);
    }
    m_viewState.setActiveSessionId(session->id);
}

void MainWindowController::switchToSession(const QString& sessionId) {
    if (const auto session = m_appState.session(ss(sessionId))) {
        switchToSession(*session);
    }
}

// The Matter is selected first, so the app's active Matter already fits when the new id reaches
// refresh through the view state's signal. The old citation is dropped before the pane's document
// is chosen.
void MainWindowController::switchToSession(const kestrova::ChatSession& session) {
    if (ss(m_appState.activeMatterId()) != session.matterId) {
        m_appState.selectMatter(session.matterId);
    }
    m_viewState.setActiveSessionId(session.id);
    m_appState.selectSession(qs(session.id));
    m_viewState.clearCitation();
    chooseDocumentForSession(session, true);
}

// Only the first attached document is considered. If it cannot be found, keepSameMatter leaves a
// shown document of the same Matter in place; otherwise the pane gets the Matter's first document,
// or nothing if there is none.
void MainWindowController::chooseDocumentForSession(const kestrova::ChatSession& session,
                                                    bool keepSameMatter) {
    if (!session.documentIds.empty()) {
        if (auto document = documentIn(m_appState, session.documentIds.front(), session.matterId)) {
            m_viewState.setActiveViewerDocument(std::move(document));
            return;
        }
    }
    const auto& shown = m_viewState.activeViewerDocument();
    if (keepSameMatter && shown && shown->matterId == session.matterId) {
        return;
    }
    m_viewState.setActiveViewerDocument(firstDocumentIn(m_appState, session.matterId));
}

void MainWindowController::submitMessage() {
    const QString trimmed = m_inputText.trimmed();
    if (trimmed.isEmpty() || isGenerating()) {
        return;
    }
    // The id is taken before the field is emptied, because that runs refresh. The stored draft
    // goes too, so a question put back by cancelPending does not return once it was sent.
    const std::string sessionId = activeSessionId();
    setInputText({});
    m_draftInputBySession.erase(sessionId);
    m_appState.enqueueMessageRun(trimmed, qs(sessionId), false);
}

void MainWindowController::stopGeneration() {
    m_appState.stopGeneration(activeSessionIdText());
}

void MainWindowController::openNewWindow() {
    const kestrova::ChatSession session =
        m_appState.createSession("New Chat", {}, activeMatterId(), false);
    emit openWindowRequested(qs(session.id));
}

// True means only that local paths were found, not that an import started: importURLs may still
// get 0 back.
bool MainWindowController::handleDrop(const QList<QUrl>& urls, const QString& text) {
    const QStringList paths = DropFilter::localPaths(urls, text);
    if (paths.isEmpty()) {
        return false;
    }
    importURLs(paths, activeSessionId());
    return true;
}

void MainWindowController::importURLs(const QStringList& paths,
                                      const std::optional<std::string>& attachToSessionId) {
    // Other imports (another window's, files opened with the application) may end first: only
    // this call's own end puts its document into this window.
    const int importId =
        m_appState.importDocuments(paths, attachToSessionId ? qs(*attachToSessionId) : QString());
    // With 0 there is no run to wait for, so no listener is left behind.
    if (importId == 0) {
        return;
    }
    // The slot disconnects itself, but its handle exists only once connect returns; the shared
    // pointer lets the lambda see the value assigned afterwards. Destroying the controller also
    // ends the connection.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_appState, &AppState::importFinished, this,
                          [this, connection, importId](const QString& lastDocumentId, int endedId) {
                              // If this call got 7 and run 6 ends first, the slot returns still
                              // connected and waits for 7.
                              if (endedId != importId) {
                                  return;
                              }
                              disconnect(*connection);
                              // If the id is not in the current list, the pane stays as it is.
                              for (const auto& document : m_appState.documentList()) {
                                  if (qs(document.id) == lastDocumentId) {
                                      m_viewState.selectDocument(document);
                                      break;
                                  }
                              }
                          });
}

// Fixes the target before the panel opens, so the files go to this chat even if the window changes
// session meanwhile.
void MainWindowController::prepareFileImporter() {
    m_pendingAttachSessionId = activeSessionId();
}

// The remembered id is taken and cleared in one step, so it serves one acceptance only. URLs that
// give no local path are dropped.
void MainWindowController::fileImporterAccepted(const QList<QUrl>& urls) {
    const auto pending = std::exchange(m_pendingAttachSessionId, std::nullopt);
    QStringList paths;
    for (const QUrl& url : urls) {
        if (const QString path = DropFilter::localPath(url); !path.isEmpty()) {
            paths.append(path);
        }
    }
    importURLs(paths, pending);
}

// Clearing the id, here and on cancel, keeps a later acceptance from attaching files to the chat
// of an abandoned panel.
void MainWindowController::fileImporterFailed(const QString& description) {
    m_pendingAttachSessionId.reset();
    m_appState.setErrorMessage(description);
}

void MainWindowController::fileImporterCancelled() {
    m_pendingAttachSessionId.reset();
}

// This and the next two methods each fill one of the three settings and pass empty values for the
// others.
void MainWindowController::changePendingMode(Modes::BudgetMode mode) {
    m_appState.updatePendingPreflight(
        activeSessionIdText(), qs(std::string(kestrova::rawValue(Modes::fromQml(mode)))), {}, {});
}

void MainWindowController::changePendingManualCap(int tokens) {
    m_appState.updatePendingPreflight(activeSessionIdText(), {}, tokens, {});
}

void MainWindowController::togglePendingThinking(bool enabled) {
    m_appState.updatePendingPreflight(activeSessionIdText(), {}, {}, enabled);
}

// Puts the held question back into the input field, unless there is none or the user has typed
// more than spaces since. The id is read before the cancel, so the draft is stored under the chat
// the question came from.
void MainWindowController::cancelPending() {
    const std::string sessionId = activeSessionId();
    const QVariant question = m_appState.cancelPendingPreflight(qs(sessionId));
    if (question.isNull() || !m_inputText.trimmed().isEmpty()) {
        return;
    }
    setInputText(question.toString());
    m_draftInputBySession[sessionId] = m_inputText;
    emit focusInputRequested();
}

// Passes either a valid false, which asks for a run without thinking, or an invalid QVariant,
// which carries no choice. It never passes true.
void MainWindowController::runPending(bool withoutThinking) {
    m_appState.confirmPendingPreflight(activeSessionIdText(),
                                       withoutThinking ? QVariant(false) : QVariant());
}

void MainWindowController::copyMessage(const QString& messageId) {
    for (const kestrova::ChatMessage& message : m_appState.messages(activeSessionId())) {
        if (qs(message.id) == messageId) {
            QGuiApplication::clipboard()->setText(qs(message.content));
            setCopiedMessageId(messageId);
            // Starting a running timer restarts it: a second copy 1000 ms after the first keeps
            // its mark until 2500 ms, not 1500.
            m_copiedReset.start();
            return;
        }
    }
}

void MainWindowController::clickCitation(const QString& messageId, int citationIndex) {
    for (const kestrova::ChatMessage& message : m_appState.messages(activeSessionId())) {
        // The index is checked before the cast, as -1 would become a huge unsigned value. With
        // three citations 0 to 2 work, while -1 and 3 do nothing.
        if (qs(message.id) == messageId && citationIndex >= 0 &&
            citationIndex < static_cast<int>(message.citations.size())) {
            m_viewState.clickCitation(message.citations[static_cast<std::size_t>(citationIndex)],
                                      m_appState);
            return;
        }
    }
}

void MainWindowController::newChatWindow() {
    const kestrova::ChatSession session = m_appState.createSession("New Chat", {}, std::nullopt, false);
    emit openWindowRequested(qs(session.id));
}

void MainWindowController::setCopiedMessageId(const QString& id) {
    if (m_copiedMessageId != id) {
        m_copiedMessageId = id;
        emit copiedMessageIdChanged();
    }
}

// The order matters: the session and its text are settled first, because canSubmit and the
// placeholder below are worked out from them.
void MainWindowController::refresh() {
    // A document deleted from the library leaves every pane that showed it.
    if (const auto& shown = m_viewState.activeViewerDocument()) {
        const auto& library = m_appState.documentList();
        if (std::none_of(library.begin(), library.end(),
                         [&](const kestrova::Document& d) { return d.id == shown->id; })) {
            m_viewState.setActiveViewerDocument(std::nullopt);
            m_viewState.clearCitation();
        }
    }

    const std::string sessionId = activeSessionId();
    if (sessionId != m_shownSessionId) {
        // The new id is stored before any signal goes out, so a refresh started from a slot does
        // not see the switch again and save the new text under the old chat.
        const std::string previous = std::exchange(m_shownSessionId, sessionId);
        if (!previous.empty()) {
            // Leaving chat A with "hi" keeps "hi" under A; entering B without a draft shows an
            // empty field; going back to A shows "hi" again. Empty text removes the entry, so an
            // old draft cannot return.
            if (m_inputText.isEmpty()) {
                m_draftInputBySession.erase(previous);
            } else {
                m_draftInputBySession[previous] = m_inputText;
            }
        }
        const auto draft = m_draftInputBySession.find(sessionId);
        // Set directly rather than through setInputText, which would call refresh again in the
        // middle of the switch.
        m_inputText = draft == m_draftInputBySession.end() ? QString() : draft->second;
        emit inputTextChanged();
        m_shownSession = activeSessionRecord();
        emit activeSessionChanged();
    } else if (const ChatSessionRecord record = activeSessionRecord(); record != m_shownSession) {
        m_shownSession = record;
        emit activeSessionChanged();
    }
    if (QStringList ids = m_shownSession.documentIds; ids != m_shownDocumentIds) {
        m_shownDocumentIds = std::move(ids);
        emit activeDocumentIdsChanged();
    }
    if (const bool generating = isGenerating(); generating != m_shownGenerating) {
        m_shownGenerating = generating;
        emit generatingChanged();
    }
    if (const bool submit = canSubmit(); submit != m_shownCanSubmit) {
        m_shownCanSubmit = submit;
        emit canSubmitChanged();
    }
    if (const QString placeholder = inputPlaceholder(); placeholder != m_shownPlaceholder) {
        m_shownPlaceholder = placeholder;
        emit inputPlaceholderChanged();
    }
}

} // namespace vantorel

// What the sidebar's controls do to a window and the library: the Matter menu, "New Chat" and
// "New Window", deleting chats, and the library rows (show, attach, delete), with a second
// window over the same state where it matters.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::test::InferenceScript;

namespace {

const QString pdfFile = "pdf-pypdf-samples/006-pdflatex-outline/pdflatex-outline.pdf";

QString corpusPath(const std::string& relative) {
    return QString::fromStdString(corpusFile(relative).string());
}

} // namespace

class SidebarActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    std::unique_ptr<MainWindowController> windowOn(const std::string& sessionId) {
        auto controller = std::make_unique<MainWindowController>(m_app->state(), qs(sessionId));
        controller->resolveInitialWindowSession();
        return controller;
    }

private slots:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    void builtInMatterCannotBeDeleted() {
        AppState& state = m_app->build();
        auto window = windowOn({});
        QCOMPARE(window->activeMatterId(), std::string(kestrova::Matter::defaultId));
        QVERIFY(!window->canDeleteActiveMatter());
        const std::size_t matters = state.matterList().size();
        window->deleteActiveMatter();
        QCOMPARE(state.matterList().size(), matters);

        const kestrova::Matter other = state.createMatter(std::string("Harbor Lease"), false);
        window->switchToMatter(qs(other.id));
        QVERIFY(window->canDeleteActiveMatter());
    }

    void matterMenuMovesTheWindowAndFollowsRenames() {
        AppState& state = m_app->build();
        const kestrova::Matter other = state.createMatter(std::string("Harbor Lease"), false);
        state.createSession("Older", {}, other.id, false);
        const kestrova::ChatSession newest = state.createSession("Newest", {}, other.id, false);
        auto window = windowOn({});

        window->switchToMatter(qs(other.id));
        QCOMPARE(window->activeSessionId(), newest.id);
        QCOMPARE(state.selectedSession()->id, newest.id);
        QCOMPARE(window->activeMatterName(), QString("Harbor Lease"));

        QSignalSpy renamed(window.get(), &MainWindowController::activeMatterNameChanged);
        window->showRenameMatterAlert();
        QCOMPARE(window->matterAlerts()->matterNameDraft(), QString("Harbor Lease"));
        QVERIFY(window->matterAlerts()->isShowingRenameMatterAlert());
        state.renameMatter(qs(other.id), "Harbor Lease (settled)");
        QVERIFY(renamed.count() >= 1);
        QCOMPARE(window->activeMatterName(), QString("Harbor Lease (settled)"));

        window->showNewMatterAlert();
        QCOMPARE(window->matterAlerts()->matterNameDraft(), QString());
        QVERIFY(window->matterAlerts()->isShowingNewMatterAlert());
    }

    // The Matter goes from both windows, with its documents and the requests that would still
    // send their text: the held one and the retryable cut answer.
    void deletedMatterLeavesEveryWindowWithItsRequests() {
        AppState& state = m_app->build();
        const kestrova::Matter closed = state.createMatter(std::string("Closed case"), false);
        const kestrova::ChatSession chat = state.createSession("Filing", {}, closed.id, true);
        auto first = windowOn(chat.id);
        auto second = windowOn(chat.id);
        const QString documentId = importAndWait(state, {corpusPath(corpus::jointFiling)}, qs(chat.id));
        QVERIFY(!documentId.isEmpty());
        second->selectLibraryDocument(documentId);
        QCOMPARE(qs(second->viewState()->activeViewerDocument()->id), documentId);

        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        m_app->service().enqueue(
            InferenceScript().content("Cut short [1]").finish(kestrova::StreamFinishReason::length));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.enqueueMessageRun("Who files jointly?", qs(chat.id), false);
        QVERIFY(waitForArgument(ended, qs(chat.id)));
        QCOMPARE(state.retryOffers().messageIds().size(), 1);
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::always);
        QSignalSpy held(state.sessionState(qs(chat.id)), &SessionState::pendingPreflightChanged);
        state.enqueueMessageRun("And who signs?", qs(chat.id), false);
        QVERIFY(state.pendingPreflight(chat.id) || held.wait(30000));

        first->deleteActiveMatter();

        for (MainWindowController* window : {first.get(), second.get()}) {
            QCOMPARE(window->activeMatterId(), std::string(kestrova::Matter::defaultId));
            QVERIFY(state.session(window->activeSessionId()));
            const auto& shown = window->viewState()->activeViewerDocument();
            QVERIFY(!shown || shown->matterId == kestrova::Matter::defaultId);
        }
        QCOMPARE(ss(state.activeMatterId()), std::string(kestrova::Matter::defaultId));
        QVERIFY(!state.session(chat.id));
        QVERIFY(!state.pendingPreflight(chat.id));
        QVERIFY(state.retryOffers().messageIds().isEmpty());
        QVERIFY(state.documentList().empty());
    }

    void newChatShowsHereAndNewWindowLeavesThisWindowAlone() {
        AppState& state = m_app->build();
        auto window = windowOn({});
        const std::string before = window->activeSessionId();
        const std::string matter = window->activeMatterId();

        QSignalSpy opened(window.get(), &MainWindowController::openWindowRequested);
        window->openNewWindow();
        QCOMPARE(opened.count(), 1);
        const auto forNewWindow = state.session(ss(opened.front().at(0).toString()));
        QVERIFY(forNewWindow);
        QCOMPARE(forNewWindow->title, std::string("New Chat"));
        QCOMPARE(forNewWindow->matterId, matter);
        QCOMPARE(window->activeSessionId(), before);
        QCOMPARE(state.selectedSession()->id, before);

        window->startNewChat();
        QVERIFY(window->activeSessionId() != before);
        QVERIFY(window->activeSessionId() != forNewWindow->id);
        QCOMPARE(state.selectedSession()->id, window->activeSessionId());
        QCOMPARE(state.session(window->activeSessionId())->title, std::string("New Chat"));

        window->openSessionInNewWindow(qs(before));
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.back().at(0).toString(), qs(before));
        window->openSessionInNewWindow("no-such-session");
        QCOMPARE(opened.count(), 2);
    }

    void deletingChats_data() {
        QTest::addColumn<bool>("deleteShownChat");
        QTest::newRow("another window's chat") << false;
        QTest::newRow("this window's chat") << true;
    }
    void deletingChats() {
        QFETCH(bool, deleteShownChat);
        AppState& state = m_app->build();
        const kestrova::Matter matter = state.createMatter(std::string("Harbor Lease"), false);
        const kestrova::ChatSession kept = state.createSession("Kept", {}, matter.id, false);
        const kestrova::ChatSession doomed = state.createSession("Doomed", {}, matter.id, false);
        auto window = windowOn(deleteShownChat ? doomed.id : kept.id);
        auto other = windowOn(deleteShownChat ? kept.id : doomed.id);
        window->setInputText("unsent question");

        window->deleteChatSession(qs(doomed.id));

        QVERIFY(!state.session(doomed.id));
        QCOMPARE(window->activeSessionId(), kept.id);
        QVERIFY(state.session(other->activeSessionId()));
        QCOMPARE(window->inputText().isEmpty(), deleteShownChat);
        QVERIFY(!window->draftInputBySession().count(doomed.id));
    }

    void deletingTheLastChatOfAMatterLandsOnAChatThatExists() {
        AppState& state = m_app->build();
        const kestrova::Matter matter = state.createMatter(std::string("Harbor Lease"), false);
        const kestrova::ChatSession only = state.createSession("Only", {}, matter.id, false);
        auto window = windowOn(only.id);
        window->deleteChatSession(qs(only.id));
        QVERIFY(window->activeSessionId() != only.id);
        QVERIFY(state.session(window->activeSessionId()));
    }

    void libraryRowsShowAttachAndDelete() {
        AppState& state = m_app->build();
        auto window = windowOn({});
        auto second = windowOn({});
        const QString chat = qs(window->activeSessionId());
        const QString text = importAndWait(state, {corpusPath(corpus::jointFiling)}, {});
        const QString pdf = importAndWait(state, {corpusPath(pdfFile.toStdString())}, {});
        QVERIFY(!text.isEmpty() && !pdf.isEmpty());
        // An import from the sidebar attaches to the window's chat.
        QVERIFY(window->isDocumentInChat(text) && window->isDocumentInChat(pdf));

        window->toggleDocumentInChat(text);
        QVERIFY(!window->isDocumentInChat(text));
        QVERIFY(state.session(ss(chat))->documentIds == std::vector<std::string>{ss(pdf)});
        window->toggleDocumentInChat(text);
        QVERIFY(window->isDocumentInChat(text));

        window->selectLibraryDocument(pdf);
        second->selectLibraryDocument(pdf);
        QCOMPARE(qs(window->viewState()->activeViewerDocument()->id), pdf);
        QVERIFY(!window->viewState()->activeCitationTarget());

        window->deleteLibraryDocument(text);
        QCOMPARE(qs(window->viewState()->activeViewerDocument()->id), pdf);

        window->deleteLibraryDocument(pdf);
        QVERIFY(!window->viewState()->activeViewerDocument());
        QVERIFY(!second->viewState()->activeViewerDocument());
        QVERIFY(state.documentList().empty());
    }
};

VANTOREL_APP_TEST(SidebarActionsTest)
#include "SidebarActionsTest.moc"

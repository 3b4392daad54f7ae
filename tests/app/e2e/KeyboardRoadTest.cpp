// The main road through the real window by keyboard alone: a new chat, a library file attached
// from the list, a question typed and sent, the answer's citation opened in the pane and
// cleared, a library row's and a chat row's menu opened by key (the chat deleted through it),
// and the prompt settings opened and closed.
// Every step is a key event on the window; nothing is clicked or focused by hand.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/viewer/DocumentPaneController.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QQuickWindow>

#include <QTest>
#include <algorithm>
#include <functional>

using namespace vantorel;
using test::QmlHarness;
using test::saveScreenshot;

namespace {

const char* const kContract = VANTOREL_CORPUS_DIR
    "/contracts-cuad-sample/ATENTOSA_07_06_2020-EX-99.1-JOINT FILING AGREEMENT.PDF";
const char* const kMemo = VANTOREL_FIXTURES_DIR "/packages/memo.docx";

// How long a step waits for what a worker reads, opens or answers under the sanitizer build.
constexpr int kWorkerMs = 60000;

void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// The item with `objectName` that holds the window's focus (the focused item or, unless
// `exactly`, one of its parents), or null.
QQuickItem* focusedWithin(QQuickWindow* window, const char* objectName, bool exactly = false) {
    for (QQuickItem* item = window->activeFocusItem();
         item && (!exactly || item == window->activeFocusItem()); item = item->parentItem()) {
        if (item->objectName() == QLatin1String(objectName)) {
            return item;
        }
    }
    return nullptr;
}

// Presses Tab until the focus is on or inside the item named `objectName`; the
// whole window's Tab chain is walked at most twice, so a control Tab never reaches fails.
// `exactly` asks for the item itself (a list, not the other list in its header).
QQuickItem* tabTo(QQuickWindow* window, const char* objectName, bool exactly = false) {
    for (int press = 0; press < 120; ++press) {
        if (QQuickItem* reached = focusedWithin(window, objectName, exactly)) {
            return reached;
        }
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return focusedWithin(window, objectName, exactly);
}

// Presses `key` at most `times` times until `reached` holds; whether it came to hold.
bool pressUntil(QQuickWindow* window, Qt::Key key, int times,
                const std::function<bool()>& reached) {
    for (int press = 0; press < times && !reached(); ++press) {
        QTest::keyClick(window, key);
    }
    return reached();
}

// Arrows down, then up, until `reached` holds (the starting row is the list's own choice).
bool arrowTo(QQuickWindow* window, int rows, const std::function<bool()>& reached) {
    return pressUntil(window, Qt::Key_Down, rows, reached) ||
           pressUntil(window, Qt::Key_Up, rows, reached);
}

QString titleOf(QQuickItem* row) {
    return row ? row->property("title").toString() : QString();
}

} // namespace

class KeyboardRoadTest : public QObject {
    Q_OBJECT

private slots:
    void everyActionOfTheMainRoadByKeyboardAlone() {
        kestrova::test::FakeOllamaServer ollama;
        ollama.setChatAnswer({"The parties file the Schedule 13D ", "jointly [1]", "."});

        test::AppStateFixture fixture;
        fixture.environment().endpoints.ollamaRoot = ollama.baseURL();
        fixture.environment().inferenceService.reset();
        fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        fixture.userDefaults()->setBool("KestrovaAI.enableThinking", false);
        AppState& state = fixture.build();
        // Two files in the library, attached to no chat yet.
        QVERIFY(!test::importAndWait(state, {kContract, kMemo}).isEmpty());
        QCOMPARE(state.documentList().size(), 2u);

        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        QTRY_VERIFY(window->isActive());
        MainWindowController* controller = harness.scene().controller(0);
        const std::string firstSession = controller->activeSessionId();
        const std::size_t sessionsAtStart = state.sessionList().size();

        // New Chat: Tab to the button, Space; the question field takes the focus.
        QVERIFY(tabTo(window, "newChatButton"));
        saveScreenshot(window, "keys-new-chat-button");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(controller->activeSessionId() != firstSession);
        const std::string session = controller->activeSessionId();
        QCOMPARE(state.sessionList().size(), sessionsAtStart + 1);
        QTRY_VERIFY(focusedWithin(window, "inputField"));

        // The contract from the library list: Tab into the list, arrows to its row, Space.
        QQuickItem* library = tabTo(window, "sidebarList", true);
        QVERIFY(library);
        const QString contractTitle = "ATENTOSA_07_06_2020-EX-99.1-JOINT FILING AGREEMENT";
        QVERIFY(arrowTo(window, 2, [&] {
            return titleOf(library->property("currentItem").value<QQuickItem*>())
                .startsWith(contractTitle, Qt::CaseInsensitive);
        }));
        saveScreenshot(window, "keys-library-row");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(state.session(session)->documentIds.size(), 1u);
        const std::string contractId = state.session(session)->documentIds.front();
        const kestrova::Document contract = *std::find_if(
            state.documentList().begin(), state.documentList().end(),
            [&](const kestrova::Document& document) { return document.id == contractId; });
        QVERIFY(QString::fromStdString(contract.filePath).endsWith("JOINT FILING AGREEMENT.PDF"));
        // The Menu key opens the row's menu; Escape closes it and the list keeps the keys.
        QTest::keyClick(window, Qt::Key_Menu);
        QTRY_VERIFY(QmlHarness::shownItem(window, "deleteDocumentItem"));
        saveScreenshot(window, "keys-library-menu");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!QmlHarness::shownItem(window, "deleteDocumentItem"));
        QTRY_VERIFY(focusedWithin(window, "sidebarList", true));
        QCOMPARE(state.documentList().size(), 2u);

        // The question, typed in the field Tab reaches and sent with Return.
        QVERIFY(tabTo(window, "inputField"));
        typeText(window, "Who files the Schedule 13D?");
        QCOMPARE(controller->inputText(), QString("Who files the Schedule 13D?"));
        saveScreenshot(window, "keys-question");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            !state.isGenerating(session) && state.messages(session).size() == 2, kWorkerMs);
        const kestrova::ChatMessage answer = state.messages(session).back();
        QVERIFY(!answer.citations.empty());
        QTRY_VERIFY(!QmlHarness::items(window->contentItem(), "citationChip").isEmpty());

        // The citation chip, reached by Tab and opened with Space: the pane shows its passage.
        QQuickItem* chip = tabTo(window, "citationChip");
        QVERIFY(chip);
        QVERIFY(chip->property("visualFocus").toBool());
        saveScreenshot(window, "keys-citation-chip");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(controller->viewState()->activeCitationTarget(),
                     answer.citations.front().anchor);
        QTRY_VERIFY(QmlHarness::shownItem(window, "headerCitationPill"));
        QTRY_COMPARE(QmlHarness::item(window, "viewerDocumentTitle")->property("text").toString(),
                     QString::fromStdString(contract.title));
        // Return on the chip opens it as well.
        QVERIFY(tabTo(window, "citationChip"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(controller->viewState()->activeCitationTarget(), answer.citations.front().anchor);

        // The pane's clear button by keyboard takes the citation away.
        QQuickItem* clear = tabTo(window, "clearCitationButton");
        QVERIFY(clear);
        QVERIFY(clear->property("visualFocus").toBool());
        saveScreenshot(window, "keys-clear-citation");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!QmlHarness::shownItem(window, "headerCitationPill"));

        // The first chat deleted through its row's menu: Tab to the chat list, arrows to the
        // row, Shift+F10 for the menu, arrows to "Delete Chat", Return.
        QQuickItem* chats = tabTo(window, "chatList");
        QVERIFY(chats);
        const auto chatRowFor = [&](const std::string& id) {
            const int at = chats->property("currentIndex").toInt();
            const auto rows = QmlHarness::items(chats, "chatRow");
            return at >= 0 && at < rows.size() &&
                   rows[at]->property("sessionId").toString().toStdString() == id;
        };
        QVERIFY(arrowTo(window, 2, [&] { return chatRowFor(firstSession); }));
        // The keyboard's place is marked once: on the chat row, not on a library row too.
        for (QQuickItem* row : QmlHarness::items(window->contentItem(), "documentRow")) {
            QVERIFY(!row->property("isCurrent").toBool());
        }
        saveScreenshot(window, "keys-chat-row");
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(QmlHarness::shownItem(window, "deleteChatItem"));
        QQuickItem* deleteItem = QmlHarness::shownItem(window, "deleteChatItem");
        QVERIFY(pressUntil(window, Qt::Key_Down, 6,
                           [&] { return deleteItem->property("highlighted").toBool(); }));
        saveScreenshot(window, "keys-chat-menu");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!state.session(firstSession));
        QCOMPARE(controller->activeSessionId(), session);
        // The keys stay in the chat list, on a row still there.
        QTRY_VERIFY(focusedWithin(window, "chatList", true));
        const auto rows = QmlHarness::items(chats, "chatRow");
        QVERIFY(std::any_of(rows.begin(), rows.end(),
                            [](QQuickItem* row) { return row->property("isCurrent").toBool(); }));
        saveScreenshot(window, "keys-chat-deleted");

        // The prompt settings: Tab to their button, Space opens the sheet, Escape closes it.
        QQuickItem* settings = tabTo(window, "promptSettingsButton");
        QVERIFY(settings);
        QVERIFY(settings->property("visualFocus").toBool());
        saveScreenshot(window, "keys-prompt-settings-button");
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(QmlHarness::shownItem(window, "promptSettingsContent"));
        saveScreenshot(window, "keys-prompt-settings");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!QmlHarness::shownItem(window, "promptSettingsContent"));
        // The keys are back where they were, for the next Tab.
        QCOMPARE(window->activeFocusItem(), settings);
    }
};

VANTOREL_APP_TEST(KeyboardRoadTest)
#include "KeyboardRoadTest.moc"

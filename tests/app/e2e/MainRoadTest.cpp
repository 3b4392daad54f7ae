// The main road through the real windows: a contract dropped on the window is imported into its
// chat, a question is held at the preflight card and confirmed, the answer streams in from a
// local model server, and it is stored with its citation chip.
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SessionState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using test::QmlHarness;
using test::saveScreenshot;

namespace {

const char* kContract = VANTOREL_CORPUS_DIR
    "/contracts-cuad-sample/ATENTOSA_07_06_2020-EX-99.1-JOINT FILING AGREEMENT.PDF";

// Types into the window's focused item, one key event a character (QTest::keyClicks takes a
// widget only).
void typeText(QQuickWindow* window, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

bool clickButton(QQuickItem* button) {
    return button && QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

class MainRoadTest : public QObject {
    Q_OBJECT

private slots:
    void dropAskConfirmAndFindTheAnswerWithItsChip() {
        kestrova::test::FakeOllamaServer ollama;
        ollama.setChatAnswer({"The parties agree to file ", "the Schedule 13D jointly [1]", "."});

        test::AppStateFixture fixture;
        fixture.environment().endpoints.ollamaRoot = ollama.baseURL();
        fixture.environment().inferenceService.reset();
        // Every request is held, so the card is seen and confirmed on the way.
        fixture.userDefaults()->setInteger("KestrovaAI.preflightThreshold", 0);
        fixture.userDefaults()->setBool("KestrovaAI.enableThinking", false);
        AppState& state = fixture.build();
        QmlHarness harness(state);
        QQuickWindow* window = harness.scene().openWindow({});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->minimumWidth() >= 1020 && window->minimumHeight() >= 660);
        MainWindowController* controller = harness.scene().controller(0);
        const std::string session = controller->activeSessionId();
        saveScreenshot(window, "empty-window");

        // The drop: what a file manager puts on a drag, entering the window and let go on it.
        QSignalSpy imports(&state, &AppState::importFinished);
        QMimeData dragged;
        dragged.setUrls({QUrl::fromLocalFile(kContract)});
        const QPoint centre(window->width() / 2, window->height() / 2);
        QDragEnterEvent enter(centre, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(enter.isAccepted());
        QTRY_VERIFY(QmlHarness::item(window, "dropOverlay")->isVisible());
        saveScreenshot(window, "drop-overlay");
        QDropEvent drop(centre, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(imports.wait(120000));
        QCOMPARE(state.documentList().size(), 1u);
        const kestrova::Document document = state.documentList().front();
        QCOMPARE(state.session(session)->documentIds, std::vector<std::string>{document.id});
        QTRY_COMPARE(QmlHarness::item(window, "viewerDocumentTitle")->property("text").toString(),
                     QString::fromStdString(document.title));
        QTRY_COMPARE(QmlHarness::item(window, "inputPlaceholder")->property("text").toString(),
                     "Ask about " + QString::fromStdString(document.title) + "...");

        // The question, typed and sent with Return.
        QQuickItem* input = QmlHarness::item(window, "inputField");
        input->forceActiveFocus();
        typeText(window, "Who files the Schedule 13D?");
        QCOMPARE(controller->inputText(), QString("Who files the Schedule 13D?"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(controller->inputText(), QString());

        QTRY_VERIFY_WITH_TIMEOUT(QmlHarness::isShown(QmlHarness::item(window, "preflightCard")), 60000);
        saveScreenshot(window, "preflight-card");
        QVERIFY(clickButton(QmlHarness::item(window, "runButton")));

        QTRY_VERIFY_WITH_TIMEOUT(!state.isGenerating(session) && state.messages(session).size() == 2,
                                 60000);
        const kestrova::ChatMessage answer = state.messages(session).back();
        QCOMPARE(answer.content, std::string("The parties agree to file the Schedule 13D jointly [1]."));
        QVERIFY(!answer.citations.empty());
        QCOMPARE(answer.citations.front().documentId, document.id);

        QTRY_VERIFY(!QmlHarness::items(window->contentItem(), "citationChip").isEmpty());
        QQuickItem* chip = QmlHarness::items(window->contentItem(), "citationChip").front();
        QCOMPARE(QmlHarness::item(chip, "pillLabel")->property("text").toString(),
                 QString::fromStdString(answer.citations.front().anchor.badgeTitle()));
        QVERIFY(QmlHarness::item(window, "stopButton")->isVisible() == false);
        saveScreenshot(window, "answer");

        // The chip opens its passage in this window's pane; the copy button takes the answer.
        QVERIFY(clickButton(chip));
        QCOMPARE(controller->viewState()->activeCitationTarget(), answer.citations.front().anchor);
        QVERIFY(clickButton(QmlHarness::shownItem(window, "copyButton")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(answer.content));
        QCOMPARE(controller->copiedMessageId(), QString::fromStdString(answer.id));

        // Stored: a library opened again over the same files holds the answer and its citation.
        harness.scene().closeAll();
        AppState& reopened = fixture.build();
        const auto stored = reopened.messages(session);
        QCOMPARE(stored.size(), 2u);
        QCOMPARE(stored.back().citations, answer.citations);
    }
};

VANTOREL_APP_TEST(MainRoadTest)
#include "MainRoadTest.moc"

// Quitting while an answer streams and an import runs: every worker stops, the answer so far is
// kept, and nothing is touched after it is gone (the sanitizers watch the teardown).
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/shell/ChatWindowScene.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

class QuitWhileWorkingTest : public QObject {
    Q_OBJECT

private slots:
    void quitStopsTheStreamAndTheImportAndKeepsThePartialAnswer() {
        kestrova::test::FakeOllamaServer ollama;
        kestrova::test::FakeResponse endless = kestrova::test::FakeResponse::chunks(
            {"data: {\"choices\":[{\"delta\":{\"content\":\"The lessee must give notice\"}}]}\n\n"});
        endless.trickle = "data: {\"choices\":[{\"delta\":{\"content\":\" and\"}}]}\n\n";
        ollama.http().on("POST", "/v1/chat/completions", endless);

        auto fixture = std::make_unique<test::AppStateFixture>();
        fixture->environment().endpoints.ollamaRoot = ollama.baseURL();
        fixture->environment().inferenceService.reset();
        fixture->userDefaults()->setInteger("KestrovaAI.preflightThreshold", -1);
        AppState& state = fixture->build();
        auto harness = std::make_unique<test::QmlHarness>(state);
        QVERIFY(harness->scene().openWindow({}));
        MainWindowController* controller = harness->scene().controller(0);
        const std::string session = controller->activeSessionId();

        controller->setInputText("When must the lessee give notice?");
        controller->submitMessage();
        QTRY_VERIFY_WITH_TIMEOUT(state.messages(session).size() == 2 &&
                                     !state.messages(session).back().content.empty(),
                                 30000);
        QVERIFY(state.isGenerating(session));

        const QString corpus = QStringLiteral(VANTOREL_CORPUS_DIR "/contracts-cuad-sample");
        state.importDocuments({corpus}, qs(session));
        QTRY_VERIFY_WITH_TIMEOUT(state.isIngesting(), 10000);

        state.shutdown();
        const auto messages = state.messages(session);
        QVERIFY(!state.isGenerating(session));
        QVERIFY(QString::fromStdString(messages.back().content).startsWith("The lessee must give notice"));

        // The windows go before the state, which takes the database with it; the answer cut
        // short is in the store when the library is opened again.
        harness.reset();
        AppState& reopened = fixture->build();
        QVERIFY(QString::fromStdString(reopened.messages(session).back().content)
                    .startsWith("The lessee must give notice"));
        fixture.reset();
    }
};

VANTOREL_APP_TEST(QuitWhileWorkingTest)
#include "QuitWhileWorkingTest.moc"

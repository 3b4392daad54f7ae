// Quitting while an answer streams and an import runs: the answer is stored as a stop leaves
// it, the import stores whole documents or nothing, and the workers are done before the state
// and its store go away (the sanitizers watch the rest).
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QTest>

using namespace vantorel;
using namespace vantorel::test;

class ShutdownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quitDuringAStreamAndAnImport() {
        ScriptedAppState app;
        AppState& state = app.build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        const std::string sessionId = app.sessionId().toStdString();
        app.service().enqueue(kestrova::test::InferenceScript().content("Half an answer").hold().content(" and the rest"));
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        QVERIFY(app.service().waitUntilHeld(1, std::chrono::seconds(30)));
        state.importDocuments({QString::fromStdString(corpusFile(corpus::maintenanceAgreement).string()),
                               QString::fromStdString(corpusFile(corpus::jointFiling).string())},
                              {});
        QVERIFY(state.isIngesting());

        app.fixture().destroy();

        kestrova::SQLiteDatabase database(app.fixture().databasePath().string());
        kestrova::VectorStore store(database);
        const auto messages = store.fetchChatMessages(sessionId);
        QCOMPARE(messages.size(), std::size_t(2));
        const std::string answer = messages.back().content;
        QVERIFY2(answer == "[Stopped by user]" || answer == "Half an answer\n\n[Stopped by user]", answer.c_str());
        for (const auto& document : store.fetchAllDocuments()) {
            QVERIFY(store.chunkCount(document.id) > 0);
        }
    }
};

VANTOREL_APP_TEST(ShutdownTest)
#include "ShutdownTest.moc"

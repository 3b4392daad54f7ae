// Deleting from the library: what a deleted document takes with it (held and retryable requests
// carrying its passages, its place in sessions), and failed store and settings writes shown in
// the error banner instead of dropped.
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/StoreWriter.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::test::InferenceScript;

// Drives an AppState with a scripted inference service and a database on disk, then checks what a
// deletion or a failed write leaves in memory, in the store and in the error banner. Each test
// gets its own ScriptedAppState from init and must call build before anything else, as the helpers
// work on the application it makes. Store and settings writes may finish after the call that
// caused them, so tests wait for pending writes or a signal before they judge the outcome.
class LibraryDeleteTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    AppState& build() { return m_app->build(); }
    QString sessionId() { return m_app->sessionId(); }
    QString importJointFiling() {
        return importAndWait(m_app->state(), {QString::fromStdString(corpusFile(corpus::jointFiling).string())},
                             sessionId());
    }
    // A second connection to the application's database file adds a trigger that makes the
    // named statement fail with `message`: the store's own failure, as a full disk would give.
    void refuse(const std::string& when, const std::string& message) {
        // The trigger is stored in the database file, so it also acts on the application's own
        // connection. ABORT undoes the refused statement and hands `message` back as the error
        // text. The table in `when` must exist already, the fixed trigger name allows one refusal
        // per database, and `message` must hold no single quote, as it is pasted into an SQL
        // string.
        kestrova::SQLiteDatabase(m_app->fixture().databasePath().string())
            .execute("CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END;");
    }
    // Looks at the message first, because a failure reported before the spy existed would never
    // end the wait. A change of any kind ends it, so callers still check the text.
    bool waitForError(AppState& state) {
        QSignalSpy changed(&state, &AppState::errorMessageChanged);
        return !state.errorMessage().isEmpty() || changed.wait(30000);
    }

private Q_SLOTS:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    // Confirming a held request, or retrying a cut answer, would send the deleted document's
    // text: both go with the document. Requests without its passages stay.
    void deletedDocumentTakesTheRequestsCarryingItsPassages() {
        AppState& state = build();
        const QString documentId = importJointFiling();
        QVERIFY(!documentId.isEmpty());
        // The second session has no documents, so its request cannot carry the deleted passages
        // and shows that the deletion leaves others alone.
        const QString withDocument = sessionId();
        const QString without = QString::fromStdString(state.createSession(std::string("General"), {}, std::nullopt, false).id);

        // Nothing is held at this setting, so the request runs at once; the finish reason `length`
        // is what makes the answer count as cut and retryable.
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        m_app->service().enqueue(InferenceScript().content("Cut short [1]").finish(kestrova::StreamFinishReason::length));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.enqueueMessageRun("Who files jointly?", withDocument, false);
        QVERIFY(waitForArgument(ended, withDocument));
        const QString cutAnswer = QString::fromStdString(state.messages(withDocument.toStdString()).back().id);
        QVERIFY(state.retryOffers().isRetryable(cutAnswer));

        // From here requests are held instead of sent, so no further script is enqueued.
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::always);
        QSignalSpy held(state.sessionState(withDocument), &SessionState::pendingPreflightChanged);
        state.enqueueMessageRun("And who signs?", withDocument, false);
        // The request may be held before or after enqueueMessageRun returns, so the state is read
        // before waiting for the signal.
        QVERIFY(state.sessionState(withDocument)->hasPendingPreflight() || held.wait(30000));
        QVERIFY(state.pendingPreflight(withDocument.toStdString())->carriesDocument(documentId.toStdString()));
        state.enqueueMessageRun("A general question", without, false);
        QVERIFY(state.sessionState(without)->hasPendingPreflight());

        // Both spies must exist before the call: the counts are read right after it, with no event
        // loop in between, so the signals have to come from within deleteDocument.
        QSignalSpy deleted(&state, &AppState::documentDeleted);
        QSignalSpy retryable(&state.retryOffers(), &RetryOffers::changed);
        state.deleteDocument(documentId);
        QCOMPARE(retryable.count(), 1);
        QVERIFY(state.retryOffers().messageIds().isEmpty());
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.front().at(0).toString(), documentId);
        QVERIFY(!state.sessionState(withDocument)->hasPendingPreflight());
        QVERIFY(!state.retryOffers().isRetryable(cutAnswer));
        QVERIFY(state.sessionState(without)->hasPendingPreflight());
        QVERIFY(state.session(withDocument.toStdString())->documentIds.empty());
        QVERIFY(state.documentList().empty());
        // Memory was already checked above without waiting; the store's rows are settled only once
        // the pending writes are done.
        state.waitForPendingWrites();
        QVERIFY(state.vectorStore().fetchAllDocuments().empty());
        QCOMPARE(state.vectorStore().totalChunkCount(), std::int64_t(0));
    }

    void failedDeleteIsShownWithTheStoresMessage() {
        AppState& state = build();
        const QString documentId = importJointFiling();
        // A delete trigger fires per row, so the document has to be stored before its deletion can
        // be refused.
        refuse("BEFORE DELETE ON documents", "the disk is full");
        state.deleteDocument(documentId);
        QVERIFY(waitForError(state));
        QVERIFY2(state.errorMessage().startsWith("Failed to "), qPrintable(state.errorMessage()));
        QVERIFY2(state.errorMessage().contains(": the disk is full"), qPrintable(state.errorMessage()));
    }

    void failedAnswerSaveIsShownWithTheStoresMessage() {
        AppState& state = build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        // The WHEN clause lets the user's question be saved and refuses only the answer.
        refuse("BEFORE INSERT ON chat_messages WHEN NEW.role = 'assistant'", "the disk is full");
        m_app->service().enqueue(InferenceScript().content("An answer"));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.enqueueMessageRun("Question", {}, false);
        QVERIFY(waitForArgument(ended, sessionId()));
        // The run has to end although its answer was not stored, and the failure may be reported
        // before or after that end.
        QVERIFY(waitForError(state));
        QVERIFY2(state.errorMessage().startsWith("Failed to "), qPrintable(state.errorMessage()));
        QVERIFY2(state.errorMessage().contains(": the disk is full"), qPrintable(state.errorMessage()));
        // The refused write does not take the answer out of the running application.
        QCOMPARE(state.messages(sessionId().toStdString()).back().content, std::string("An answer"));
    }

    // The settings file cannot be written (a folder stands where it should be): the setters
    // keep working, and the failure is shown once, not once per write nor thrown.
    void failedSettingsWriteIsShownOnce() {
        AppState& state = build();
        // A settings write still under way could put the file back after its removal, so those are
        // finished first.
        state.waitForPendingWrites();
        std::filesystem::remove(m_app->fixture().settingsPath());
        std::filesystem::create_directories(m_app->fixture().settingsPath());
        QSignalSpy changed(&state, &AppState::errorMessageChanged);
        state.setEnableThinking(false);
        QVERIFY(changed.wait(30000));
        QVERIFY2(state.errorMessage().startsWith("Failed to save settings: "), qPrintable(state.errorMessage()));
        // Counting finds a banner that joined two failures, which startsWith would let through.
        QVERIFY2(state.errorMessage().count("Failed to save settings") == 1,
                 qPrintable(state.errorMessage()));
        QVERIFY(!state.enableThinking());

        // The folder still blocks the file, so this second write fails too; with the banner
        // cleared, a repeated report would be seen.
        state.setErrorMessage({});
        state.setManualMaxOutputTokens(4096);
        state.waitForPendingWrites();
        // A report may still be queued for this thread; without delivering it here, the empty
        // banner would prove nothing.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(state.errorMessage(), QString());
        QCOMPARE(state.manualMaxOutputTokens(), 4096);
    }

    // An import whose Matter is deleted before its document is stored stores nothing.
    void documentOfADeletedMatterIsNotStored() {
        AppState& state = build();
        const auto matter = state.createMatter(std::string("Closed case"), false);
        state.deleteMatter(QString::fromStdString(matter.id));
        kestrova::Document document("d-1", "late.txt", "/tmp/late.txt", "txt", std::nullopt, 4, "hash", 1,
                                    matter.id, kestrova::Date{1}, kestrova::Date{1});
        // Calling the writer directly fixes the order, Matter deleted first and document second,
        // which a real import could not guarantee. The call waits for the write, so false means
        // refused and the store can be read at once.
        QVERIFY(!state.storeWriter().saveDocumentWithChunksAndWait(document, {}));
        QVERIFY(state.vectorStore().fetchAllDocuments().empty());
    }
};

VANTOREL_APP_TEST(LibraryDeleteTest)
#include "LibraryDeleteTest.moc"

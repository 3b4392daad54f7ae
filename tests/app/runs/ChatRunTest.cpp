// A question through a real AppState: retrieval over an imported corpus file, the stream from a
// scripted service, the stored answer with its citations, stops, superseded runs and failures.
#include "KestrovaApp/runs/ChatRun.h"
#include "KestrovaApp/runs/FailureClassifier.h"
#include "KestrovaApp/state/SessionState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/app/support/StoredRows.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/inference/LocalInferenceError.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/retrieval/PIIRedactionSession.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::ChatMessage;
using kestrova::test::InferenceScript;
using kestrova::test::ScriptedInferenceService;

// Runs questions through a real AppState and checks each outcome twice: in the transcript the
// state shows and in what the library holds. A scripted inference service plays the model's
// stream, and its holds let a test look at, stop, supersede or re-point a run in mid-stream. The
// usual path is build(), an optional import, a queued script, then ask(), which runs the event
// loop until the run ends. Stored answers are read only after pending writes are flushed, or
// polled for where a test watches them grow. Two tests leave the scripted service out and use the
// Ollama engine's own client.
class ChatRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    // The preflight threshold is set to never so that a question goes straight to the model;
    // otherwise a run could wait for a confirmation that most tests never give. A test may build
    // twice: the second state opens the same library and so sees rows changed in between. Passing
    // false leaves the app with its own engine client instead of the scripted service.
    AppState& build(bool injectChatService = true) {
        AppState& state = m_app->build(injectChatService);
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        return state;
    }
    ScriptedInferenceService& service() { return m_app->service(); }
    std::string sessionId() { return m_app->sessionId().toStdString(); }
    // Returns a copy, so a piece that arrives later does not change what a test has already taken.
    // The transcript must not be empty, since back() on an empty vector is undefined; call it
    // after a question has been enqueued.
    ChatMessage lastMessage() { return m_app->state().messages(sessionId()).back(); }
    // The spy exists before the question is enqueued, so even a run that ends at once is seen. The
    // result tells whether chatRunEnded came for the current session; an end reported for another
    // session does not count.
    bool ask(const QString& question) {
        QSignalSpy ended(&m_app->state(), &AppState::chatRunEnded);
        m_app->state().enqueueMessageRun(question, {}, false);
        return waitForArgument(ended, QString::fromStdString(sessionId()));
    }
    // Pending writes are waited for first, because the answer is written apart from the transcript
    // on screen. Without that step the read could return an earlier checkpoint of the same answer.
    ChatMessage storedLastMessage() {
        m_app->state().waitForPendingWrites();
        return m_app->state().vectorStore().fetchChatMessages(sessionId()).back();
    }

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so every row starts with
    // its own application and library. cleanup() runs after a failed row too.
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    // The answer is stored while it streams: a crash of the application (which the library
    // file read now stands for) loses the last moments of it, not the whole answer.
    void aStreamingAnswerIsStoredAsItGrows() {
        AppState& state = build();
        const QString documentId = importAndWait(state, {QString::fromStdString(corpusFile(corpus::jointFiling).string())});
        QVERIFY(!documentId.isEmpty());
        // The hold splits the stream in two: everything before it reaches the application, then
        // the stream stands still until release(). The citation mark comes before the hold, so the
        // stored half must already carry its citation.
        service().enqueue(InferenceScript().thinking("Weighing it.").content("Half an answer [1]").hold().content(" and the rest"));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("What kind of agreement is this?", {}, false));
        // The passages are found on a worker and handed back to this thread: its events run.
        QTRY_COMPARE_WITH_TIMEOUT(service().heldCount(), 1, 30000);
        // The text, its reasoning and the document its citation opens.
        const std::string answer = "SELECT content || '|' || ifnull(thinking_content, '') || '|' || "
                                   "ifnull(json_extract(citations_json, '$[0].documentId'), '') "
                                   "FROM chat_messages WHERE role = 'assistant';";
        const auto library = m_app->fixture().databasePath();
        const std::string cited = documentId.toStdString();
        // The file is polled and pending writes are not flushed, since the point is that the
        // checkpoint reaches the disk by itself while the stream is held. The query joins three
        // columns with bars; ifnull is needed because in SQLite joining text with NULL gives NULL,
        // which would hide the whole row.
        QTRY_COMPARE_WITH_TIMEOUT(storedRows(library, answer), std::vector<std::string>{"Half an answer [1]|Weighing it.|" + cited}, 10000);

        service().release();
        QVERIFY(waitForArgument(ended, QString::fromStdString(sessionId())));
        state.waitForPendingWrites();
        // The same query must still give exactly one row, so the finished answer has replaced the
        // half one under the same message and was not added as a second.
        QCOMPARE(storedRows(library, answer), std::vector<std::string>{"Half an answer [1] and the rest|Weighing it.|" + cited});
    }

    // However many pieces an answer has, it is stored a few times a second at most while it
    // streams, then once at its end. A trigger of the test's own counts the writes.
    void aStreamingAnswerIsStoredAtABoundedRate() {
        // This first build is only there to create the library and its tables. The trigger needs
        // chat_messages to exist, and the library has to be closed by destroy() before it is
        // changed from outside; the later build opens the changed file.
        build();
        m_app->fixture().destroy();
        const auto library = m_app->fixture().databasePath();
        // Inserts and updates are both counted, so the test does not depend on which of them a
        // checkpoint uses. The WHEN clause leaves out the user's question, which is stored in the
        // same table.
        QVERIFY(changeClosedLibrary(library, R"(
            CREATE TABLE answer_writes (n INTEGER NOT NULL);
            INSERT INTO answer_writes VALUES (0);
            CREATE TRIGGER count_answer_inserts AFTER INSERT ON chat_messages WHEN NEW.role = 'assistant'
                BEGIN UPDATE answer_writes SET n = n + 1; END;
            CREATE TRIGGER count_answer_updates AFTER UPDATE ON chat_messages WHEN NEW.role = 'assistant'
                BEGIN UPDATE answer_writes SET n = n + 1; END;)"));
        AppState& state = build();
        // 150 pieces with a pause of 8 ms after each make at least 1.2 seconds of streaming, and a
        // write for each piece would count about 150.
        constexpr int pieces = 150;
        InferenceScript script;
        std::string expected;
        for (int i = 0; i < pieces; ++i) {
            script.content("piece " + std::to_string(i) + " ").pause(std::chrono::milliseconds(8));
            expected += "piece " + std::to_string(i) + " ";
        }
        service().enqueue(script);
        // Started before the question is asked, so the time includes the work ahead of the first
        // piece. That can only raise the bound below, never make it too tight.
        QElapsedTimer streaming;
        streaming.start();
        QVERIFY(ask("Question"));
        const qint64 elapsed = streaming.elapsed();
        QCOMPARE(storedLastMessage().content, expected);

        const int writes = std::stoi(storedRows(library, "SELECT n FROM answer_writes;").front());
        // One write for each full interval, plus two for the edges, such as the final write. Were
        // the interval 250 ms, a run of 1300 ms would allow 1300 / 250 + 2 = 7 writes, as the
        // division drops the remainder.
        const qint64 bound = elapsed / ChatRun::checkpointInterval.count() + 2;
        // The lower bound guards the other side: a single write would mean the answer was not
        // stored along the way at all.
        QVERIFY2(writes >= 2, qPrintable(QString("%1 writes in %2 ms").arg(writes).arg(elapsed)));
        QVERIFY2(writes <= bound, qPrintable(QString("%1 writes in %2 ms").arg(writes).arg(elapsed)));
    }

    void answerStreamsWithReasoningApartAndIsStoredWithItsCitation() {
        AppState& state = build();
        const QString documentId = importAndWait(state, {QString::fromStdString(corpusFile(corpus::jointFiling).string())});
        QVERIFY(!documentId.isEmpty());
        QVERIFY(state.session(sessionId())->documentIds == std::vector<std::string>{documentId.toStdString()});

        service().enqueue(InferenceScript()
                               .thinking("Looking at the agreement.")
                               .content("It is a joint filing ")
                               .content("agreement [1].")
                               .finish(kestrova::StreamFinishReason::stop));
        // The question has leading spaces and a line break on purpose. The model gets it without
        // the outer spaces but with its line break, while the chat's title has the break turned
        // into a space.
        QVERIFY(ask("  What kind of\nagreement is this?"));

        const auto shown = lastMessage();
        QCOMPARE(shown.role, ChatMessage::Role::assistant);
        QCOMPARE(shown.content, std::string("It is a joint filing agreement [1]."));
        QCOMPARE(shown.thinkingContent, std::optional<std::string>("Looking at the agreement."));
        QCOMPARE(shown.citations.size(), std::size_t(1));
        QCOMPARE(shown.citations.front().documentId, documentId.toStdString());
        // The whole message is compared and not only its text, so reasoning and citations must
        // also come back from the library as they were shown.
        QCOMPARE(storedLastMessage(), shown);
        QCOMPARE(state.session(sessionId())->title, std::string("What kind of agreement is this?"));
        QVERIFY(!state.isGenerating());

        const auto sent = service().requests().back();
        QVERIFY(sent.withThinking);
        QVERIFY(!sent.contextChunks.empty());
        QCOMPARE(sent.messages.back().content, std::string("What kind of\nagreement is this?"));
    }

    // Each script is a comma-separated list of steps that answerEndings() plays in order. The last
    // column tells whether the answer's id is offered for a retry afterwards, which the table
    // expects only where a larger limit could help.
    void answerEndings_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("answer cut at its limit") << "answer,length" << 8192 << "Some text" << true;
        QTest::newRow("answer finished") << "answer,stop" << 8192 << "Some text" << false;
        QTest::newRow("nothing at all") << "" << 8192 << "The model returned an empty response. Please try again or check Prompt & Engine settings." << false;
        // This row and the next play the same script and differ only in the cap. At 8192 the limit
        // can still be raised, so a retry is offered; at 32768 the text calls it the maximum and
        // no retry is offered.
        QTest::newRow("reasoning cut at 8192") << "thinking,length" << 8192 << "Hit the 8192-token limit while thinking. Use 'Increase Limit & Retry' below or disable Thinking." << true;
        QTest::newRow("reasoning cut at 32768") << "thinking,length" << 32768 << "Hit the 32768-token maximum limit while thinking. Try disabling Thinking or rephrasing your prompt." << false;
        QTest::newRow("reasoning only") << "thinking,stop" << 8192 << "The model finished its reasoning above without producing a separate summary. Try retrying or rephrasing." << false;
        // The stream fails after some text has arrived, and the expected answer is the error line
        // alone: the failure replaces the partial text.
        QTest::newRow("other failure") << "answer,fail" << 8192 << "Error: It broke." << false;
    }
    void answerEndings() {
        QFETCH(QString, script);
        QFETCH(int, cap);
        QFETCH(QString, expected);
        QFETCH(bool, retryable);
        AppState& state = build();
        // Manual mode makes the row's cap the one in force, and the expected texts quote that
        // number. Both settings must be made before the question is asked.
        state.setTokenBudgetMode(kestrova::TokenBudgetMode::manual);
        state.setManualMaxOutputTokens(cap);
        InferenceScript played;
        // Empty parts are skipped, so the row with an empty script queues a stream that ends
        // without a single piece. A new step word in the table needs a branch of its own here,
        // because a word without one adds nothing to the stream.
        for (const auto& step : script.split(',', Qt::SkipEmptyParts)) {
            if (step == "answer") {
                played.content("Some text");
            } else if (step == "thinking") {
                played.thinking("Considering the clauses.");
            } else if (step == "length") {
                played.finish(kestrova::StreamFinishReason::length);
            } else if (step == "stop") {
                played.finish(kestrova::StreamFinishReason::stop);
            } else if (step == "fail") {
                played.fail("Somewhere", 5, "It broke.");
            }
        }
        service().enqueue(played);
        QVERIFY(ask("Question"));
        const auto answer = lastMessage();
        QCOMPARE(QString::fromStdString(answer.content), expected);
        QCOMPARE(state.retryOffers().isRetryable(QString::fromStdString(answer.id)), retryable);
        // The banner stays empty in every row, even for the failure: these endings are told in the
        // answer itself. Connection and missing-model failures, tested further down, also set the
        // banner.
        QCOMPARE(state.errorMessage(), QString());
        QCOMPARE(QString::fromStdString(storedLastMessage().content), expected);
    }

    // The Ollama engine's own HTTP client against a fake Ollama server on the loopback
    // interface: the reasoning in the answer's think tags arrives apart from the answer.
    void answerFromAnOllamaPeerKeepsItsReasoningApart() {
        kestrova::test::FakeOllamaServer peer;
        // Both the reasoning and the answer are split over pieces, and the closing tag shares a
        // piece with reasoning text. Joined, they must give \"Reading the filing.\" and \"It is a
        // joint filing [1].\" with no tag left in either.
        peer.setChatAnswer({"<think>Reading the ", "filing.</think>", "It is a joint ", "filing [1]."});
        // The endpoint is put into the environment before build(), which makes the state from that
        // environment.
        m_app->fixture().environment().endpoints.ollamaRoot = peer.baseURL();
        AppState& state = build(false);
        QVERIFY(!importAndWait(state, {QString::fromStdString(corpusFile(corpus::jointFiling).string())}).isEmpty());
        QVERIFY(ask("What kind of agreement is this?"));
        const auto answer = lastMessage();
        QCOMPARE(answer.content, std::string("It is a joint filing [1]."));
        QCOMPARE(answer.thinkingContent, std::optional<std::string>("Reading the filing."));
        QCOMPARE(answer.citations.size(), std::size_t(1));
        QCOMPARE(storedLastMessage(), answer);
        QCOMPARE(state.errorMessage(), QString());
    }

    // A long history and a long document: prompt assembly keeps part of each, and exactly that
    // part is what the estimate counted and what the model receives.
    void whatIsSentIsWhatPromptAssemblyKept() {
        build();
        const auto sid = sessionId();
        const QString documentId = importAndWait(
            m_app->state(),
            {QString::fromStdString(corpusFile(corpus::maintenanceAgreement).string())});
        QVERIFY(!documentId.isEmpty());
        // Thirty turns of a little over 600 characters come to about 18,000 characters, enough
        // that the assembly has to drop some. The checks below insist that it kept at least one
        // turn but not all thirty.
        const std::string turn(600, 'w');
        for (int i = 0; i < 30; ++i) {
            // The turns go straight into the store, behind the back of the running state. Even
            // numbers are the user's and odd ones the assistant's, and the dates rise by one
            // second from turn to turn, which fixes their order.
            m_app->state().vectorStore().saveChatMessage(
                ChatMessage("m" + std::to_string(i), sid,
                            i % 2 ? ChatMessage::Role::assistant : ChatMessage::Role::user,
                            std::to_string(i) + " " + turn, std::nullopt, {},
                            kestrova::Date{1000.0 + i}));
        }
        // Built again so that the state loads the turns written above; the session id taken
        // earlier still names the same chat.
        AppState& state = build();
        // Now each question has to stop at the preflight, which exposes the assembled request
        // before it is sent.
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::always);
        state.enqueueMessageRun("What are the maintenance obligations?", QString::fromStdString(sid), false);
        QSignalSpy held(state.sessionState(QString::fromStdString(sid)), &SessionState::pendingPreflightChanged);
        // The request may be there already, in which case no signal would follow and a plain wait
        // would run out. The state is therefore asked first and the signal awaited only if there
        // is nothing yet.
        QVERIFY(state.pendingPreflight(sid) || held.wait(30000));
        // Copied before the confirmation, so the comparisons below do not depend on what the state
        // keeps of a request once it has been confirmed.
        const PendingPreflightRequest request = *state.pendingPreflight(sid);
        QVERIFY(!request.keptHistory.empty());
        QVERIFY(request.keptHistory.size() < 30);
        QVERIFY(!request.retrievedChunks.empty());

        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.confirmPendingPreflight(QString::fromStdString(sid), {});
        QVERIFY(waitForArgument(ended, QString::fromStdString(sid)));

        const auto sent = service().requests().back();
        QCOMPARE(sent.contextChunks, request.retrievedChunks);
        QCOMPARE(static_cast<int>(sent.contextChunks.size()), request.estimate.chunkCount);
        QCOMPARE(sent.parameters.systemPrompt, std::optional<std::string>(request.assembledSystemPrompt));
        // The one extra message is the question, placed after the kept history. With 12 kept
        // turns, 13 messages are sent and the question is at index 12.
        QCOMPARE(sent.messages.size(), request.keptHistory.size() + 1);
        for (std::size_t i = 0; i < request.keptHistory.size(); ++i) {
            QCOMPARE(sent.messages[i].content, request.keptHistory[i].content);
        }
        QCOMPARE(sent.messages.back().content, std::string("What are the maintenance obligations?"));
    }

    // A cloud engine with masking on: what leaves the machine carries placeholders, and the
    // answer shown and stored carries the real text again, also across piece boundaries.
    void cloudRequestIsMaskedAndTheAnswerRestored() {
        m_app->fixture().userDefaults()->setString(SettingsKeys::selectedEngineType, "Cloud / API");
        AppState& state = build();
        // With confirmation on, a cloud request would wait for the user and ask() would not see
        // the run end.
        state.setConfirmCloudRequests(false);
        const std::string email = "jane.doe@example.com";
        // A fresh redaction session gives the placeholder to expect. This relies on the run
        // starting a session of its own too, and on the address being the first thing it masks
        // there.
        const std::string placeholder = kestrova::PIIRedactionSession().redact(email);
        QVERIFY(placeholder != email);
        // The placeholder is cut after its third character and spread over two pieces. Restoring
        // each piece on its own would find it in neither, so the text has to be matched across the
        // boundary.
        service().enqueue(InferenceScript()
                              .content("I wrote to " + placeholder.substr(0, 3))
                              .content(placeholder.substr(3) + " today."));
        QVERIFY(ask(QString::fromStdString("Draft a note to " + email)));

        const auto sent = service().requests().back();
        QVERIFY(sent.messages.back().content.find(email) == std::string::npos);
        QVERIFY(sent.messages.back().content.find(placeholder) != std::string::npos);
        QVERIFY(sent.parameters.systemPrompt->find(kestrova::PIIRedactionSession::systemInstructionNote) != std::string::npos);
        QCOMPARE(lastMessage().content, "I wrote to " + email + " today.");
        QCOMPARE(storedLastMessage().content, "I wrote to " + email + " today.");
        // Masking applies to the copy that is sent; the user's own question stays readable in the
        // transcript.
        QCOMPARE(state.messages(sessionId()).front().content, "Draft a note to " + email);
    }

    // The stop line follows streamed text after a blank line, and stands alone when nothing has
    // streamed yet.
    void stopKeepsWhatStreamedAndAddsTheStopLine_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after text") << "Partial answer" << "Partial answer\n\n[Stopped by user]";
        QTest::newRow("before any text") << "" << "[Stopped by user]";
    }
    void stopKeepsWhatStreamedAndAddsTheStopLine() {
        QFETCH(QString, before);
        QFETCH(QString, expected);
        AppState& state = build();
        InferenceScript script;
        if (!before.isEmpty()) {
            script.content(before.toStdString());
        }
        service().enqueue(script.hold().content(" never shown"));
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        QVERIFY(service().waitUntilHeld(1, std::chrono::seconds(30)));
        // The text before the hold may still be on its way from the worker.
        QSignalSpy changed(state.sessionState(QString::fromStdString(sessionId()))->messagesModel(),
                           &QAbstractItemModel::dataChanged);
        // Each wait runs the event loop until the row changes, then the text is compared anew. The
        // spy is made before the first comparison, so a change between the two is not missed. In
        // the row without text the loop ends at once.
        while (QString::fromStdString(lastMessage().content) != before) {
            QVERIFY(changed.wait(30000));
        }
        QVERIFY(state.isGenerating());

        // The stop takes effect within this call: the text and the generating flag are checked
        // straight after it, with no events run in between.
        state.stopGeneration(QString::fromStdString(sessionId()));
        QCOMPARE(QString::fromStdString(lastMessage().content), expected);
        QVERIFY(!state.isGenerating());
        // Only now does the worker go on to its last piece. The stored text is read after that and
        // must still end with the stop line.
        service().release();
        QCOMPARE(QString::fromStdString(storedLastMessage().content), expected);
    }

    // The pieces of the first run are already on their way to the main thread when the second
    // question supersedes it: none of them may land in either answer.
    void piecesOfAStoppedRunNeverReachTheNext() {
        AppState& state = build();
        InferenceScript first;
        for (int i = 0; i < 20; ++i) {
            first.content("old ");
        }
        // The scripts are taken in order, so the first question gets the held stream and the
        // second the short one.
        service().enqueue(first.hold());
        service().enqueue(InferenceScript().content("new answer"));
        QVERIFY(state.enqueueMessageRun("First", {}, false));
        QVERIFY(service().waitUntilHeld(1, std::chrono::seconds(30)));
        const auto firstAnswerId = lastMessage().id;

        // Sending the second question ends the first at once; the spy waits for the second.
        QVERIFY(state.enqueueMessageRun("Second", {}, false));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(waitForArgument(ended, QString::fromStdString(sessionId())));
        // Delivers whatever is still queued for the main thread, so that a late piece of the first
        // run would show up in the transcript read next.
        QCoreApplication::sendPostedEvents();
        const auto transcript = state.messages(sessionId());
        QCOMPARE(transcript.size(), std::size_t(4));
        QCOMPARE(transcript[1].id, firstAnswerId);
        // The stop line stands alone although 20 pieces were sent: none of them had been taken in
        // when the second question ended the run, and none was added later. The transcript
        // alternates question and answer, so the answers are at 1 and 3.
        QCOMPARE(transcript[1].content, std::string("[Stopped by user]"));
        QCOMPARE(transcript[3].content, std::string("new answer"));
        QCOMPARE(storedLastMessage().content, std::string("new answer"));
    }

    // The engine or model is switched while the answer streams: the failure is still told by
    // the engine and model the stream was asked of.
    void failureIsToldByTheEngineAndModelTheStreamWasAskedOf_data() {
        QTest::addColumn<bool>("missingModel");
        QTest::newRow("server refused, then LM Studio chosen") << false;
        QTest::newRow("model missing, then another model chosen") << true;
    }
    void failureIsToldByTheEngineAndModelTheStreamWasAskedOf() {
        QFETCH(bool, missingModel);
        AppState& state = build();
        // Taken before the switch, because afterwards the state would give the new model's tag,
        // while the expected texts name the old one.
        const std::string tag = state.activeOllamaModelTag().toStdString();
        // The hold stands before the failure, so the stream fails only after release(), when the
        // engine or model has already been changed.
        service().enqueue(
            missingModel ? InferenceScript().hold().fail(std::make_exception_ptr(
                               kestrova::LocalInferenceError::modelNotFound(tag, "model not found")))
                         : InferenceScript().hold().fail("HttpSession", -1004, "Could not connect to the server."));
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        QVERIFY(service().waitUntilHeld(1, std::chrono::seconds(30)));
        if (missingModel) {
            state.setEngine(EngineType::ollama, std::string("another-model:1b"));
        } else {
            // The classifier reports this transport code as a connection failure for Ollama but as
            // an ordinary error for LM Studio. The offline texts can therefore only come from the
            // engine the stream was asked of.
            state.setEngine(EngineType::lmStudio, std::nullopt);
        }
        service().release();
        QVERIFY(waitForArgument(ended, QString::fromStdString(sessionId())));
        QCOMPARE(lastMessage().content, missingModel ? missingModelAnswer(tag) : connectionFailureAnswer());
        QCOMPARE(state.errorMessage(), QString::fromStdString(missingModel ? missingModelBanner(tag)
                                                                           : connectionFailureBanner()));
    }

    // No fake at all: the Ollama engine's real HTTP client against a loopback port nothing
    // listens on, so the refusal arrives with this platform's own code.
    void refusedConnectionToOllamaShowsTheOfflineTexts() {
        AppState& state = build(false);
        QVERIFY(ask("Anyone there?"));
        // The expected texts are the same as for the scripted refusal above, so the platform's own
        // error has to be classified as a connection failure as well.
        QCOMPARE(lastMessage().content, connectionFailureAnswer());
        QCOMPARE(state.errorMessage(), QString::fromStdString(connectionFailureBanner()));
        QCOMPARE(storedLastMessage().content, connectionFailureAnswer());
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
VANTOREL_APP_TEST(ChatRunTest)
#include "ChatRunTest.moc"

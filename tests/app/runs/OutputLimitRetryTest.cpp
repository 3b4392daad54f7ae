// Answers cut at their output limit through a real AppState: the retry offer and its eviction,
// the raised limit of a retry run into the same message, a retry held at the gate for the
// cloud and confirmed there, and a retry that ends before any new text.
#include "KestrovaApp/state/SessionState.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"
#include "tests/support/FakeOllamaServer.h"

#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using kestrova::ChatMessage;
using kestrova::test::InferenceScript;
using kestrova::test::ScriptedInferenceService;
namespace K = vantorel::SettingsKeys;

namespace {

// The finish reason `length` makes the answer count as cut at its limit; neither text matters for
// that. Each test that needs an offer gets its cut answer from here.
InferenceScript cutAnswer(const std::string& text) {
    return InferenceScript().thinking("Weighing the clauses.").content(text).finish(kestrova::StreamFinishReason::length);
}

} // namespace

// Each test calls build() first, since ask(), retry(), transcript() and stored() all work on the
// state it made. Scripts are queued on the service before the run that uses them. Checks then
// compare three views of one answer: the transcript in memory, the stored messages and the retry
// offers.
class OutputLimitRetryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    // Threshold `never` lets a question run at once instead of being held, so ask() can wait for
    // its end. The manual mode makes `outputCap` the limit of the run, which is the number the
    // offers record: build(2048) leads to a recorded 2048.
    AppState& build(int outputCap) {
        AppState& state = m_app->build();
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::never);
        state.setTokenBudgetMode(kestrova::TokenBudgetMode::manual);
        state.setManualMaxOutputTokens(outputCap);
        return state;
    }
    ScriptedInferenceService& service() { return m_app->service(); }
    QString sid() { return m_app->sessionId(); }
    std::vector<ChatMessage> transcript() { return m_app->state().messages(sid().toStdString()); }
    // Writes are still pending when a run ends, so they are waited for first; otherwise the store
    // could show the message as it was before the retry.
    std::vector<ChatMessage> stored() {
        m_app->state().waitForPendingWrites();
        return m_app->state().vectorStore().fetchChatMessages(sid().toStdString());
    }
    // The spy is set up before the question is queued, so that even a run ending very quickly is
    // seen. A question held at the gate ends no run, and the result is then false.
    bool ask(const QString& question) {
        QSignalSpy ended(&m_app->state(), &AppState::chatRunEnded);
        m_app->state().enqueueMessageRun(question, {}, false);
        return waitForArgument(ended, sid());
    }
    // For retries that run to their end. A retry that is refused, dropped or held ends no run to
    // wait for, so those tests call retryWithExpandedBudget() themselves.
    bool retry(const ChatMessage& answer) {
        QSignalSpy ended(&m_app->state(), &AppState::chatRunEnded);
        m_app->state().retryWithExpandedBudget(sid(), QString::fromStdString(answer.id));
        return waitForArgument(ended, sid());
    }

private Q_SLOTS:
    // Runs before each data row too, so each row starts with no offers, and one question with its
    // answer makes a transcript of exactly two messages.
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    void theTwentyYoungestCutAnswersKeepTheOffer() {
        AppState& state = build(2048);
        service().setDefaultScript(cutAnswer("Cut short"));
        std::vector<QString> answers;
        // One answer more than the 20 offers kept, so exactly the first must go. The default
        // script serves all 21 runs.
        for (int i = 0; i < 21; ++i) {
            QVERIFY(ask(QString("Question %1").arg(i)));
            answers.push_back(QString::fromStdString(transcript().back().id));
        }
        QVERIFY(!state.retryOffers().isRetryable(answers.front()));
        // The order is checked as well as the members: the ids run from the oldest offer to the
        // youngest, here answers 1 to 20.
        const QStringList expected(answers.begin() + 1, answers.end());
        QCOMPARE(state.retryOffers().messageIds(), expected);
        // The recorded limits must shrink with the offers; if eviction left them alone, this would
        // be 21.
        QCOMPARE(state.retryOffers().truncatedMessageMaxTokens().size(), 20);
        QCOMPARE(state.retryOffers().truncatedMessageMaxTokens().value(answers.back()), QVariant(2048));
    }

    // The rows fix the rule: double the used limit, then keep it between 4096 and 32768. So 1000
    // gives 2000 and rises to 4096, and 20000 gives 40000 and drops to 32768. An answer already
    // cut at 32768 has no room left, hence no offer, also after a retry that reached it.
    void retryRunsInPlaceWithTheLimitDoubled_data() {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("raised"); // 0: no offer, so no retry
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("1000 rises to the smallest retry limit") << 1000 << 4096 << true;
        QTest::newRow("8192 doubles") << 8192 << 16384 << true;
        QTest::newRow("20000 stops at the largest") << 20000 << 32768 << false;
        QTest::newRow("32768 is never offered") << 32768 << 0 << false;
    }
    void retryRunsInPlaceWithTheLimitDoubled() {
        QFETCH(int, used);
        QFETCH(int, raised);
        QFETCH(bool, offeredAgain);
        AppState& state = build(used);
        service().enqueue(cutAnswer("Cut short"));
        QVERIFY(ask("Summarise the agreement"));
        const ChatMessage first = transcript().back();
        const QString id = QString::fromStdString(first.id);
        QCOMPARE(state.retryOffers().isRetryable(id), raised > 0);
        QCOMPARE(state.retryOffers().retryOutputLimit(id), raised);
        // Without an offer the call must do nothing: the count stays at the one request the
        // question made.
        if (raised == 0) {
            state.retryWithExpandedBudget(sid(), id);
            QCOMPARE(service().requestCount(), std::size_t(1));
            return;
        }
        // The record holds the limit the answer was cut at, not the one a retry would use.
        QCOMPARE(state.retryOffers().truncatedMessageMaxTokens().value(id), QVariant(used));

        // The retry is cut as well, so that the second offer, or its absence at the largest limit,
        // can be checked.
        service().enqueue(cutAnswer("A longer answer, cut again"));
        QVERIFY(retry(first));
        QCOMPARE(service().requests().back().parameters.maxTokens, std::int64_t(raised));
        const auto shown = transcript();
        // Still one question and one answer. A retry that asked again or appended its answer would
        // make the transcript longer.
        QCOMPARE(shown.size(), std::size_t(2));
        QCOMPARE(shown.back().id, first.id);
        // With the id and the creation time kept, the new text takes the place of the old answer
        // instead of forming a younger message.
        QCOMPARE(shown.back().createdAt, first.createdAt);
        QCOMPARE(shown.back().content, std::string("A longer answer, cut again"));
        QCOMPARE(stored(), shown);
        QCOMPARE(state.retryOffers().isRetryable(id), offeredAgain);
        // The record moves on to the limit of the retry: for the first row from 1000 to 4096.
        if (offeredAgain) {
            QCOMPARE(state.retryOffers().truncatedMessageMaxTokens().value(id), QVariant(raised));
        }
    }

    void retryForAnotherSessionOrUnknownAnswerOnlyDropsTheHeldRequest() {
        AppState& state = build(2048);
        service().enqueue(cutAnswer("Cut short"));
        QVERIFY(ask("Question"));
        const QString answer = QString::fromStdString(transcript().back().id);
        const auto other = state.createSession("Other", {}, std::nullopt, false);
        // Set only now, so that the first question ran at once and the one for the other session
        // is held.
        state.setPreflightThreshold(kestrova::PreflightThresholdOption::always);
        QVERIFY(state.enqueueMessageRun("Held", QString::fromStdString(other.id), false));
        QVERIFY(state.pendingPreflight(other.id));

        // Here the answer exists but belongs to the first session; the next call has the right
        // session and an unknown id.
        state.retryWithExpandedBudget(QString::fromStdString(other.id), answer);
        state.retryWithExpandedBudget(sid(), "no-such-message");
        QVERIFY(!state.pendingPreflight(other.id));
        QVERIFY(state.retryOffers().isRetryable(answer));
        // Neither the held question nor the two retries reached the service.
        QCOMPARE(service().requestCount(), std::size_t(1));
    }

    // Cut on the local engine, retried after a switch to a cloud endpoint (a real OpenAI-style
    // peer on the loopback interface) with cloud requests confirmed: held first, then run in
    // place with the raised limit and without asking the question again.
    void heldRetryConfirmedRunsInPlace() {
        kestrova::test::FakeOllamaServer peer;
        peer.setChatAnswer({"The full ", "answer."});
        auto defaults = m_app->fixture().userDefaults();
        defaults->setString(K::cloudBaseURL, peer.baseURL() + "/v1");
        // Strict Local Mode would block the cloud endpoint, and the retry could then not run once
        // confirmed.
        defaults->setBool(K::isStrictLocalMode, false);
        AppState& state = build(1000);
        // The threshold stays at `never`, so this setting is what holds the retry. The first
        // question goes to the local engine and is not held by it.
        state.setConfirmCloudRequests(true);
        service().enqueue(cutAnswer("Cut short"));
        QVERIFY(ask("Summarise the agreement"));
        const ChatMessage first = transcript().back();
        const QString id = QString::fromStdString(first.id);

        state.setEngine(EngineType::cloud, std::nullopt);
        // Cancelled, a held retry puts nothing back into the composer and keeps the offer.
        state.retryWithExpandedBudget(sid(), id);
        // An invalid value means there is no text to give back, unlike a held question, whose
        // cancelling returns its text.
        QVERIFY(!state.cancelPendingPreflight(sid()).isValid());
        QVERIFY(state.retryOffers().isRetryable(id));
        state.retryWithExpandedBudget(sid(), id);
        // This refers to the state's own entry, which confirming clears, so the later check asks
        // for it anew.
        const auto& held = state.pendingPreflight(sid().toStdString());
        QVERIFY(held);
        QVERIFY(held->estimate.isCloudRequest);
        QVERIFY(state.retryOffers().isRetryable(id));
        // Holding changes nothing yet: the cut answer stays whole until the retry really runs.
        QCOMPARE(transcript().back(), first);

        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.confirmPendingPreflight(sid(), {});
        QVERIFY(waitForArgument(ended, sid()));
        QVERIFY(!state.pendingPreflight(sid().toStdString()));
        const auto chats = peer.http().requests();
        // Searched from the end by path, because the peer records other requests too and the
        // latest chat is the one wanted.
        const auto sent = std::find_if(chats.rbegin(), chats.rend(), [](const auto& request) {
            return request.path.find("chat/completions") != std::string::npos;
        });
        QVERIFY(sent != chats.rend());
        // Twice 1000 is below the smallest retry limit, so 4096 is sent.
        QCOMPARE(sent->json().at("max_tokens").template get<int>(), 4096);
        const auto shown = transcript();
        QCOMPARE(shown.size(), std::size_t(2));
        QCOMPARE(shown.back().id, first.id);
        QCOMPARE(shown.back().content, std::string("The full answer."));
        QCOMPARE(stored(), shown);
    }

    // The dividing line is the first new text. Before it, the earlier answer and its offer survive
    // and an error goes to the banner; after it, the error goes into the message and the banner
    // stays empty.
    void retryEndingBeforeNewTextKeepsTheEarlierAnswer_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fails at once") << "fail" << "Error: It broke." << true;
        QTest::newRow("stopped at once") << "stop" << "" << true;
        QTest::newRow("fails after new text") << "text,fail" << "" << false;
    }
    void retryEndingBeforeNewTextKeepsTheEarlierAnswer() {
        QFETCH(QString, ending);
        QFETCH(QString, banner);
        QFETCH(bool, kept);
        AppState& state = build(2048);
        service().enqueue(cutAnswer("Cut short"));
        QVERIFY(ask("Question"));
        const ChatMessage first = transcript().back();
        const QString id = QString::fromStdString(first.id);

        InferenceScript script;
        if (ending.startsWith("text")) {
            script.content("New start");
        }
        const bool stop = ending == "stop";
        // A held script produces no text until released, which leaves room to stop the run before
        // any arrives.
        if (stop) {
            script.hold();
        } else {
            script.fail("Somewhere", 5, "It broke.");
        }
        service().enqueue(script);
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.retryWithExpandedBudget(sid(), id);
        // Stopping must wait until the run has reached the service; otherwise it could come before
        // there is a request to stop.
        if (stop) {
            QVERIFY(service().waitUntilHeld(1, std::chrono::seconds(30)));
            state.stopGeneration(sid());
            service().release();
        }
        QVERIFY(waitForArgument(ended, sid()));
        QCOMPARE(state.errorMessage(), banner);
        const auto shown = transcript();
        QCOMPARE(shown.size(), std::size_t(2));
        // Whole messages are compared, so a kept answer may not differ in any field that equality
        // covers.
        QCOMPARE(shown.back() == first, kept);
        QCOMPARE(stored(), shown);
        QCOMPARE(state.retryOffers().isRetryable(id), kept);
        if (kept) {
            QCOMPARE(state.retryOffers().truncatedMessageMaxTokens().value(id), QVariant(2048));
        } else {
            // The old text is gone, and so is the partial "New start": the error is the entire
            // content.
            QCOMPARE(shown.back().content, std::string("Error: It broke."));
        }
    }
};

VANTOREL_APP_TEST(OutputLimitRetryTest)
#include "OutputLimitRetryTest.moc"

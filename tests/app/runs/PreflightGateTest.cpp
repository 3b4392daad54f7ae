// The preflight gate over a real AppState: whether a question runs at once, is held for the
// card, or is refused by Strict Local Mode, and what confirming and cancelling a held one does.
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using namespace vantorel::test;
using Threshold = kestrova::PreflightThresholdOption;
namespace K = vantorel::SettingsKeys;

Q_DECLARE_METATYPE(kestrova::PreflightThresholdOption)

namespace {

// Loopback: allowed under Strict Local Mode, and refused at once should a request reach it.
const char* loopbackCloud = "http://127.0.0.1:9/v1";
const char* publicCloud = "https://api.example.com/v1";

} // namespace

class PreflightGateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedAppState> m_app;

    // The chat service is the one the stored engine builds: the gate asks it about its endpoint.
    AppState& build(bool cloud, bool strict, const char* cloudURL) {
        auto defaults = m_app->fixture().userDefaults();
        defaults->setString(K::selectedEngineType, cloud ? "Cloud / API" : "Ollama");
        defaults->setBool(K::isStrictLocalMode, strict);
        defaults->setString(K::cloudBaseURL, cloudURL);
        return m_app->build(false);
    }
    std::string sessionId() { return m_app->sessionId().toStdString(); }

private Q_SLOTS:
    void init() { m_app = std::make_unique<ScriptedAppState>(); }
    void cleanup() { m_app.reset(); }

    void gateDecision_data() {
        QTest::addColumn<Threshold>("threshold");
        QTest::addColumn<bool>("confirmCloud");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("bypass");
        QTest::addColumn<QString>("expected");
        // threshold, cloud confirmation, cloud engine, Strict Local Mode, bypass -> outcome
        QTest::newRow("always holds") << Threshold::always << false << false << true << false << "held";
        QTest::newRow("always, bypassed") << Threshold::always << false << false << true << true << "ran";
        QTest::newRow("never, local") << Threshold::never << true << false << true << false << "ran";
        QTest::newRow("never, cloud to confirm") << Threshold::never << true << true << false << false << "held";
        QTest::newRow("never, cloud to confirm, bypassed") << Threshold::never << true << true << false << true << "ran";
        QTest::newRow("never, cloud unconfirmed") << Threshold::never << false << true << false << false << "ran";
        QTest::newRow("always, cloud unconfirmed") << Threshold::always << false << true << false << false << "held";
        QTest::newRow("strict blocks the cloud") << Threshold::never << false << true << true << false << "held";
        QTest::newRow("strict blocks, bypassed") << Threshold::never << false << true << true << true << "refused";
        QTest::newRow("strict blocks, bypassed, always") << Threshold::always << true << true << true << true << "refused";
        QTest::newRow("strict never tests local") << Threshold::never << false << false << true << false << "ran";
    }
    void gateDecision() {
        QFETCH(Threshold, threshold);
        QFETCH(bool, confirmCloud);
        QFETCH(bool, cloud);
        QFETCH(bool, strict);
        QFETCH(bool, bypass);
        QFETCH(QString, expected);
        AppState& state = build(cloud, strict, strict ? publicCloud : loopbackCloud);
        state.setPreflightThreshold(threshold);
        state.setConfirmCloudRequests(confirmCloud);
        QVERIFY(state.enqueueMessageRun("What is the term of the lease?", {}, bypass));

        const auto& held = state.pendingPreflight(sessionId());
        const auto transcript = state.messages(sessionId());
        QString outcome = held ? "held" : !transcript.empty() ? "ran" : "refused";
        QCOMPARE(outcome, expected);
        if (held) {
            QCOMPARE(held->estimate.isCloudRequest, cloud);
            QCOMPARE(held->userQuery, std::string("What is the term of the lease?"));
        }
        QCOMPARE(state.errorMessage().isEmpty(), expected != "refused");
    }

    // Confirming under a block shows the endpoint's error and keeps the request; a request held
    // for a local engine and confirmed after a switch to the cloud is held once more.
    void confirmRefusedByStrictLocalModeKeepsTheRequest() {
        AppState& state = build(true, true, publicCloud);
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        QVERIFY(state.pendingPreflight(sessionId()));
        state.confirmPendingPreflight(QString::fromStdString(sessionId()), {});
        QVERIFY(!state.errorMessage().isEmpty());
        QVERIFY(state.pendingPreflight(sessionId()));
        QVERIFY(state.messages(sessionId()).empty());
    }

    // The card of a request held for a local engine shows it as a cloud request once the engine
    // is switched to the cloud, so the user confirms knowing where it goes.
    void switchToTheCloudReEstimatesTheHeldRequest() {
        AppState& state = build(false, false, loopbackCloud);
        state.setPreflightThreshold(Threshold::always);
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        QVERIFY(!state.pendingPreflight(sessionId())->estimate.isCloudRequest);
        QSignalSpy card(state.sessionState(QString::fromStdString(sessionId())),
                        &SessionState::pendingPreflightChanged);
        state.setEngine(EngineType::cloud, std::nullopt);
        QCOMPARE(card.count(), 1);
        QVERIFY(state.pendingPreflight(sessionId())->estimate.isCloudRequest);
        QVERIFY(state.messages(sessionId()).empty());

        const QString sid = QString::fromStdString(sessionId());
        QSignalSpy ended(&state, &AppState::chatRunEnded);
        state.confirmPendingPreflight(sid, false);
        QVERIFY(!state.pendingPreflight(sessionId()));
        QVERIFY(waitForArgument(ended, sid));
        QCOMPARE(state.messages(sessionId()).front().content, std::string("Question"));
    }

    void cardChangesOnlyItsOwnRequest() {
        AppState& state = build(false, false, loopbackCloud);
        state.setPreflightThreshold(Threshold::always);
        QVERIFY(state.enqueueMessageRun("Question", {}, false));
        const QString sid = QString::fromStdString(sessionId());
        state.updatePendingPreflight(sid, "Manual Cap", 2048, false);
        const auto& held = *state.pendingPreflight(sessionId());
        QCOMPARE(held.mode, kestrova::TokenBudgetMode::manual);
        QCOMPARE(held.manualCapTokens, 2048);
        QVERIFY(!held.enableThinking);
        QCOMPARE(held.estimate.recommendedMaxTokens, 2048);
        QCOMPARE(state.tokenBudgetMode(), kestrova::TokenBudgetMode::autoElastic);
        QVERIFY(state.enableThinking());

        QCOMPARE(state.cancelPendingPreflight(sid), QVariant("Question"));
        QVERIFY(!state.pendingPreflight(sessionId()));
        QVERIFY(!state.cancelPendingPreflight(sid).isValid());
    }
};

VANTOREL_APP_TEST(PreflightGateTest)
#include "PreflightGateTest.moc"

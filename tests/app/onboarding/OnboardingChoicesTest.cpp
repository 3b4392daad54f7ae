// What the onboarding starts from and what finishing applies: the engine choice, the local
// model tag picked from the installed ones, and the first Matter renamed or created.
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestHelpers.h"
#include "tests/app/support/AppTestMain.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

// Runs the onboarding controller against a fixture's application state and checks both what it
// reads from that state and what it writes back. Tests first put the state into a known condition,
// then construct the controller, make choices on it and press through the steps with
// advanceOrFinish. The results are read from the state, or from the controller's summary texts
// before the last press. The stepping loops end only if each press moves on, so a cloud choice
// needs its consent given before the setup step is left.
void finish(OnboardingController& flow) {
    while (flow.currentStep() < OnboardingSteps::lastStep) {
        flow.advanceOrFinish();
    }
    flow.advanceOrFinish();
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus _data. The fixture is
// local to the slot, so every row starts from a fresh state.
class OnboardingChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void initialChoicesComeFromTheState_data() {
        QTest::addColumn<EngineType>("engine");
        QTest::addColumn<QString>("matterName");
        QTest::addColumn<EngineChoice>("choice");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("cloud engine") << EngineType::cloud << "General Workspace"
                                      << EngineChoice::cloud << "General Workspace";
        // An engine other than the cloud one counts as the local choice here. The name "General"
        // is proposed as "General Matter", while "general" in the next row differs in case and is
        // proposed unchanged.
        QTest::newRow("LM Studio")
            << EngineType::lmStudio << "General" << EngineChoice::local << "General Matter";
        QTest::newRow("embedded") << EngineType::embedded << "general" << EngineChoice::local
                                  << "general";
    }
    void initialChoicesComeFromTheState() {
        QFETCH(EngineType, engine);
        QFETCH(QString, matterName);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // Engine and name are set before the controller is made, since the test is about what it
        // starts with.
        state.setEngine(engine, std::nullopt);
        state.renameMatter(state.activeMatterId(), matterName);

        OnboardingController flow(state);

        // QTEST takes the expected value from the named column of the current row, which is why
        // choice and proposed are not fetched above.
        QTEST(flow.engineChoice(), "choice");
        QTEST(flow.firstMatterName(), "proposed");
        QCOMPARE(flow.currentStep(), 1);
        QCOMPARE(flow.selectedQuantizationText(), QString("q4_K_M"));
        // 16 GB in the fixture.
        QCOMPARE(flow.selectedLocalModel().id, std::string("qwen3:8b"));
    }

    // The local choice selects the Ollama engine with the wanted tag when it is installed, else
    // the first installed chat model, else keeps the tag it had.
    void localChoicePicksTheTagFromTheInstalledModels_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expectedTag");
        // The wanted tag is the model id, a hyphen and the precision: "qwen3:8b" and "q4_K_M" give
        // "qwen3:8b-q4_K_M". It wins although it is last in the list and the same model in another
        // precision comes before it.
        QTest::newRow("wanted installed")
            << QStringList{"llama3:8b", "qwen3:8b-q8_0", "qwen3:8b-q4_K_M"} << "qwen3:8b-q4_K_M";
        // The embedding model is passed over although it is first, so the pick is the second
        // entry.
        QTest::newRow("other chat model first")
            << QStringList{"nomic-embed-text:latest", "llama3:8b", "mistral:7b"} << "llama3:8b";
        QTest::newRow("embedding models only")
            << QStringList{"nomic-embed-text:latest"} << "earlier:tag";
        QTest::newRow("nothing installed") << QStringList{} << "earlier:tag";
    }
    void localChoicePicksTheTagFromTheInstalledModels() {
        QFETCH(QStringList, installed);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // The starting values differ from the expected ones: an engine other than Ollama, and
        // strict local mode off below. The checks at the end can then pass only if finishing
        // changed them. The tag given here is the "earlier:tag" that two rows expect to survive.
        state.setEngine(EngineType::lmStudio, std::string("earlier:tag"));
        state.setInstalledOllamaModels(installed);
        state.setIsStrictLocalMode(false);
        OnboardingController flow(state);

        // No engine is chosen in this test: the LM Studio engine set above already makes the
        // choice local, so no consent is needed on the way.
        finish(flow);

        QCOMPARE(state.selectedEngine(), EngineType::ollama);
        QTEST(state.activeOllamaModelTag(), "expectedTag");
        QVERIFY(state.isStrictLocalMode());
        QVERIFY(!state.isShowingOnboarding());
    }

    void cloudChoiceTurnsStrictLocalModeOffAndLiftsTheBlock() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        state.setup().setIsBlockedByStrictLocal(true);
        OnboardingController flow(state);
        flow.chooseEngine(EngineChoice::cloud);
        // Must come before the loop below, which leaves the setup step, where the cloud choice is
        // held back without consent.
        flow.setAcknowledgeCloudExposure(true);
        // Changed after the controller was made, and still shown by the posture text below: that
        // text follows the current masking setting and not a copy taken at construction.
        state.setObfuscateCloudPII(false);

        // Stops on the last step, so that the summary is read before the finishing press.
        while (flow.currentStep() < OnboardingSteps::lastStep) {
            flow.advanceOrFinish();
        }
        QCOMPARE(flow.inferenceModeText(), QString("Cloud · OpenAI"));
        QCOMPARE(flow.networkPostureText(), QString("Cloud (Raw Excerpts Exposed)"));
        QVERIFY(flow.summaryIsCloud());
        flow.advanceOrFinish();

        QCOMPARE(state.selectedEngine(), EngineType::cloud);
        QVERIFY(!state.isStrictLocalMode());
        QVERIFY(!state.setup().isBlockedByStrictLocal());
    }

    void summaryTilesShowTheChoiceToBeApplied_data() {
        QTest::addColumn<EngineChoice>("choice");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("precision");
        QTest::addColumn<bool>("masking");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("posture");
        QTest::newRow("local 14B") << EngineChoice::local << "qwen3:14b"
                                   << "q4_K_M" << true << "Local · 14B"
                                   << "Strict Local (0 B egress)";
        // Precision and masking both differ from the row above, yet the texts are the same: the
        // local mode text shows only the size, "14B" from "qwen3:14b", and masking matters to the
        // cloud posture alone.
        QTest::newRow("local 14B, 8-bit") << EngineChoice::local << "qwen3:14b"
                                          << "q8_0" << false << "Local · 14B"
                                          << "Strict Local (0 B egress)";
        QTest::newRow("cloud masked") << EngineChoice::cloud << "qwen3:14b"
                                      << "q4_K_M" << true << "Cloud · OpenAI"
                                      << "Cloud (Excerpts Sent · PII Masked)";
    }
    void summaryTilesShowTheChoiceToBeApplied() {
        QFETCH(EngineChoice, choice);
        QFETCH(QString, model);
        QFETCH(QString, precision);
        QFETCH(bool, masking);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // The tiles show the choice, not the current settings.
        state.setIsStrictLocalMode(false);
        state.setObfuscateCloudPII(masking);
        OnboardingController flow(state);
        flow.chooseEngine(choice);
        flow.selectLocalModel(model);
        flow.selectQuantization(precision);

        // No step has been taken, so nothing is applied yet; the texts come from the choices held
        // by the controller, together with the masking setting.
        QTEST(flow.inferenceModeText(), "mode");
        QTEST(flow.networkPostureText(), "posture");
        QCOMPARE(flow.summaryIsCloud(), choice == EngineChoice::cloud);
    }

    // The active Matter is renamed in place only when it is empty and the only one; otherwise a
    // differently named Matter is created and its first chat handed to the window.
    void firstMatterIsRenamedOrCreated_data() {
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<bool>("secondMatter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("activeName");
        QTest::addColumn<int>("matters");
        QTest::addColumn<bool>("newSessionHandedOver");
        QTest::newRow("only and empty: renamed, trimmed")
            << false << false << "  Halvorsen Discovery \n" << "Halvorsen Discovery" << 1 << false;
        QTest::newRow("only and empty, blank name: nothing")
            << false << false << " \t " << "General Workspace" << 1 << false;
        QTest::newRow("holds a document: created")
            << true << false << "Halvorsen Discovery" << "Halvorsen Discovery" << 2 << true;
        // Three Matters: the fixture's first, the second one made by the test, and the one created
        // on finishing. Being empty is not enough for a rename when another Matter exists.
        QTest::newRow("two Matters, active empty: created")
            << false << true << "Halvorsen Discovery" << "Halvorsen Discovery" << 3 << true;
        // The document rules out a rename, and the equal name rules out a new Matter, so the count
        // stays at 1.
        QTest::newRow("same name as the active one: nothing")
            << true << false << "General Workspace" << "General Workspace" << 1 << false;
    }
    void firstMatterIsRenamedOrCreated() {
        QFETCH(bool, withDocument);
        QFETCH(bool, secondMatter);
        QFETCH(QString, typed);
        QFETCH(int, matters);
        QFETCH(bool, newSessionHandedOver);
        test::ScriptedAppState scripted;
        AppState& state = scripted.build();
        // Kept as a string from before any change, so that the checks at the end can tell a
        // rename, which keeps the id, from a new Matter.
        const std::string activeId = ss(state.activeMatterId());
        if (withDocument) {
            QVERIFY(!test::importAndWait(
                         state, {qs(test::corpusFile(test::corpus::jointFiling).string())})
                         .isEmpty());
        }
        if (secondMatter) {
            state.createMatter(std::string("Estate of Okafor"), false);
        }
        const QString sessionBefore = scripted.sessionId();
        OnboardingController flow(state);
        QSignalSpy handedOver(&flow, &OnboardingController::selectSessionRequested);
        while (flow.currentStep() < OnboardingSteps::lastStep) {
            flow.advanceOrFinish();
        }
        // The earlier presses are already done, so the name is there for the finishing press to
        // apply.
        flow.setFirstMatterName(typed);

        flow.advanceOrFinish();

        QTEST(QString(state.activeMatter().name.c_str()), "activeName");
        QCOMPARE(static_cast<int>(state.matterList().size()), matters);
        QCOMPARE(handedOver.count(), newSessionHandedOver ? 1 : 0);
        if (newSessionHandedOver) {
            QVERIFY(ss(state.activeMatterId()) != activeId);
            const auto sessions = state.sessions(ss(state.activeMatterId()));
            QCOMPARE(sessions.size(), std::size_t(1));
            // The first argument of the first recorded signal: it must name the single chat that
            // the new Matter starts with.
            QCOMPARE(handedOver.front().front().toString(), qs(sessions.front().id));
        } else {
            QCOMPARE(ss(state.activeMatterId()), activeId);
            QCOMPARE(scripted.sessionId(), sessionBefore);
        }
        QVERIFY(!state.isShowingOnboarding());
    }
};

VANTOREL_APP_TEST(OnboardingChoicesTest)
#include "OnboardingChoicesTest.moc"

// The onboarding's step flow over a real application state: what the frame shows on each step,
// when the primary button may be pressed, and what each way through the steps applies.
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/QtConversions.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include "KestrovaEngine/platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantorel;

namespace {

// Drives the onboarding controller step by step and compares its frame texts, its button states
// and the application state after each way through. walkTo goes forward only, does nothing when
// the step is already reached, and stops on the step without leaving it. That matters because
// leaving step 5 is what applies the engine choice: a walk to 5 changes no engine, while a walk to
// 6 does. Tests going back use goBack, and a cloud choice needs consent before a walk past step 5,
// or the loop may not end.
void walkTo(OnboardingController& flow, int step) {
    while (flow.currentStep() < step) {
        flow.advanceOrFinish();
    }
}

} // namespace

class OnboardingFlowTest : public QObject {
    Q_OBJECT

private slots:
    void frameFollowsStepAndChoice_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<EngineChoice>("choice");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("skip");
        constexpr auto local = EngineChoice::local;
        constexpr auto cloud = EngineChoice::cloud;
        // The fractions are set per step and are not step / 6: step 1 gives 0.18, where 1 / 6 is
        // about 0.17. The height depends on the choice in steps 4 and 5, which therefore have a
        // row for each. Back is missing on the first step and skip on the last.
        QTest::newRow("1") << 1 << local << 540 << 0.18 << "Get Started →" << false << true;
        QTest::newRow("2") << 2 << local << 500 << 0.34 << "Continue →" << true << true;
        QTest::newRow("3") << 3 << cloud << 510 << 0.5 << "Continue →" << true << true;
        QTest::newRow("4 local") << 4 << local << 520 << 0.68 << "Continue →" << true << true;
        QTest::newRow("4 cloud") << 4 << cloud << 560 << 0.68 << "Continue →" << true << true;
        QTest::newRow("5 local") << 5 << local << 620 << 0.84 << "Continue →" << true << true;
        QTest::newRow("5 cloud") << 5 << cloud << 590 << 0.84 << "Continue →" << true << true;
        QTest::newRow("6") << 6 << cloud << 500 << 1.0 << "Enter Vantorel →" << true << false;
    }
    void frameFollowsStepAndChoice() {
        QFETCH(int, step);
        QFETCH(EngineChoice, choice);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        OnboardingController flow(state);
        flow.chooseEngine(choice);
        // The row for step 6 takes the cloud choice through the setup step, where Continue is held
        // back without consent.
        flow.setAcknowledgeCloudExposure(true);

        walkTo(flow, step);

        QCOMPARE(flow.currentStep(), step);
        QCOMPARE(flow.stepCounterText(), QStringLiteral("STEP %1 OF 6").arg(step));
        QTEST(flow.targetSheetHeight(), "height");
        QTEST(flow.progressFraction(), "fraction");
        QTEST(flow.primaryButtonLabel(), "label");
        QTEST(flow.showsBackButton(), "back");
        QTEST(flow.showsSkipButton(), "skip");
    }

    // Continue is held back only on the setup step, and there only for the cloud choice
    // without the consent; Return presses it only when it is enabled.
    void consentGatesTheCloudSetupStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<EngineChoice>("choice");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("disabled");
        // Consent is missing here too, but the gate belongs to step 5, so Continue stays enabled.
        QTest::newRow("step 4 cloud, no consent") << 4 << EngineChoice::cloud << false << false;
        QTest::newRow("step 5 local") << 5 << EngineChoice::local << false << false;
        QTest::newRow("step 5 cloud, no consent") << 5 << EngineChoice::cloud << false << true;
        QTest::newRow("step 5 cloud, consent") << 5 << EngineChoice::cloud << true << false;
    }
    void consentGatesTheCloudSetupStep() {
        QFETCH(int, step);
        QFETCH(EngineChoice, choice);
        QFETCH(bool, consent);
        QFETCH(bool, disabled);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // With the model in place, the local step offers no download for Return to press.
        state.setInstalledOllamaModels({"qwen3:8b-q4_K_M"});
        OnboardingController flow(state);
        // The walk comes before the choice and ends at step 5 at the latest, so it never has to
        // pass the gate under test.
        walkTo(flow, step);
        flow.chooseEngine(choice);
        flow.setAcknowledgeCloudExposure(consent);

        QCOMPARE(flow.isNextDisabled(), disabled);
        QCOMPARE(flow.showsConsentHint(), disabled);
        flow.pressDefaultButton();
        // A disabled button leaves the flow at 5; otherwise one press moves one step, as from 4 to
        // 5.
        QCOMPARE(flow.currentStep(), disabled ? step : step + 1);
    }

    void skippingAppliesNothing_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("from step 1") << 1;
        QTest::newRow("from step 5 after choosing the cloud") << 5;
    }
    void skippingAppliesNothing() {
        QFETCH(int, step);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // Neither choice applies LM Studio: local would select Ollama and cloud the cloud engine.
        // Finding it unchanged at the end shows that nothing was applied.
        state.setEngine(EngineType::lmStudio, std::nullopt);
        state.setIsShowingOnboarding(true);
        const QString matterName = state.activeMatter().name.c_str();
        OnboardingController flow(state);
        walkTo(flow, 4);
        flow.chooseEngine(EngineChoice::cloud);
        flow.setAcknowledgeCloudExposure(true);
        // Both rows make the cloud choice on step 4. For step 1 this loop goes back three times
        // and the walk below does nothing; for step 5 it is the other way round. Neither row
        // leaves the setup step.
        while (flow.currentStep() > step) {
            flow.goBack();
        }
        walkTo(flow, step);
        flow.setFirstMatterName("Never Applied");

        flow.skip();

        QVERIFY(!state.isShowingOnboarding());
        QCOMPARE(state.selectedEngine(), EngineType::lmStudio);
        QVERIFY(state.isStrictLocalMode());
        QCOMPARE(QString(state.activeMatter().name.c_str()), matterName);
        // Settings may still be on their way to the store, so the pending writes are awaited
        // before it is read. Skipping applies no choice but does record the onboarding as
        // completed.
        state.waitForPendingWrites();
        QCOMPARE(fixture.userDefaults()->boolValue("Vantorel.hasCompletedWelcomeOnboarding"),
                 std::optional<bool>(true));
    }

    // Leaving the setup step applies the choice; going back keeps it applied, and a new choice
    // applied on the next pass replaces it.
    void leavingTheSetupStepAppliesTheChoiceEachTime() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        // Turned off first, so that finding it on after step 5 can only come from applying the
        // local choice.
        state.setIsStrictLocalMode(false);
        OnboardingController flow(state);
        walkTo(flow, 5);

        flow.advanceOrFinish();
        QCOMPARE(flow.currentStep(), 6);
        QCOMPARE(state.selectedEngine(), EngineType::ollama);
        QVERIFY(state.isStrictLocalMode());

        // From 6 back to 4, across the setup step: the engine applied on the way forward must
        // stay.
        flow.goBack();
        flow.goBack();
        QCOMPARE(flow.currentStep(), 4);
        QCOMPARE(state.selectedEngine(), EngineType::ollama);
        flow.chooseEngine(EngineChoice::cloud);
        flow.advanceOrFinish();
        // The first pass was local and gave no consent, so the new cloud choice is held back until
        // the next line gives it.
        QVERIFY(flow.isNextDisabled());
        flow.setAcknowledgeCloudExposure(true);
        flow.advanceOrFinish();

        QCOMPARE(flow.currentStep(), 6);
        QCOMPARE(state.selectedEngine(), EngineType::cloud);
        QVERIFY(!state.isStrictLocalMode());
        state.waitForPendingWrites();
        // An optional holding false differs from an empty one: the setting must have been stored
        // as off, not merely be absent.
        QCOMPARE(fixture.userDefaults()->boolValue("KestrovaAI.isStrictLocalMode"),
                 std::optional<bool>(false));
    }
};

VANTOREL_APP_TEST(OnboardingFlowTest)
#include "OnboardingFlowTest.moc"

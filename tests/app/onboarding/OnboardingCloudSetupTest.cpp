// The cloud setup step through AppState's cloud settings: the provider and model id stored as
// they change, and the typed key saved in the credential store when the choice is applied
// (trimmed; a blank key saves nothing).
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/KeyringWorker.h"
#include "tests/app/support/AppStateFixture.h"
#include "tests/app/support/AppTestMain.h"

#include <QTest>

using namespace vantorel;

class OnboardingCloudSetupTest : public QObject {
    Q_OBJECT

private slots:
    void providerAndModelIdAreStoredAsChosen() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        OnboardingController flow(state);
        flow.chooseEngine(EngineChoice::cloud);

        flow.selectCloudProvider("Groq");
        QCOMPARE(state.cloud().providerText(), QString("Groq"));
        QCOMPARE(flow.inferenceModeText(), QString("Cloud · Groq"));
        QCOMPARE(flow.apiKeyPlaceholder(), QString("gsk_..."));

        flow.editCloudModelId("llama-3.3-70b-versatile");
        QCOMPARE(state.cloud().modelIdText(), QString("llama-3.3-70b-versatile"));
    }

    void applyingTheCloudChoiceSavesTheTrimmedKey_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("key with spaces") << " \tgsk_live_123 \n" << "gsk_live_123";
        QTest::newRow("blank key") << "   " << "";
    }
    void applyingTheCloudChoiceSavesTheTrimmedKey() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        OnboardingController flow(state);
        flow.chooseEngine(EngineChoice::cloud);
        flow.selectCloudProvider("Groq");
        state.cloud().setApiKeyInput(typed);

        flow.applyEngineConfigurationChoice();

        QCOMPARE(state.selectedEngine(), EngineType::cloud);
        if (stored.isEmpty()) {
            state.waitForPendingWrites();
            QCOMPARE(fixture.credentials()->loadAPIKey("Groq"), std::nullopt);
        } else {
            QTRY_COMPARE(fixture.credentials()->loadAPIKey("Groq"),
                         std::optional<std::string>(stored.toStdString()));
        }
    }

    // Leaving step 5 applies the choice; finishing on step 6 does not apply it again, so the
    // key is saved (and the keyring asked) once.
    void finishingTheCloudPathSavesTheKeyOnce() {
        test::AppStateFixture fixture;
        AppState& state = fixture.build();
        OnboardingController flow(state);
        flow.chooseEngine(EngineChoice::cloud);
        flow.selectCloudProvider("Groq");
        state.cloud().setApiKeyInput("gsk_live_123");
        flow.setAcknowledgeCloudExposure(true);
        state.setIsShowingOnboarding(true);
        while (flow.currentStep() < OnboardingSteps::setupStep + 1) {
            flow.advanceOrFinish();
        }
        // The user reads the summary while the key is stored.
        QTRY_COMPARE(state.cloud().statusMessage(),
                     QString("API key saved to the system keyring for Groq."));
        flow.advanceOrFinish();
        KeyringWorker::call<bool>([] { return true; }); // every keyring call asked so far has run

        QVERIFY(!state.isShowingOnboarding());
        QCOMPARE(state.selectedEngine(), EngineType::cloud);
        QCOMPARE(fixture.credentials()->loadAPIKey("Groq"),
                 std::optional<std::string>("gsk_live_123"));
        QCOMPARE(fixture.credentials()->saveCount(), 1);
    }
};

VANTOREL_APP_TEST(OnboardingCloudSetupTest)
#include "OnboardingCloudSetupTest.moc"

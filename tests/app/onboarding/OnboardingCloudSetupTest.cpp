// The cloud setup step through AppState's cloud settings: the provider and model id stored as
// they change, and the typed key saved in the credential store when the choice is applied
// (trimmed; a blank key saves nothing).
#include "KestrovaApp/onboarding/OnboardingController.h"
#include "KestrovaApp/state/AppState.h"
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
        QCOMPARE(state.selectedCloudProviderText(), QString("Groq"));
        QCOMPARE(flow.inferenceModeText(), QString("Cloud · Groq"));
        QCOMPARE(flow.apiKeyPlaceholder(), QString("gsk_..."));

        flow.editCloudModelId("llama-3.3-70b-versatile");
        QCOMPARE(state.cloudModelId(), QString("llama-3.3-70b-versatile"));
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
        state.setCloudAPIKeyInput(typed);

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
};

VANTOREL_APP_TEST(OnboardingCloudSetupTest)
#include "OnboardingCloudSetupTest.moc"

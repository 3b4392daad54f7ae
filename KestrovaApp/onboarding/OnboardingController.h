// The logic of the first-run onboarding sheet: its step, the choices made on its steps (engine,
// local model and precision, cloud consent, first Matter name), what each step shows of them and
// of the local engine setup, and what finishing applies to the application state.
//
// The sheet creates one when it is presented and drops it when it closes, so every
// presentation starts again from the application state of that moment. The QML lays out and
// binds; every button calls in here.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/onboarding/OnboardingSteps.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/ModelOptionRows.h"

#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/QuantizationTier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vantorel {

class OnboardingController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The application state the sheet works on; setting it takes the initial choices from it.
    Q_PROPERTY(vantorel::AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)

    // Frame
    Q_PROPERTY(int currentStep READ currentStep NOTIFY stepChanged)
    Q_PROPERTY(QString stepCounterText READ stepCounterText NOTIFY stepChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stepChanged)
    Q_PROPERTY(int targetSheetHeight READ targetSheetHeight NOTIFY frameChanged)
    Q_PROPERTY(QString primaryButtonLabel READ primaryButtonLabel NOTIFY stepChanged)
    Q_PROPERTY(bool isNextDisabled READ isNextDisabled NOTIFY frameChanged)
    Q_PROPERTY(bool isBackDisabled READ isBackDisabled NOTIFY frameChanged)
    Q_PROPERTY(bool showsBackButton READ showsBackButton NOTIFY stepChanged)
    Q_PROPERTY(bool showsSkipButton READ showsSkipButton NOTIFY stepChanged)
    Q_PROPERTY(bool showsConsentHint READ showsConsentHint NOTIFY frameChanged)
    Q_PROPERTY(QString serifFamily READ serifFamily CONSTANT)

    // Steps 2 and 4
    Q_PROPERTY(int demoCitationIndex READ demoCitationIndex NOTIFY demoCitationIndexChanged)
    Q_PROPERTY(vantorel::OnboardingController::Engine engineChoice READ engineChoiceValue NOTIFY
                   engineChoiceChanged)

    // Step 5, local body (the rows: see ModelOptionRows.h)
    Q_PROPERTY(QString localSetupSubtitle READ localSetupSubtitle NOTIFY appStateChanged)
    // Changes with the choice and the installed models only: the run's progress reports must
    // not make the step build its rows again.
    Q_PROPERTY(QList<vantorel::ModelOptionRecord> modelRows READ modelRows NOTIFY modelRowsChanged)
    Q_PROPERTY(QString selectedQuantization READ selectedQuantizationText NOTIFY localSetupChanged)
    Q_PROPERTY(QList<vantorel::QuantizationOptionRecord> quantizationOptions READ
                   quantizationOptions CONSTANT)
    Q_PROPERTY(vantorel::OnboardingController::DownloadCard downloadCardState READ downloadCardState
                   NOTIFY localSetupChanged)
    Q_PROPERTY(QString readyText READ readyText NOTIFY localSetupChanged)
    Q_PROPERTY(QString runningStatusText READ runningStatusText NOTIFY localSetupChanged)
    // -1 while no bar is shown, else the completed share in [0, 1].
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY localSetupChanged)
    Q_PROPERTY(QString setupErrorText READ setupErrorText NOTIFY localSetupChanged)

    // Step 5, cloud body
    Q_PROPERTY(bool acknowledgeCloudExposure READ acknowledgeCloudExposure WRITE
                   setAcknowledgeCloudExposure NOTIFY frameChanged)
    Q_PROPERTY(QStringList cloudProviders READ cloudProviders CONSTANT)
    Q_PROPERTY(QString apiKeyPlaceholder READ apiKeyPlaceholder NOTIFY cloudChanged)

    // Step 6
    Q_PROPERTY(QString firstMatterName READ firstMatterName WRITE setFirstMatterName NOTIFY
                   firstMatterNameChanged)
    Q_PROPERTY(QString inferenceModeText READ inferenceModeText NOTIFY summaryChanged)
    Q_PROPERTY(QString networkPostureText READ networkPostureText NOTIFY summaryChanged)
    Q_PROPERTY(bool summaryIsCloud READ summaryIsCloud NOTIFY summaryChanged)

public:
    // The engine choice as QML compares it (`flow.engineChoice === OnboardingController.Cloud`):
    // the same cases, in the same order, as EngineChoice.
    enum class Engine { Local, Cloud };
    Q_ENUM(Engine)
    // What the local setup step's download card shows, the first that holds: the selected model
    // is installed, a setup runs, or the download is offered.
    enum class DownloadCard { Ready, Running, Idle };
    Q_ENUM(DownloadCard)

    explicit OnboardingController(QObject* parent = nullptr);
    OnboardingController(AppState& appState, QObject* parent = nullptr);

    AppState* appState() const { return m_appState; }
    void setAppState(AppState* appState);

    int currentStep() const { return m_currentStep; }
    QString stepCounterText() const { return OnboardingSteps::stepCounterText(m_currentStep); }
    double progressFraction() const { return OnboardingSteps::progressFraction(m_currentStep); }
    int targetSheetHeight() const;
    QString primaryButtonLabel() const { return OnboardingSteps::primaryButtonLabel(m_currentStep); }
    bool isNextDisabled() const;
    bool isBackDisabled() const;
    bool showsBackButton() const { return OnboardingSteps::showsBackButton(m_currentStep); }
    bool showsSkipButton() const { return OnboardingSteps::showsSkipButton(m_currentStep); }
    bool showsConsentHint() const;
    QString serifFamily() const;

    int demoCitationIndex() const { return m_demoCitationIndex; }
    EngineChoice engineChoice() const { return m_engineChoice; }
    Engine engineChoiceValue() const { return static_cast<Engine>(m_engineChoice); }

    QString localSetupSubtitle() const;
    QList<ModelOptionRecord> modelRows() const;
    const kestrova::OllamaModelOption& selectedLocalModel() const { return m_selectedLocalModel; }
    kestrova::QuantizationTier selectedQuantization() const { return m_selectedQuantization; }
    QString selectedQuantizationText() const;
    QList<QuantizationOptionRecord> quantizationOptions() const;
    // The tag the download would pull: the model's base tag, "-" and the precision.
    std::string selectedTag() const;
    // The selected tag is among the installed chat models.
    bool isSelectedModelReady() const;
    DownloadCard downloadCardState() const;
    // The local setup step offers "Download & Verify Model", which Return then presses.
    bool offersModelDownload() const;
    QString readyText() const;
    QString runningStatusText() const;
    double downloadProgress() const;
    QString setupErrorText() const;

    bool acknowledgeCloudExposure() const { return m_acknowledgeCloudExposure; }
    void setAcknowledgeCloudExposure(bool value);
    QStringList cloudProviders() const;
    QString apiKeyPlaceholder() const;

    QString firstMatterName() const { return m_firstMatterName; }
    void setFirstMatterName(const QString& name);
    QString inferenceModeText() const;
    QString networkPostureText() const;
    bool summaryIsCloud() const { return m_engineChoice == EngineChoice::cloud; }

    // The footer and header.
    Q_INVOKABLE void advanceOrFinish();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void skip();
    // The Return key: the step's own action, which is the primary button when it is enabled,
    // or on the local setup step "Download & Verify Model" while that is offered.
    Q_INVOKABLE void pressDefaultButton();

    // A notice's one text, for rich text: the bold title, a space and the message, escaped.
    Q_INVOKABLE QString calloutText(const QString& title, const QString& message) const;

    // The steps' controls.
    Q_INVOKABLE void selectDemoCitation(int index);
    Q_INVOKABLE void chooseEngine(vantorel::OnboardingController::Engine choice) {
        chooseEngine(static_cast<EngineChoice>(choice));
    }
    void chooseEngine(EngineChoice choice);
    Q_INVOKABLE void selectLocalModel(const QString& modelId);
    Q_INVOKABLE void selectQuantization(const QString& tier);
    Q_INVOKABLE void startModelDownload();
    Q_INVOKABLE void cancelModelDownload();
    Q_INVOKABLE void selectCloudProvider(const QString& provider);
    Q_INVOKABLE void editCloudModelId(const QString& modelId);

    // What leaving the setup step applies; finishing applies it again.
    void applyEngineConfigurationChoice();
    // Finishing: with `applyMatterRename`, the engine choice and the first Matter's name are
    // applied first; then the onboarding is recorded as done and the sheet closes.
    void completeAndClose(bool applyMatterRename);

signals:
    void appStateChanged();
    void stepChanged();
    void frameChanged();
    void demoCitationIndexChanged();
    void engineChoiceChanged();
    void localSetupChanged();
    void modelRowsChanged();
    void cloudChanged();
    void firstMatterNameChanged();
    void summaryChanged();
    // Finishing created the first Matter: the window shows this session of it.
    void selectSessionRequested(const QString& sessionId);

private:
    void takeInitialValues();
    void setCurrentStep(int step);
    void applyFirstMatterName();

    QPointer<AppState> m_appState;
    int m_currentStep = OnboardingSteps::firstStep;
    int m_demoCitationIndex = 1;
    EngineChoice m_engineChoice = EngineChoice::local;
    kestrova::OllamaModelOption m_selectedLocalModel;
    kestrova::QuantizationTier m_selectedQuantization = kestrova::QuantizationTier::q4_K_M;
    bool m_acknowledgeCloudExposure = false;
    QString m_firstMatterName;
    // A download this sheet started ends with it; one started elsewhere (the setup wizard)
    // keeps running when the sheet closes.
    bool m_startedModelDownload = false;
};

static_assert(static_cast<int>(EngineChoice::local) ==
                  static_cast<int>(OnboardingController::Engine::Local) &&
              static_cast<int>(EngineChoice::cloud) ==
                  static_cast<int>(OnboardingController::Engine::Cloud));

} // namespace vantorel

// The one application object: settings, Matters, chat sessions, the document library, the
// engine services and the chat and import runs, published to QML as properties and list models.
//
// Created once on the main thread by the shell (or a test) and handed to QML as the singleton
// "AppState" of the module "Vantorel.State": registerAppStateSingleton names the instance, and
// every QML engine that reads AppState gets that one object (create()), never owning it. Every
// published member is a Q_PROPERTY with a NOTIFY signal; lists are list models that change by
// rows; records are the typed values of RecordValues.h, modes the enums of RecordModes.h.
// Operations never throw: failures become banner texts (errorMessage, statusMessage) or answer
// texts.
//
// What a window uses:
// - Lists: `matters`, `documents`, `chatSessions` (models with the roles of their records). The
//   transcript of one session, its generating flag and its held preflight request come from
//   `sessionState(sessionId)`: a SessionState owned by this object, alive until the session is
//   deleted (its `removed()` signal fires then), with bindable `messages`, `isGenerating`,
//   `hasPendingPreflight` and `pendingPreflight`.
// - Banners: `errorMessage`, `statusMessage` (assign "" to dismiss), `isIngesting`.
// - Chat: `enqueueMessageRun(text, sessionId, false)` from the input bar, `stopGeneration`,
//   the card's `updatePendingPreflight`, `confirmPendingPreflight`, `cancelPendingPreflight`.
// - Import: `importDocuments(paths, sessionId)` from the open panel and the drop handler (local
//   absolute paths only); `addDocuments` for files handed over by the shell.
// - Sidebar and menus: createMatter, selectMatter, renameMatter, deleteMatter, createSession,
//   deleteSession, toggleDocument, setDocuments, deleteDocument, documentsInMatter,
//   sessionsInMatter, sessionRecord, documentsForSession.
// - Settings sheet: the setting properties (assignable), setEngine, setStrictLocalMode,
//   resetSystemPrompt, currentModelIdentifier; the cloud settings through selectCloudProvider,
//   updateCloudConfig, saveCloudAPIKey, clearCloudAPIKey (Save and Clear wait while
//   `cloud.isKeyCallPending`), fetchCloudModels and disableStrictLocalModeForCloud; `cloud` (a
//   CloudSettings) holds what the cloud section shows.
// - Sheets: activeCommercialSheet, isShowingOnboarding, isShowingSetupWizard.
// - Information sheet and Help menu: appVersionString, checkForUpdates and `maintenance` (a
//   MaintenanceState), openAvailableUpdateDownload, presentDiagnosticsSavePanel with
//   saveDiagnosticsReport / discardDiagnosticsReport, readLegalText.
// - Setup wizard and onboarding: `setup` (a SetupState), beginOllamaSetup, cancelOllamaSetup,
//   completeWelcomeOnboarding.
// - Shell: shutdown() once on quit, before the windows and this object are destroyed.
//
// Thread rules: main thread only. Work that waits runs on the global QThreadPool (keyring calls
// on the keyring's serial queue) through runInBackground, whose rule drops a result once this
// object is gone or a newer request of its kind was made.
#pragma once

#include "KestrovaApp/state/AppEnvironment.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/CloudSettings.h"
#include "KestrovaApp/state/EngineType.h"
#include "KestrovaApp/state/MaintenanceState.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/RecordModes.h"
#include "KestrovaApp/state/RecordValues.h"
#include "KestrovaApp/state/RetryOffers.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/PendingPreflightRequest.h"

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/model/SemanticAnchor.h"
#include "KestrovaEngine/inference/CloudProvider.h"
#include "KestrovaEngine/retrieval/BudgetSettings.h"

#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/QuantizationTier.h"
#include "KestrovaEngine/platform/WebAddress.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {
class SQLiteDatabase;
class VectorStore;
class InferenceService;
class CredentialStoring;
class OllamaManager;
class ModelThroughputStore;
class UserDefaults;
class PIIRedactionSession;
struct DocumentChunk;
} // namespace kestrova

class QQmlEngine;
class QJSEngine;

namespace vantorel {

struct LocalEngineProbe;

class SessionState;
class StoreWriter;
class RunToken;
class SetupTask;
struct LibraryRecords;

class AppState final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("KestrovaApp/state/SessionState.h")
    // Records and lists (5.101 rows 1-11)
    Q_PROPERTY(vantorel::MatterListModel* matters READ mattersModel CONSTANT)
    Q_PROPERTY(QString activeMatterId READ activeMatterId NOTIFY activeMatterIdChanged)
    Q_PROPERTY(vantorel::MatterRecord activeMatter READ activeMatterRecord NOTIFY activeMatterChanged)
    Q_PROPERTY(vantorel::DocumentListModel* documents READ documentsModel CONSTANT)
    Q_PROPERTY(vantorel::ChatSessionListModel* chatSessions READ chatSessionsModel CONSTANT)
    Q_PROPERTY(QString selectedSessionId READ selectedSessionId NOTIFY selectedSessionChanged)
    // An empty record (id "") while no session is selected; the same for the viewer's document.
    Q_PROPERTY(vantorel::ChatSessionRecord selectedSession READ selectedSessionRecord NOTIFY selectedSessionChanged)
    Q_PROPERTY(QStringList generatingSessionIds READ generatingSessionIdList NOTIFY generatingSessionIdsChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY generatingSessionIdsChanged)
    Q_PROPERTY(vantorel::DocumentRecord activeViewerDocument READ activeViewerDocumentRecord NOTIFY activeViewerDocumentChanged)
    Q_PROPERTY(vantorel::CitationTargetRecord activeCitationTarget READ activeCitationTargetRecord NOTIFY activeCitationChanged)
    Q_PROPERTY(QString activeCitationSnippet READ activeCitationSnippetText NOTIFY activeCitationChanged)
    Q_PROPERTY(QString citationTriggerId READ citationTriggerId NOTIFY activeCitationChanged)
    Q_PROPERTY(bool isIngesting READ isIngesting NOTIFY isIngestingChanged)
    // Settings and banners
    Q_PROPERTY(bool isStrictLocalMode READ isStrictLocalMode WRITE setIsStrictLocalMode NOTIFY isStrictLocalModeChanged)
    Q_PROPERTY(double hardwareRAM READ hardwareRAM CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(vantorel::Modes::Engine selectedEngineType READ selectedEngineTypeValue NOTIFY selectedEngineTypeChanged)
    // The engines' labels, indexed by Modes::Engine.
    Q_PROPERTY(QStringList engineTypes READ engineTypeTexts CONSTANT)
    Q_PROPERTY(QString customSystemPrompt READ customSystemPrompt WRITE setCustomSystemPrompt NOTIFY customSystemPromptChanged)
    // Setup state (10.101)
    Q_PROPERTY(bool isShowingOnboarding READ isShowingOnboarding WRITE setIsShowingOnboarding NOTIFY isShowingOnboardingChanged)
    Q_PROPERTY(bool isShowingSetupWizard READ isShowingSetupWizard WRITE setIsShowingSetupWizard NOTIFY isShowingSetupWizardChanged)
    Q_PROPERTY(vantorel::SetupState* setup READ setupState CONSTANT)
    // Engine and request settings
    Q_PROPERTY(QString activeOllamaModelTag READ activeOllamaModelTag NOTIFY activeOllamaModelTagChanged)
    Q_PROPERTY(bool enableThinking READ enableThinking WRITE setEnableThinking NOTIFY enableThinkingChanged)
    Q_PROPERTY(vantorel::Modes::BudgetMode tokenBudgetMode READ tokenBudgetModeValue WRITE setTokenBudgetModeValue NOTIFY tokenBudgetModeChanged)
    // The budget modes' labels ("Auto-Elastic", "Manual Cap"), indexed by Modes::BudgetMode.
    Q_PROPERTY(QStringList tokenBudgetModeLabels READ tokenBudgetModeLabels CONSTANT)
    Q_PROPERTY(int elasticCeilingTokens READ elasticCeilingTokens WRITE setElasticCeilingTokens NOTIFY elasticCeilingTokensChanged)
    Q_PROPERTY(int manualMaxOutputTokens READ manualMaxOutputTokens WRITE setManualMaxOutputTokens NOTIFY manualMaxOutputTokensChanged)
    Q_PROPERTY(int preflightThreshold READ preflightThresholdValue WRITE setPreflightThresholdValue NOTIFY preflightThresholdChanged)
    Q_PROPERTY(bool confirmCloudRequests READ confirmCloudRequests WRITE setConfirmCloudRequests NOTIFY confirmCloudRequestsChanged)
    Q_PROPERTY(bool obfuscateCloudPII READ obfuscateCloudPII WRITE setObfuscateCloudPII NOTIFY obfuscateCloudPIIChanged)
    Q_PROPERTY(bool isActiveCloudEndpointBlockedByStrictLocalMode READ isActiveCloudEndpointBlockedByStrictLocalMode NOTIFY engineConfigurationChanged)
    Q_PROPERTY(QStringList installedOllamaModels READ installedOllamaModels NOTIFY installedOllamaModelsChanged)
    // The answers cut at an output limit that a retry may raise.
    Q_PROPERTY(vantorel::RetryOffers* retryOffers READ retryOffersObject CONSTANT)
    // Cloud settings
    Q_PROPERTY(vantorel::CloudSettings* cloud READ cloudSettings CONSTANT)
    // Information sheet and updates (SheetTab.None: closed)
    Q_PROPERTY(vantorel::SheetTab::Value activeCommercialSheet READ activeCommercialSheetValue WRITE
                   setActiveCommercialSheetValue NOTIFY activeCommercialSheetChanged)
    Q_PROPERTY(vantorel::MaintenanceState* maintenance READ maintenanceState CONSTANT)
    Q_PROPERTY(QString appVersionString READ appVersionString CONSTANT)

public:
    // Builds every collaborator the environment leaves out, reads the settings, opens the
    // database and loads the library (the whole start-up of the application state).
    // No default: a default-constructible singleton type is built by each QML engine itself,
    // and create() below would never be asked.
    explicit AppState(AppEnvironment environment, QObject* parent = nullptr);
    ~AppState() override;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;
    // The QML engine's factory of the singleton: the instance registerAppStateSingleton named,
    // the same for every engine and owned by C++ (no engine deletes it); null before that.
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // --- Records for C++ callers (controllers, runs, tests) ---
    const std::vector<kestrova::Matter>& matterList() const;
    const std::vector<kestrova::Document>& documentList() const;
    const std::vector<kestrova::ChatSession>& sessionList() const;
    const std::optional<kestrova::ChatSession>& selectedSession() const { return m_selectedSession; }
    std::vector<kestrova::ChatMessage> messages(const std::string& sessionId) const;
    const std::optional<kestrova::Document>& activeViewerDocument() const { return m_activeViewerDocument; }
    const std::optional<kestrova::SemanticAnchor>& activeCitationTarget() const { return m_activeCitationTarget; }
    const std::optional<std::string>& activeCitationSnippet() const { return m_activeCitationSnippet; }
    kestrova::Matter activeMatter() const;
    std::vector<kestrova::Document> documents(const std::string& inMatter) const;
    std::vector<kestrova::ChatSession> sessions(const std::string& inMatter) const;
    std::optional<kestrova::ChatSession> session(const std::string& sessionId) const;
    std::vector<kestrova::Document> documentsFor(const std::string& sessionId) const;
    bool isGenerating(const std::string& sessionId) const;
    EngineType selectedEngine() const { return m_selectedEngineType; }
    kestrova::TokenBudgetMode tokenBudgetMode() const { return m_tokenBudgetMode; }
    void setTokenBudgetMode(kestrova::TokenBudgetMode mode);
    kestrova::PreflightThresholdOption preflightThreshold() const { return m_preflightThreshold; }
    void setPreflightThreshold(kestrova::PreflightThresholdOption option);
    const std::optional<PendingPreflightRequest>& pendingPreflight(const std::string& sessionId) const;
    std::shared_ptr<kestrova::InferenceService> inferenceService() const { return m_inferenceService; }
    std::shared_ptr<kestrova::InferenceService> embeddingService() const { return m_embeddingService; }
    kestrova::VectorStore& vectorStore() const { return *m_vectorStore; }
    kestrova::OllamaManager& ollamaManager() const { return *m_ollamaManager; }
    kestrova::UserDefaults& userDefaults() const { return *m_userDefaults; }
    const std::optional<std::string>& persistenceWarningMessage() const { return m_persistenceWarningMessage; }
    // The ordered writer every store write goes through.
    StoreWriter& storeWriter() const { return *m_storeWriter; }
    // Blocks until every store and settings write queued so far has run: for shutdown and tests.
    void waitForPendingWrites();

    // --- For the runs (chat, import, setup): what they read and change as they go ---
    const std::string& activeMatterKey() const { return m_activeMatterId; }
    bool hasMatter(const std::string& matterId) const;
    // A document the import stored joins the library list.
    void appendDocument(const kestrova::Document& document);
    void setActiveViewerDocument(std::optional<kestrova::Document> document);
    void replaceSession(const kestrova::ChatSession& session);
    // Files being ingested now: the banner shows an import while there are any.
    int activeIngestionCount() const { return m_activeIngestionCount; }
    void adjustIngestionCount(int delta);
    // The settings writer's queue (the throughput measurements go there) and the store of
    // measured model speeds.
    StoreWriter& settingsWriter() const { return *m_settingsWriter; }
    kestrova::ModelThroughputStore& throughputStore() const { return *m_throughputStore; }
    // Whether the run `runId` still owns the session's answer, and its release.
    bool runOwnsSession(const std::string& sessionId, const QUuid& runId) const;
    void releaseTaskOwnership(const std::string& sessionId, const QUuid& runId);
    // The retry offers of answers cut at their output limit.
    RetryOffers& retryOffers() const { return *m_retryOffers; }
    RetryOffers* retryOffersObject() const { return m_retryOffers; }

    // --- QML: records and lists ---
    MatterListModel* mattersModel() const { return m_matters; }
    DocumentListModel* documentsModel() const { return m_documents; }
    ChatSessionListModel* chatSessionsModel() const { return m_chatSessions; }
    QString activeMatterId() const { return QString::fromStdString(m_activeMatterId); }
    MatterRecord activeMatterRecord() const;
    QString selectedSessionId() const;
    ChatSessionRecord selectedSessionRecord() const;
    QStringList generatingSessionIdList() const;
    bool isGenerating() const { return !m_generatingSessionIds.empty(); }
    DocumentRecord activeViewerDocumentRecord() const;
    CitationTargetRecord activeCitationTargetRecord() const;
    QString activeCitationSnippetText() const;
    QString citationTriggerId() const { return m_citationTriggerId.toString(QUuid::WithoutBraces); }
    bool isIngesting() const { return m_isIngesting; }

    // The per-session helper of a session (transcript, generating flag, held request); null
    // for an unknown session. Owned by this object.
    Q_INVOKABLE vantorel::SessionState* sessionState(const QString& sessionId);
    SessionState* sessionStateFor(const std::string& sessionId) const;

    // --- QML: settings ---
    bool isStrictLocalMode() const { return m_isStrictLocalMode; }
    void setIsStrictLocalMode(bool value);
    double hardwareRAM() const { return m_hardwareRAM; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& text);
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString& text);
    QString selectedEngineTypeText() const { return rawValueText(m_selectedEngineType); }
    Modes::Engine selectedEngineTypeValue() const { return Modes::toQml(m_selectedEngineType); }
    QStringList engineTypeTexts() const;
    QString customSystemPrompt() const { return m_customSystemPrompt; }
    void setCustomSystemPrompt(const QString& text);
    QString activeOllamaModelTag() const { return QString::fromStdString(m_activeOllamaModelTag); }
    bool enableThinking() const { return m_enableThinking; }
    void setEnableThinking(bool value);
    QString tokenBudgetModeText() const;
    void setTokenBudgetModeText(const QString& label);
    Modes::BudgetMode tokenBudgetModeValue() const { return Modes::toQml(m_tokenBudgetMode); }
    void setTokenBudgetModeValue(Modes::BudgetMode mode) { setTokenBudgetMode(Modes::fromQml(mode)); }
    QStringList tokenBudgetModeLabels() const;
    int elasticCeilingTokens() const { return m_elasticCeilingTokens; }
    void setElasticCeilingTokens(int value);
    int manualMaxOutputTokens() const { return m_manualMaxOutputTokens; }
    void setManualMaxOutputTokens(int value);
    int preflightThresholdValue() const;
    void setPreflightThresholdValue(int raw);
    bool confirmCloudRequests() const { return m_confirmCloudRequests; }
    void setConfirmCloudRequests(bool value);
    bool obfuscateCloudPII() const { return m_obfuscateCloudPII; }
    void setObfuscateCloudPII(bool value);
    bool isActiveCloudEndpointBlockedByStrictLocalMode() const;
    QStringList installedOllamaModels() const { return m_installedOllamaModels; }
    void setInstalledOllamaModels(const QStringList& tags);
    // The cloud provider settings (provider, address, model, key field, fetched models).
    CloudSettings& cloud() const { return *m_cloud; }
    CloudSettings* cloudSettings() const { return m_cloud; }
    std::optional<CommercialSheetTab> activeCommercialSheet() const {
        return m_activeCommercialSheet;
    }
    void setActiveCommercialSheet(std::optional<CommercialSheetTab> tab);
    SheetTab::Value activeCommercialSheetValue() const {
        return SheetTab::toQml(m_activeCommercialSheet);
    }
    void setActiveCommercialSheetValue(SheetTab::Value tab) {
        setActiveCommercialSheet(SheetTab::fromQml(tab));
    }
    // The update check's and the diagnostics report's state.
    MaintenanceState& maintenance() const { return *m_maintenanceState; }
    MaintenanceState* maintenanceState() const { return m_maintenanceState; }

    // --- QML: setup state ---
    bool isShowingOnboarding() const { return m_isShowingOnboarding; }
    void setIsShowingOnboarding(bool value);
    bool isShowingSetupWizard() const { return m_isShowingSetupWizard; }
    void setIsShowingSetupWizard(bool value);
    // The local engine setup's state (runs, progress, failure, allowance).
    SetupState& setup() const { return *m_setup; }
    SetupState* setupState() const { return m_setup; }
    Q_INVOKABLE void markOnboardingPromptCompleted();
    Q_INVOKABLE void resetSetupState();

    // --- Local engine setup run ---
    // Begins a run that makes the local Ollama engine usable with the model at the precision
    // (server check, install, start, readiness wait, pull, selection) and returns at once; the
    // run reports only through the setup state. A caller that begins it at the user's explicit
    // request to download sets the setup state's allowOneTimeDownload to true just before.
    void beginOllamaSetup(const kestrova::OllamaModelOption& model,
                          kestrova::QuantizationTier quantization);
    // QML form: the model by its id among the offered models, the precision by its raw value
    // ("q4_K_M", "q8_0"); any other id or precision begins nothing.
    Q_INVOKABLE void beginOllamaSetup(const QString& modelId, const QString& quantization);
    // Begins a run as beginOllamaSetup does; the future finishes when that run's task has ended.
    QFuture<void> startOllamaSetup(const kestrova::OllamaModelOption& model,
                                   kestrova::QuantizationTier quantization);
    // Ends the running setup at once ("Setup canceled."); the same values with no run active.
    Q_INVOKABLE void cancelOllamaSetup();
    // The run `runId` has ended: the task that executes it is let go (when it is the current one).
    void releaseSetupTask(const QUuid& runId);
    // The onboarding finished or skipped: marks both first-run keys, ends a running setup (or
    // resets the setup state) and closes the onboarding. A setup the onboarding did not start
    // (`endRunningSetup` false) runs on: nobody asked to stop that download.
    Q_INVOKABLE void completeWelcomeOnboarding(bool endRunningSetup = true);

    // --- Matters, sessions and the library ---
    // The records these return and list are the values of RecordValues.h (lists: one record
    // value per element).
    Q_INVOKABLE vantorel::MatterRecord createMatter(const QString& name, bool select);
    // The session the Matter's selection lands on.
    Q_INVOKABLE vantorel::ChatSessionRecord selectMatter(const QString& id);
    Q_INVOKABLE void renameMatter(const QString& id, const QString& newName);
    Q_INVOKABLE void deleteMatter(const QString& id);
    // An empty matterId means the active Matter.
    Q_INVOKABLE vantorel::ChatSessionRecord createSession(const QString& title,
                                                          const QStringList& documentIds,
                                                          const QString& matterId,
                                                          bool selectInMainState);
    Q_INVOKABLE void deleteSession(const QString& id);
    Q_INVOKABLE void selectSession(const QString& id);
    Q_INVOKABLE void toggleDocument(const QString& documentId, const QString& inSession);
    Q_INVOKABLE void setDocuments(const QStringList& documentIds, const QString& forSession);
    Q_INVOKABLE void stopGeneration(const QString& forSession);
    Q_INVOKABLE void deleteDocument(const QString& documentId);
    Q_INVOKABLE void selectDocument(const QString& documentId);
    Q_INVOKABLE QList<vantorel::DocumentRecord> documentsInMatter(const QString& matterId) const;
    Q_INVOKABLE QList<vantorel::ChatSessionRecord> sessionsInMatter(const QString& matterId) const;
    // An empty record (id "") for an unknown session.
    Q_INVOKABLE vantorel::ChatSessionRecord sessionRecord(const QString& sessionId) const;
    Q_INVOKABLE QList<vantorel::DocumentRecord> documentsForSession(const QString& sessionId) const;
    Q_INVOKABLE bool isSessionGenerating(const QString& sessionId) const;
    kestrova::Matter createMatter(const std::string& name, bool select);
    kestrova::ChatSession selectMatter(const std::string& id);
    kestrova::ChatSession createSession(const std::string& title,
                                        const std::vector<std::string>& documentIds,
                                        const std::optional<std::string>& matterId,
                                        bool selectInMainState);

    // --- Engine selection ---
    Q_INVOKABLE void setEngine(vantorel::Modes::Engine engine, const QString& modelTag = {});
    void setEngine(EngineType engine, const std::optional<std::string>& modelTag);
    Q_INVOKABLE void setStrictLocalMode(bool value);
    Q_INVOKABLE QString currentModelIdentifier() const;
    Q_INVOKABLE void resetSystemPrompt();

    // --- Cloud provider settings (every keyring call and the model fetch run on workers;
    // a result for a provider, address or fetch that is no longer current is dropped) ---
    Q_INVOKABLE void selectCloudProvider(const QString& provider);
    void selectCloudProvider(kestrova::CloudProvider provider);
    // An invalid QVariant (undefined or null from QML) leaves that setting alone.
    Q_INVOKABLE void updateCloudConfig(const QVariant& baseURL, const QVariant& modelId);
    void updateCloudConfig(const std::optional<std::string>& baseURL,
                           const std::optional<std::string>& modelId);
    Q_INVOKABLE void saveCloudAPIKey(const QString& key);
    Q_INVOKABLE void clearCloudAPIKey();
    Q_INVOKABLE void fetchCloudModels();
    // The cloud section's "Disable": Strict Local Mode off and the engine rebuilt.
    Q_INVOKABLE void disableStrictLocalModeForCloud();
    // http or https with a host, read by the address parser the runners use.
    static bool isValidHTTPURL(const std::string& text);

    // --- Chat runs ---
    // Starts a run for the trimmed text; false when the text is blank. An empty sessionId means
    // the selected session.
    Q_INVOKABLE bool enqueueMessageRun(const QString& text, const QString& sessionId,
                                       bool bypassPreflightGate);
    Q_INVOKABLE void sendMessage(const QString& text, const QString& sessionId);
    // An invalid QVariant leaves the value as the request holds it. mode: "Auto-Elastic" or
    // "Manual Cap".
    Q_INVOKABLE void updatePendingPreflight(const QString& sessionId, const QVariant& mode,
                                            const QVariant& manualCapTokens,
                                            const QVariant& enableThinking);
    Q_INVOKABLE void confirmPendingPreflight(const QString& sessionId,
                                             const QVariant& useThinkingOverride);
    // The held question, or null when nothing was held.
    Q_INVOKABLE QVariant cancelPendingPreflight(const QString& sessionId);
    // Runs the answer's request again into the same message with a doubled output limit (held
    // at the gate first when it is now bound for the cloud and cloud requests are confirmed).
    // Returns at once.
    Q_INVOKABLE void retryWithExpandedBudget(const QString& sessionId, const QString& messageId);

    // --- Import ---
    // Local absolute paths (or file: URLs) of files and folders; an empty session id means the
    // selected session. Returns at once with the import's id (0 when no import starts); the
    // outcome arrives in the banners and the library, and importFinished() fires with the id
    // of the last document imported ("" for none) and the import's id.
    Q_INVOKABLE int importDocuments(const QStringList& paths, const QString& attachToSessionId);
    // The same for files opened with the application: an empty session id means no session,
    // the documents go into the active Matter's library only.
    Q_INVOKABLE void addDocuments(const QStringList& paths, const QString& attachToSessionId);

    // --- Background embedding upgrade ---
    // Re-embeds, on a worker, every stored chunk made by another embedding model than the
    // current one. Returns at once; reembeddingFinished() fires when it has ended (a failure
    // is shown as a banner unless one is already shown).
    Q_INVOKABLE void reembedMismatchedDocumentsIfNeeded();

    // --- Launch ---
    // The launch check of the local engine: makes sure a local Ollama server runs when its
    // executable is installed, takes stock of its models, corrects the model tag, explains in
    // the banner why the local engine cannot be used, opens the onboarding or the setup wizard
    // when due, and ends with the background embedding upgrade. Returns at once; construction
    // starts it once (unless the environment says otherwise).
    Q_INVOKABLE void bootstrapLocalOllama();

    // --- Shell ---
    // Stops every run and import, waits (bounded) for the workers, saves answers cut short and
    // stops the Ollama servers this process started. Call once, before destruction.
    Q_INVOKABLE void shutdown();

    // --- Maintenance: update check, diagnostics report, legal texts (AppStateMaintenance.cpp) ---
    // The running version: the build's setting, trimmed; "1.0.0" when that is empty.
    QString appVersionString() const;
    // Checks `feedURL` ("" = the build's feed) for a newer release on a worker and publishes
    // the outcome in the update properties. Returns at once; does nothing while a check runs.
    Q_INVOKABLE void checkForUpdates(const QString& feedURL = {});
    // Opens the found release's download address in the browser (https only).
    Q_INVOKABLE void openAvailableUpdateDownload() const;
    // Gathers the diagnostics report on a worker, stamped now; the maintenance state's
    // diagnosticsReportReady() fires when it is there for the save panel to save or discard.
    Q_INVOKABLE void presentDiagnosticsSavePanel();
    // Writes the gathered report to a local file on a worker, atomically; the outcome arrives
    // in statusMessage or errorMessage, then diagnosticsExportFinished() of the maintenance
    // state fires.
    Q_INVOKABLE void saveDiagnosticsReport(const QUrl& destination);
    Q_INVOKABLE void discardDiagnosticsReport();
    // Reads the legal text of a tab (Privacy or Terms) afresh on a worker; legalTextRead()
    // brings its Markdown.
    Q_INVOKABLE void readLegalText(vantorel::SheetTab::Value tab);
Q_SIGNALS:
    void legalTextRead(vantorel::SheetTab::Value tab, const QString& markdown);
private:
    void initMaintenance(AppEnvironment& environment);
    MaintenanceEnvironment m_maintenance;
    std::filesystem::path m_maintenanceSupportFolder;
    MaintenanceState* m_maintenanceState = new MaintenanceState(this);
    std::stop_source m_maintenanceStop;

Q_SIGNALS:
    void activeMatterIdChanged();
    void activeMatterChanged();
    void selectedSessionChanged();
    void generatingSessionIdsChanged();
    void activeViewerDocumentChanged();
    void activeCitationChanged();
    void isIngestingChanged();
    void isStrictLocalModeChanged();
    void errorMessageChanged();
    void statusMessageChanged();
    void selectedEngineTypeChanged();
    void customSystemPromptChanged();
    void isShowingOnboardingChanged();
    void isShowingSetupWizardChanged();
    void activeOllamaModelTagChanged();
    void enableThinkingChanged();
    void tokenBudgetModeChanged();
    void elasticCeilingTokensChanged();
    void manualMaxOutputTokensChanged();
    void preflightThresholdChanged();
    void confirmCloudRequestsChanged();
    void obfuscateCloudPIIChanged();
    void engineConfigurationChanged();
    void installedOllamaModelsChanged();
    void activeCommercialSheetChanged();
    // A session's transcript, generating flag or held request changed.
    void sessionStateChanged(const QString& sessionId);
    // One importDocuments call ended; lastDocumentId is "" when no file was imported.
    void importFinished(const QString& lastDocumentId, int importId);
    // A document left the library: every window showing it lets it go.
    void documentDeleted(const QString& documentId);
    // A chat run ended (answer stored, failed, stopped, held at the gate or superseded).
    void chatRunEnded(const QString& sessionId);
    // The background embedding upgrade ended (done, failed or stopped).
    void reembeddingFinished();

private:
    // construction
    void openDatabase(const AppEnvironment& environment);
    void readSettings();
    void loadLibrary(LibraryRecords records, const std::optional<std::string>& storedMatter);
    // The transcripts the start did not read, read on the store writer's queue and added to
    // their sessions when they arrive; a read failure there stops every write to the file.
    // Reads ahead on the writer's queue what the first question would otherwise wait for: the
    // vectors of the chat shown first, then, unless a question has come meanwhile, the
    // full-text row map and the index's word counts.
    void prepareSearches();
    // The session's documents that a question's retrieval searches: those still in its Matter.
    std::vector<std::string> searchedDocumentIds(const kestrova::ChatSession& session) const;
    void loadRemainingTranscripts(std::vector<std::string> sessionIds,
                                  std::optional<std::filesystem::path> libraryFile);
    void applyRemainingTranscripts(std::map<std::string, std::vector<kestrova::ChatMessage>> transcripts,
                                   const std::optional<std::string>& failure);
    std::shared_ptr<kestrova::InferenceService> makeChatService() const;

    // settings writes: on the settings writer, a failure shown once
    void writeSetting(const std::string& key, std::variant<bool, std::int64_t, std::string> value);
    // Keeps `value` in `field`, writes it under `key` as `stored`, and emits `changed` when it
    // differs.
    template <typename T, typename Stored>
    void persistSetting(T& field, T value, const std::string& key, Stored stored,
                        void (AppState::*changed)());
    void showSettingsWriteFailure(const QString& description);

    // published-state helpers
    void setActiveMatterId(const std::string& id);
    void setSelectedSession(std::optional<kestrova::ChatSession> session);
    void clearCitation();
    void setGenerating(const std::string& sessionId, bool generating);
    void setPendingPreflight(const std::string& sessionId, std::optional<PendingPreflightRequest> request);
    SessionState* ensureSessionState(const std::string& sessionId);
    void dropSessionState(const std::string& sessionId);

    // engine configuration
    void applyActiveEngineConfiguration();
    static std::shared_ptr<kestrova::InferenceService>
    makeCloudService(kestrova::CloudProvider provider, const std::string& baseURLString,
                     const std::string& modelId, const std::optional<std::string>& apiKey,
                     bool isStrictLocalMode);
    std::string currentModelLabel() const;
    // cloud settings (AppStateCloud.cpp)
    void assignCloudProvider(kestrova::CloudProvider provider);
    void assignCloudBaseURL(const std::string& text);
    void assignCloudModelId(const std::string& text);
    void rebuildIfCloudEngine();
    // Reads the provider's key on a worker into an empty key field, unless the provider or the
    // field has changed by then.
    void loadCloudAPIKeyInBackground(kestrova::CloudProvider provider);
    // Runs a save (a key) or a removal (none) on a worker; applied only while the provider is
    // still the selected one.
    void runCloudKeyCall(kestrova::CloudProvider provider, std::optional<std::string> key);
    // The address a cloud request goes to: the trimmed text, else the provider's default; none
    // for the custom provider without an address of its own.
    static std::optional<std::string> effectiveCloudBaseURL(kestrova::CloudProvider provider,
                                                            const std::string& baseURL);
    // store writes through the ordered writer; a failure shown as "Failed to ...: " text
    void reportStoreFailure(const QString& description);

    // chat runs: scheduling and preparation (AppStateChat*.cpp)
    std::shared_ptr<RunToken> startSessionTask(const std::string& sessionId);
    bool canProceedWithRun(const std::string& sessionId, const std::shared_ptr<RunToken>& run);
    void prepareAndMaybeRunMessage(const std::string& text, const std::string& sessionId,
                                   std::shared_ptr<RunToken> run, bool bypassPreflightGate);
    void finishPreparation(const std::string& text, const std::string& sessionId,
                           std::shared_ptr<RunToken> run, bool bypassPreflightGate,
                           std::vector<kestrova::DocumentChunk> chunks);
    void executePreparedRequest(PendingPreflightRequest request, std::optional<int> overrideMaxTokens,
                                std::optional<std::string> replacingMessageId, bool appendUserTurn,
                                std::shared_ptr<RunToken> run);
    void appendUserMessageAndUpdateSession(const std::string& text, const std::string& sessionId);
    void runRetryInPlace(PendingPreflightRequest request, const OutputLimitRetry& retry);
    void dropRequestsCarryingDocument(const std::string& documentId);

    // launch check: the probe runs on a worker, its outcome is applied here
    void applyLocalEngineProbe(const LocalEngineProbe& probe, std::uint64_t setupRunsAtStart);
    void showEngineMessage(const std::string& text);

    // chat runs: gate and held requests
    std::optional<std::string> strictLocalValidationErrorIfBlocked() const;
    bool gateLetsRun(const PendingPreflightRequest& request, bool bypassPreflightGate) const;
    void refreshPendingRequest(PendingPreflightRequest& request, std::optional<bool> enableThinking);
    // The masking count (cloud engine with masking on) and the estimate, from the request's
    // own prompts, passages, history, mode, caps and thinking flag.
    void countMaskingAndEstimate(PendingPreflightRequest& request) const;
    void refreshActivePendingPreflights();

    // import
    int runImport(std::vector<std::filesystem::path> paths,
                  std::optional<std::string> attachToSessionId, bool selectedSessionWhenNone);

    // collaborators
    std::shared_ptr<kestrova::UserDefaults> m_userDefaults;
    std::unique_ptr<kestrova::SQLiteDatabase> m_database;
    std::unique_ptr<kestrova::VectorStore> m_vectorStore;
    std::shared_ptr<kestrova::InferenceService> m_inferenceService;
    std::shared_ptr<kestrova::InferenceService> m_embeddingService;
    std::unique_ptr<kestrova::OllamaManager> m_ollamaManager;
    std::shared_ptr<kestrova::CredentialStoring> m_credentialStore;
    std::unique_ptr<kestrova::ModelThroughputStore> m_throughputStore;
    std::unique_ptr<StoreWriter> m_storeWriter;
    std::unique_ptr<StoreWriter> m_settingsWriter;
    // Set once a question's retrieval has begun: the start's reading ahead then leaves the
    // full-text map to the searches, which make what they need of it themselves.
    std::shared_ptr<std::atomic<bool>> m_retrievalBegun =
        std::make_shared<std::atomic<bool>>(false);
    AppEnvironment::Endpoints m_endpoints;
    bool m_injectedChatService = false;

    // published state
    MatterListModel* m_matters = nullptr;
    DocumentListModel* m_documents = nullptr;
    ChatSessionListModel* m_chatSessions = nullptr;
    std::string m_activeMatterId;
    std::optional<kestrova::ChatSession> m_selectedSession;
    std::map<std::string, SessionState*> m_sessionStates;
    std::set<std::string> m_generatingSessionIds;
    std::optional<kestrova::Document> m_activeViewerDocument;
    std::optional<kestrova::SemanticAnchor> m_activeCitationTarget;
    std::optional<std::string> m_activeCitationSnippet;
    QUuid m_citationTriggerId;
    bool m_isIngesting = false;
    bool m_isStrictLocalMode = true;
    double m_hardwareRAM = 0;
    QString m_errorMessage;
    QString m_statusMessage;
    EngineType m_selectedEngineType = EngineType::ollama;
    QString m_customSystemPrompt;
    bool m_isShowingOnboarding = false;
    bool m_isShowingSetupWizard = false;
    SetupState* m_setup = new SetupState(this);
    std::string m_activeOllamaModelTag;
    bool m_enableThinking = true;
    kestrova::TokenBudgetMode m_tokenBudgetMode = kestrova::TokenBudgetMode::autoElastic;
    int m_elasticCeilingTokens = 16384;
    int m_manualMaxOutputTokens = 8192;
    kestrova::PreflightThresholdOption m_preflightThreshold = kestrova::PreflightThresholdOption::seconds15;
    bool m_confirmCloudRequests = true;
    bool m_obfuscateCloudPII = true;
    RetryOffers* m_retryOffers = new RetryOffers(this);
    QStringList m_installedOllamaModels;
    CloudSettings* m_cloud = new CloudSettings(this);
    std::stop_source m_cloudCallsStop;
    std::optional<CommercialSheetTab> m_activeCommercialSheet;

    // private bookkeeping
    int m_activeIngestionCount = 0;
    struct ActiveRun {
        QUuid runId;
        std::shared_ptr<RunToken> token;
    };
    std::map<std::string, ActiveRun> m_activeTasksBySession;
    std::optional<std::string> m_persistenceWarningMessage;
    bool m_settingsWriteFailureShown = false;
    bool m_isShutDown = false;
    std::chrono::milliseconds m_serverReadyTimeout{10000};
    // The task that executes the current setup run; where a run installs the engine from and
    // how long it waits for the server.
    std::shared_ptr<SetupTask> m_activeSetupTask;
    std::optional<kestrova::WebAddress> m_setupArchiveURL;
    std::chrono::milliseconds m_setupServerReadyTimeout{15000};
    // Stops every import of this object's life at shutdown.
    std::stop_source m_importStop;
    int m_lastImportId = 0;
};

// Makes `state` the singleton "AppState" for every engine made from now on (until another state
// is named or `state` is destroyed). The module "Vantorel.State" that declares it is registered
// by the shell's registerAppModules().
void registerAppStateSingleton(AppState* state);

} // namespace vantorel

// Construction, teardown, the settings and their write rules, and the published-state helpers.
#include "KestrovaApp/state/AppState.h"

#include "KestrovaApp/state/AppLog.h"
#include "KestrovaApp/state/MainThreadPost.h"
#include "KestrovaApp/state/RunToken.h"
#include "KestrovaApp/state/DatabaseLocation.h"
#include "KestrovaApp/state/LibraryRecords.h"
#include "KestrovaApp/state/RecordLists.h"
#include "KestrovaApp/state/QtConversions.h"
#include "KestrovaApp/state/SessionState.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/SetupTask.h"
#include "KestrovaApp/state/SettingsKeys.h"
#include "KestrovaApp/state/SettingsReader.h"
#include "KestrovaApp/state/StoreWriter.h"

#include "KestrovaEngine/inference/HardwareDetector.h"
#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/inference/LlamaMetalEngine.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/MemoryLimit.h"
#include "KestrovaEngine/platform/SupportFolder.h"
#include "KestrovaEngine/platform/UserDefaults.h"
#include "KestrovaEngine/platform/Uuid.h"
#include "KestrovaEngine/platform/WebAddress.h"
#include "KestrovaEngine/retrieval/ContextAssembler.h"
#include "KestrovaEngine/retrieval/ModelThroughputStore.h"
#include "KestrovaEngine/storage/KeychainService.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <QQmlEngine>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

namespace vantorel {

namespace K = SettingsKeys;

// The order of construction carries dependencies. The settings domain comes before readSettings(),
// and that before the chat service, which depends on the chosen engine. The database and its store
// come before the writers, and both writers before loadLibrary(), which already queues a settings
// write and, for an empty library, the save of a first session.
AppState::AppState(AppEnvironment environment, QObject* parent)
    : QObject(parent), m_endpoints(environment.endpoints), m_matters(new MatterListModel(this)),
      m_documents(new DocumentListModel(this)), m_chatSessions(new ChatSessionListModel(this)),
      m_activeMatterId(kestrova::Matter::defaultId), m_citationTriggerId(QUuid::createUuid()),
      m_customSystemPrompt(qs(kestrova::ContextAssembler::defaultSystemPrompt)) {
    // Gives the initial active id a matching row until loadLibrary() replaces the list with the
    // stored matters.
    m_matters->append(kestrova::Matter::defaultMatter());

    // One settings domain per process, shared with the throughput store: two domains over one
    // file would each write back their own copy and erase the other's keys.
    m_userDefaults = environment.userDefaults
                         ? environment.userDefaults
                         : std::make_shared<kestrova::UserDefaults>(
                               kestrova::UserDefaults::standardFilePath());
    m_throughputStore = std::make_unique<kestrova::ModelThroughputStore>(m_userDefaults);

    const std::uint64_t memory =
        environment.physicalMemoryBytes.value_or(kestrova::physicalMemory());
    // Needed before readSettings(), which hands it to the reader of the stored settings.
    m_hardwareRAM = kestrova::HardwareDetector(memory).physicalMemoryGB;

    // An address that does not parse falls back to the default local one, both here and for the
    // embedding service below. The fallback is dereferenced unchecked, so that literal must stay a
    // valid address.
    auto ollamaRoot = kestrova::WebAddress::parse(m_endpoints.ollamaRoot);
    m_ollamaManager = std::make_unique<kestrova::OllamaManager>(
        ollamaRoot ? *ollamaRoot : *kestrova::WebAddress::parse("http://127.0.0.1:11434"),
        environment.ollamaSession ? environment.ollamaSession : kestrova::HttpSession::shared(),
        environment.ollamaLocations.value_or(kestrova::OllamaManager::Locations::standard()),
        environment.ollamaRelease.value_or(kestrova::OllamaReleaseSettings::standard()));
    m_serverReadyTimeout = environment.serverReadyTimeout;
    if (environment.ollamaArchiveURL) {
        m_setupArchiveURL = kestrova::WebAddress::parse(*environment.ollamaArchiveURL);
    }
    m_setupServerReadyTimeout = environment.setupServerReadyTimeout;
    m_credentialStore = environment.credentialStore
                            ? environment.credentialStore
                            : std::make_shared<kestrova::KeychainService>();

    readSettings();

    m_embeddingService = environment.embeddingService;
    if (!m_embeddingService) {
        m_embeddingService = kestrova::LlamaMetalEngine::create({
            .baseURL = ollamaRoot ? *ollamaRoot : *kestrova::WebAddress::parse("http://127.0.0.1:11434"),
            .chatModel = "qwen2.5:7b",
            .embeddingModel = "apple-nlembedding",
            .embeddingDimension = 384,
            .session = kestrova::HttpSession::shared(),
            .idleTimeout = 300,
            .autoStartGuardrail = true,
            .fallbackToExtractive = true,
        });
    }

    // Names the library on disk that this state writes to. It stays empty for an injected database
    // and is cleared when the library proves unreadable; the store writer then gets no spool
    // folder and later warnings carry no file.
    std::optional<std::filesystem::path> libraryFile;
    if (environment.database) {
        m_database = std::move(environment.database);
    } else {
        auto opened = openApplicationDatabase(
            environment.supportFolder.value_or(kestrova::applicationSupportDirectory()));
        m_database = std::move(opened.database);
        m_persistenceWarningMessage = opened.warning;
        libraryFile = opened.file;
    }
    m_vectorStore = std::make_unique<kestrova::VectorStore>(*m_database);
    auto storedMatter = m_userDefaults->stringValue(K::activeMatterId);
    // The earlier key counts only when the current one is absent.
    if (!storedMatter) {
        storedMatter = m_userDefaults->stringValue(K::earlierActiveMatterId);
    }
    LibraryRecords records;
    try {
        records = readLibraryRecords(*m_vectorStore, storedMatter);
    } catch (...) {
        // A library that cannot be read whole is not used at all: shown with its documents or
        // chats missing, it would take the next chat and import into the damaged file. The file
        // stays exactly as it is for the user (or a repair tool) to rescue.
        m_persistenceWarningMessage = unreadableLibraryWarning(
            libraryFile, kestrova::describeException(std::current_exception()), true);
        // Cleared only after the warning has used it, so that from here on nothing treats the
        // unreadable library's folder as the place to write to.
        libraryFile.reset();
        // The store was built over the old database, so it goes first: the next assignment
        // destroys that database.
        m_vectorStore.reset();
        m_database = openTemporaryDatabase();
        m_vectorStore = std::make_unique<kestrova::VectorStore>(*m_database);
        records = readLibraryRecords(*m_vectorStore, storedMatter);
    }
    // The writer keeps a raw pointer to the store, so it is made only now, when the fallback above
    // can no longer replace the store.
    m_storeWriter = std::make_unique<StoreWriter>(
        "org.torvikinc.Vantorel.store", m_vectorStore.get(), this,
        [this](const QString& description) { reportStoreFailure(description); });
    if (libraryFile) {
        m_storeWriter->setSpoolFolder(libraryFile->parent_path());
    }
    // A queue of its own, without a store: settings do not wait behind the transcript read, and
    // refuseWrites() on the library's writer does not stop them.
    m_settingsWriter = std::make_unique<StoreWriter>(
        "org.torvikinc.Vantorel.settings", nullptr, this,
        [this](const QString& description) { showSettingsWriteFailure(description); });

    // The credential store is asked here only when the cloud engine is selected, and before
    // makeChatService() runs below. A missing key becomes an empty input.
    if (m_selectedEngineType == EngineType::cloud) {
        const auto key = m_credentialStore->loadAPIKey(
            std::string(kestrova::rawValue(m_cloud->provider())));
        m_cloud->setApiKeyInput(qs(key.value_or("")));
    }
    m_injectedChatService = environment.inferenceService != nullptr;
    m_inferenceService =
        m_injectedChatService ? environment.inferenceService : makeChatService();

    // Assigned without the setter, since nothing can be connected to this object's signals during
    // construction.
    if (m_persistenceWarningMessage) {
        m_errorMessage = qs(*m_persistenceWarningMessage);
    }
    // Sessions without an entry in the map have not had their messages read yet. With sessions A,
    // B and C and an entry only for A, B and C are left for loadRemainingTranscripts(). An entry
    // with no messages counts as read. The ids are collected before the records are moved away
    // below.
    std::vector<std::string> later;
    for (const auto& session : records.sessions) {
        if (records.messagesBySession.count(session.id) == 0) {
            later.push_back(session.id);
        }
    }
    loadLibrary(std::move(records), storedMatter);
    loadRemainingTranscripts(std::move(later), libraryFile);
    prepareSearches();
    initMaintenance(environment);
    if (environment.startsLaunchCheck) {
        // The launch task: after construction, and never once this object is gone.
        QTimer::singleShot(0, this, [this] { bootstrapLocalOllama(); });
    }
}

AppState::~AppState() {
    // Returns at once when shutdown() has already run, so calling it earlier is allowed.
    shutdown();
}

// Assigns this object's own fields directly instead of calling its setters: those would write each
// value straight back, through a settings writer that does not exist yet at this point of the
// construction.
void AppState::readSettings() {
    const StoredSettings s = readStoredSettings(*m_userDefaults, m_hardwareRAM);
    m_isStrictLocalMode = s.isStrictLocalMode;
    m_cloud->setProvider(s.cloudProvider);
    m_cloud->setBaseURL(s.cloudBaseURL);
    m_cloud->setModelId(s.cloudModelId);
    m_activeOllamaModelTag = s.activeOllamaModelTag;
    m_enableThinking = s.enableThinking;
    m_tokenBudgetMode = s.tokenBudgetMode;
    m_elasticCeilingTokens = s.elasticCeilingTokens;
    m_manualMaxOutputTokens = s.manualMaxOutputTokens;
    m_preflightThreshold = s.preflightThreshold;
    m_confirmCloudRequests = s.confirmCloudRequests;
    m_obfuscateCloudPII = s.obfuscateCloudPII;
    m_selectedEngineType = s.engine;
}

void AppState::loadLibrary(LibraryRecords records, const std::optional<std::string>& storedMatter) {
    // Removes the default matter that the constructor put in, so it does not stand beside the
    // stored ones.
    m_matters->removeIf([](const kestrova::Matter&) { return true; });
    m_matters->appendAll(records.matters);
    setActiveMatterId(chooseStartSelection(records, storedMatter).activeMatterId);

    m_documents->appendAll(std::move(records.documents));
    const auto inActive = documents(m_activeMatterId);
    // The viewer opens on the first document of the active matter, or on nothing when the matter
    // has none.
    m_activeViewerDocument =
        inActive.empty() ? std::nullopt : std::optional<kestrova::Document>(inActive.front());

    // Refers into the records, whose sessions are not moved; only the documents and, further down,
    // the messages are.
    const std::vector<kestrova::ChatSession>& sessions = records.sessions;
    if (sessions.empty()) {
        std::vector<std::string> documentIds;
        for (const auto& d : inActive) {
            documentIds.push_back(d.id);
        }
        const auto now = kestrova::Date::now();
        // The stored label of a first session joins provider and model with a bare colon.
        std::string label = currentModelLabel();
        if (m_selectedEngineType == EngineType::cloud) {
            label = std::string(kestrova::rawValue(m_cloud->provider())) + ":" + m_cloud->modelId();
        }
        kestrova::ChatSession first(kestrova::makeUuidString(), "New Chat", documentIds, label,
                                    m_isStrictLocalMode, m_activeMatterId, now, now);
        // Queued for saving at once, so the next start finds this session instead of making
        // another empty one.
        m_storeWriter->saveSession(first);
        m_chatSessions->append(first);
        ensureSessionState(first.id);
        m_selectedSession = first;
        return;
    }
    m_chatSessions->appendAll(sessions);
    for (const auto& session : sessions) {
        // Every session gets its state now, including those whose messages are still unread; these
        // stay empty until applyRemainingTranscripts() fills them.
        auto* state = ensureSessionState(session.id);
        if (const auto read = records.messagesBySession.find(session.id);
            read != records.messagesBySession.end()) {
            state->messages().appendAll(std::move(read->second));
        }
    }
    // The explicit this-> is needed because the local variable of the same name hides the member
    // function.
    const auto inMatter = this->sessions(m_activeMatterId);
    if (!inMatter.empty()) {
        m_selectedSession = inMatter.front();
        return;
    }
    // The active matter has no chat, so the selection follows the first session instead. If M2 is
    // active without chats and the first session belongs to M1, M1 becomes the active matter, and
    // the viewer document chosen above for M2 is replaced by one of M1's.
    m_selectedSession = sessions.front();
    setActiveMatterId(sessions.front().matterId);
    const auto docs = documents(m_activeMatterId);
    m_activeViewerDocument =
        docs.empty() ? std::nullopt : std::optional<kestrova::Document>(docs.front());
}

// Queues a read-ahead on the store writer's thread. Whatever depends on the current selection is
// worked out here on the main thread and copied into the job, which does not touch this object.
void AppState::prepareSearches() {
    kestrova::VectorStore* store = m_vectorStore.get();
    StoreWriter* writer = m_storeWriter.get();
    // The vectors the chat shown first searches, filtered as a question's retrieval filters
    // them: on a large library, reading them is most of the first question's wait.
    std::vector<std::string> attached;
    std::string matterId = m_activeMatterId;
    if (m_selectedSession) {
        matterId = m_selectedSession->matterId;
        attached = searchedDocumentIds(*m_selectedSession);
    }
    // Without attached documents there are no vectors to read, so the model is not asked for and
    // the job goes straight to the full-text map.
    const std::optional<std::string> model =
        attached.empty() ? std::nullopt : m_embeddingService->embeddingModelIdentifier();
    // Behind the transcripts, so a damaged file found there is never read further. The vectors
    // first: they are the longest wait of a first question (a second or more on a large
    // library, against a few hundred milliseconds for the full-text map), and a question asked
    // meanwhile waits for this read instead of making its own. The map only while no question
    // has come: one waiting for the store would wait for all of it.
    writer->enqueue([store, writer, attached = std::move(attached), model, matterId,
                     retrievalBegun = m_retrievalBegun] {
        // The transcript job sets this when its read throws, and it runs earlier on the same
        // queue.
        if (writer->isRefusingWrites()) {
            return;
        }
        try {
            if (!attached.empty()) {
                store->prepareVectorSearch(attached, model, matterId);
            }
            // Read when the job reaches this line, not when it is queued, so a question that
            // arrives during the vector read still prevents the map from being built.
            if (!retrievalBegun->load()) {
                store->prepareSearches(std::chrono::milliseconds(0));
            }
        } catch (const std::exception&) {
            // A search reads the same again when it needs it, and reports its own failure.
        }
    });
}

// Keeps the session's attached ids whose documents belong to the session's matter, in the
// session's order. With d1, d2 and d3 attached and only d3 and d1 in the matter, the result is d1,
// d3.
std::vector<std::string> AppState::searchedDocumentIds(const kestrova::ChatSession& session) const {
    std::set<std::string> inMatter;
    for (const auto& d : documents(session.matterId)) {
        inMatter.insert(d.id);
    }
    std::vector<std::string> kept;
    std::copy_if(session.documentIds.begin(), session.documentIds.end(), std::back_inserter(kept),
                 [&](const std::string& id) { return inMatter.count(id) > 0; });
    return kept;
}

void AppState::loadRemainingTranscripts(std::vector<std::string> sessionIds,
                                        std::optional<std::filesystem::path> libraryFile) {
    // A library without sessions ends here, so the save that loadLibrary() queued for its new
    // first session never stands ahead of a transcript read.
    if (sessionIds.empty()) {
        return;
    }
    // The job works with raw pointers. They stay valid because the destructor goes through
    // shutdown(), which waits for this queue before the members are destroyed. The QPointer below
    // covers the posted part, which runs later on the main thread.
    kestrova::VectorStore* store = m_vectorStore.get();
    StoreWriter* writer = m_storeWriter.get();
    const QPointer<AppState> self(this);
    // First on the writer's queue, ahead of every write: a page found damaged here stops the
    // writes before any of them reaches the file.
    writer->enqueue([self, store, writer, sessionIds, libraryFile] {
        std::map<std::string, std::vector<kestrova::ChatMessage>> transcripts;
        std::optional<std::string> failure;
        try {
            transcripts = readTranscripts(*store, sessionIds);
        } catch (...) {
            // Called inside the job itself: posted to the main thread, it would come too late for
            // writes already queued behind this one.
            writer->refuseWrites();
            failure = unreadableLibraryWarning(
                libraryFile, kestrova::describeException(std::current_exception()), false);
        }
        // After a failed read the map is still empty, since the assignment never took place; the
        // main thread then gets only the warning.
        postToMainThread(self, [transcripts = std::move(transcripts),
                                failure](AppState& state) mutable {
            state.applyRemainingTranscripts(std::move(transcripts), failure);
        });
    });
}

void AppState::applyRemainingTranscripts(
    std::map<std::string, std::vector<kestrova::ChatMessage>> transcripts,
    const std::optional<std::string>& failure) {
    for (auto& [sessionId, messages] : transcripts) {
        auto* state = sessionStateFor(sessionId);
        if (!state || messages.empty()) {
            continue; // deleted meanwhile, or nothing to show
        }
        // A question asked before the history came stays after it.
        auto& shown = state->messages();
        // Drops messages that are already on show, so the insertion cannot double them. With a
        // history of a, b, c and c, d shown, c is removed and a, b go in front, which gives a, b,
        // c, d.
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [&](const kestrova::ChatMessage& m) {
                                          return shown.indexOf(m.id).has_value();
                                      }),
                       messages.end());
        shown.insertAll(0, std::move(messages));
        Q_EMIT sessionStateChanged(qs(sessionId));
    }
    // Goes through the setter, unlike the warning in the constructor, because by now a window may
    // be bound to the message.
    if (failure) {
        m_persistenceWarningMessage = failure;
        setErrorMessage(qs(*failure));
    }
}

// Waits for both queues, since library and settings writes run independently of each other. It
// blocks the calling thread.
void AppState::waitForPendingWrites() {
    m_storeWriter->waitForIdle();
    m_settingsWriter->waitForIdle();
}

// --- settings writes ---

void AppState::writeSetting(const std::string& key,
                            std::variant<bool, std::int64_t, std::string> value) {
    // The job holds its own reference to the settings domain. All settings writes share one queue,
    // so for two quick changes of a key the later value is written last.
    auto defaults = m_userDefaults;
    m_settingsWriter->enqueue([defaults, key, value] {
        // Picks the typed setter that matches the variant's alternative, so a flag is stored as a
        // boolean and not as a number. A new alternative needs its own branch here, as the last
        // one takes everything else as a string.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>) {
                    defaults->setBool(key, v);
                } else if constexpr (std::is_same_v<V, std::int64_t>) {
                    defaults->setInteger(key, v);
                } else {
                    defaults->setString(key, v);
                }
            },
            value);
    });
}

void AppState::showSettingsWriteFailure(const QString& description) {
    // A disk that refuses one write usually refuses the next ones too: say it once.
    if (m_settingsWriteFailureShown) {
        return;
    }
    m_settingsWriteFailureShown = true;
    // The settings store's own description already begins "Failed to save settings: ".
    setErrorMessage(description);
}

// Has no show-once rule, unlike the settings failures: each library write that fails may mean lost
// content. A description equal to the text already shown still emits nothing.
void AppState::reportStoreFailure(const QString& description) {
    setErrorMessage(description);
}

// --- setting properties ---

template <typename T, typename Stored>
void AppState::persistSetting(T& field, T value, const std::string& key, Stored stored,
                              void (AppState::*changed)()) {
    // Compared before the assignment, since the old value is gone afterwards. The write is queued
    // even for an equal value, while the signal is sent only for a real change and after the field
    // is set, so its receivers read the new value. Setting 4096 twice on a field that held 2048
    // queues two writes and emits one signal. The stored form is passed separately because enums
    // are saved by raw value.
    const bool differs = field != value;
    field = std::move(value);
    writeSetting(key, std::move(stored));
    if (differs) {
        Q_EMIT(this->*changed)();
    }
}

void AppState::setIsStrictLocalMode(bool value) {
    persistSetting(m_isStrictLocalMode, value, K::isStrictLocalMode, value,
                   &AppState::isStrictLocalModeChanged);
}

void AppState::setEnableThinking(bool value) {
    persistSetting(m_enableThinking, value, K::enableThinking, value,
                   &AppState::enableThinkingChanged);
}

QString AppState::tokenBudgetModeText() const {
    return qs(std::string(kestrova::rawValue(m_tokenBudgetMode)));
}

QStringList AppState::tokenBudgetModeLabels() const {
    QStringList labels;
    // These labels are the raw values that setTokenBudgetModeText() parses, so a chosen label can
    // be passed back unchanged.
    for (const auto mode : kestrova::allTokenBudgetModes) {
        labels << qs(std::string(kestrova::rawValue(mode)));
    }
    return labels;
}

void AppState::setTokenBudgetModeText(const QString& label) {
    // A label that names no mode is ignored: the field stays, and nothing is written or emitted.
    if (auto mode = kestrova::tokenBudgetModeFromRawValue(ss(label))) {
        setTokenBudgetMode(*mode);
    }
}

void AppState::setTokenBudgetMode(kestrova::TokenBudgetMode mode) {
    persistSetting(m_tokenBudgetMode, mode, K::tokenBudgetMode,
                   std::string(kestrova::rawValue(mode)), &AppState::tokenBudgetModeChanged);
}

void AppState::setElasticCeilingTokens(int value) {
    persistSetting(m_elasticCeilingTokens, value, K::elasticCeilingTokens,
                   static_cast<std::int64_t>(value), &AppState::elasticCeilingTokensChanged);
}

void AppState::setManualMaxOutputTokens(int value) {
    persistSetting(m_manualMaxOutputTokens, value, K::manualMaxOutputTokens,
                   static_cast<std::int64_t>(value), &AppState::manualMaxOutputTokensChanged);
}

int AppState::preflightThresholdValue() const {
    return kestrova::rawValue(m_preflightThreshold);
}

void AppState::setPreflightThresholdValue(int raw) {
    // Accepts only numbers that are the raw value of an option; others leave the setting as it
    // was.
    if (auto option = kestrova::preflightThresholdOptionFromRawValue(raw)) {
        setPreflightThreshold(*option);
    }
}

void AppState::setPreflightThreshold(kestrova::PreflightThresholdOption option) {
    persistSetting(m_preflightThreshold, option, K::preflightThreshold,
                   static_cast<std::int64_t>(kestrova::rawValue(option)),
                   &AppState::preflightThresholdChanged);
}

void AppState::setConfirmCloudRequests(bool value) {
    persistSetting(m_confirmCloudRequests, value, K::confirmCloudRequests, value,
                   &AppState::confirmCloudRequestsChanged);
}

void AppState::setObfuscateCloudPII(bool value) {
    persistSetting(m_obfuscateCloudPII, value, K::obfuscateCloudPII, value,
                   &AppState::obfuscateCloudPIIChanged);
    // Comes after the new value is in place, so that the refresh works with it. It also runs when
    // the value did not change.
    refreshActivePendingPreflights();
}

void AppState::setErrorMessage(const QString& text) {
    // The same text again gives no signal, so a repeated error is announced anew only after the
    // message was cleared or replaced in between.
    if (m_errorMessage == text) {
        return;
    }
    m_errorMessage = text;
    Q_EMIT errorMessageChanged();
}

void AppState::setStatusMessage(const QString& text) {
    if (m_statusMessage == text) {
        return;
    }
    m_statusMessage = text;
    Q_EMIT statusMessageChanged();
}

QStringList AppState::engineTypeTexts() const {
    QStringList texts;
    for (EngineType engine : allEngineTypes) {
        texts << rawValueText(engine);
    }
    return texts;
}

void AppState::setCustomSystemPrompt(const QString& text) {
    // Held in memory only: no settings write is queued here, and construction begins with the
    // default prompt.
    if (m_customSystemPrompt == text) {
        return;
    }
    m_customSystemPrompt = text;
    Q_EMIT customSystemPromptChanged();
}

void AppState::resetSystemPrompt() {
    setCustomSystemPrompt(qs(kestrova::ContextAssembler::defaultSystemPrompt));
}

void AppState::setInstalledOllamaModels(const QStringList& tags) {
    // The comparison includes the order, so the same tags in another order count as a change.
    if (m_installedOllamaModels == tags) {
        return;
    }
    m_installedOllamaModels = tags;
    Q_EMIT installedOllamaModelsChanged();
}

void AppState::setActiveCommercialSheet(std::optional<CommercialSheetTab> tab) {
    if (m_activeCommercialSheet == tab) {
        return;
    }
    m_activeCommercialSheet = tab;
    Q_EMIT activeCommercialSheetChanged();
}

// --- setup state ---

void AppState::setIsShowingOnboarding(bool value) {
    const bool was = m_isShowingOnboarding;
    m_isShowingOnboarding = value;
    if (was != value) {
        Q_EMIT isShowingOnboardingChanged();
    }
    // Only the step from shown to hidden marks the onboarding as completed. Setting false while it
    // is already hidden writes nothing, so a start that never showed it does not count as having
    // completed it.
    if (was && !value) {
        writeSetting(K::hasCompletedWelcomeOnboarding, true);
        writeSetting(K::hasCompletedOnboardingPrompt, true);
    }
}

void AppState::setIsShowingSetupWizard(bool value) {
    const bool was = m_isShowingSetupWizard;
    m_isShowingSetupWizard = value;
    if (was != value) {
        Q_EMIT isShowingSetupWizardChanged();
    }
    // As with the onboarding, only closing a wizard that was open goes further.
    if (!(was && !value)) {
        return;
    }
    writeSetting(K::hasCompletedOnboardingPrompt, true);
    // Closing the wizard in the middle of a setup abandons the run; a setup at rest has nothing to
    // cancel.
    if (!m_setup->isAtRest()) {
        resetSetupState();
    }
}

void AppState::markOnboardingPromptCompleted() {
    writeSetting(K::hasCompletedOnboardingPrompt, true);
}

void AppState::resetSetupState() {
    // With the id cleared the cancelled run finds no owner and ends as cancelled.
    m_setup->setOwnerRunId(QUuid());
    // The member is emptied before the cancel, so code that runs in response to it no longer finds
    // an active task.
    if (auto task = std::exchange(m_activeSetupTask, nullptr)) {
        task->cancel();
    }
    m_setup->reset();
}

// --- published-state helpers ---

const std::vector<kestrova::Matter>& AppState::matterList() const {
    // This list and the two below are returned by reference to the model's own storage; a caller
    // that changes the model while iterating needs a copy.
    return m_matters->items();
}
const std::vector<kestrova::Document>& AppState::documentList() const {
    return m_documents->items();
}
const std::vector<kestrova::ChatSession>& AppState::sessionList() const {
    return m_chatSessions->items();
}

// Returns a copy, which stays usable while the transcript goes on changing. A session without a
// state gives an empty list.
std::vector<kestrova::ChatMessage> AppState::messages(const std::string& sessionId) const {
    const auto* state = sessionStateFor(sessionId);
    return state ? state->messages().items() : std::vector<kestrova::ChatMessage>{};
}

MatterRecord AppState::activeMatterRecord() const {
    return toRecord(activeMatter());
}

QString AppState::selectedSessionId() const {
    return m_selectedSession ? qs(m_selectedSession->id) : QString();
}

ChatSessionRecord AppState::selectedSessionRecord() const {
    return m_selectedSession ? toRecord(*m_selectedSession) : ChatSessionRecord();
}

QStringList AppState::generatingSessionIdList() const {
    QStringList ids;
    for (const auto& id : m_generatingSessionIds) {
        ids << qs(id);
    }
    return ids;
}

DocumentRecord AppState::activeViewerDocumentRecord() const {
    return m_activeViewerDocument ? toRecord(*m_activeViewerDocument) : DocumentRecord();
}

CitationTargetRecord AppState::activeCitationTargetRecord() const {
    return m_activeCitationTarget ? toRecord(*m_activeCitationTarget) : CitationTargetRecord{};
}

QString AppState::activeCitationSnippetText() const {
    return m_activeCitationSnippet ? qs(*m_activeCitationSnippet) : QString();
}

void AppState::setActiveMatterId(const std::string& id) {
    const bool changed = m_activeMatterId != id;
    m_activeMatterId = id;
    // Written even when the id is the same, which also stores a selection found under the earlier
    // key under the current one at the start.
    writeSetting(K::activeMatterId, id);
    if (changed) {
        Q_EMIT activeMatterIdChanged();
        Q_EMIT activeMatterChanged();
    }
}

void AppState::setSelectedSession(std::optional<kestrova::ChatSession> session) {
    if (m_selectedSession == session) {
        return;
    }
    m_selectedSession = std::move(session);
    Q_EMIT selectedSessionChanged();
}

void AppState::setActiveViewerDocument(std::optional<kestrova::Document> document) {
    if (m_activeViewerDocument == document) {
        return;
    }
    m_activeViewerDocument = std::move(document);
    Q_EMIT activeViewerDocumentChanged();
}

void AppState::clearCitation() {
    // Target and snippet are cleared together under one signal, so a receiver never sees one
    // without the other from here.
    if (!m_activeCitationTarget && !m_activeCitationSnippet) {
        return;
    }
    m_activeCitationTarget.reset();
    m_activeCitationSnippet.reset();
    Q_EMIT activeCitationChanged();
}

void AppState::setGenerating(const std::string& sessionId, bool generating) {
    // The set itself tells whether anything changed: insert() reports false for an id already
    // present and erase() returns 0 for a missing one. Marking a session as generating twice
    // therefore emits signals only the first time.
    const bool changed = generating ? m_generatingSessionIds.insert(sessionId).second
                                    : m_generatingSessionIds.erase(sessionId) > 0;
    if (!changed) {
        return;
    }
    // A session that has no state any more still leaves the set, and the signals below still go
    // out.
    if (auto* state = sessionStateFor(sessionId)) {
        state->setGenerating(generating);
    }
    Q_EMIT generatingSessionIdsChanged();
    Q_EMIT sessionStateChanged(qs(sessionId));
}

const std::optional<PendingPreflightRequest>& AppState::pendingPreflight(const std::string& sessionId) const {
    // The function returns a reference, so the empty answer must outlive the call; a local would
    // leave it dangling.
    static const std::optional<PendingPreflightRequest> none;
    const auto* state = sessionStateFor(sessionId);
    return state ? state->pendingPreflight() : none;
}

void AppState::setPendingPreflight(const std::string& sessionId,
                                   std::optional<PendingPreflightRequest> request) {
    // Only a new request may create the state. Clearing merely looks it up, so clearing the
    // request of a deleted session does not bring its state back.
    auto* state = request ? ensureSessionState(sessionId) : sessionStateFor(sessionId);
    if (!state || (!request && !state->hasPendingPreflight())) {
        return;
    }
    state->setPendingPreflight(std::move(request));
    Q_EMIT sessionStateChanged(qs(sessionId));
}

void AppState::replaceSession(const kestrova::ChatSession& session) {
    if (const auto row = m_chatSessions->indexOf(session.id)) {
        m_chatSessions->replace(*row, session);
    }
    // The selected session is a separate copy and not a row of the list, so it would keep the old
    // content without this.
    if (m_selectedSession && m_selectedSession->id == session.id) {
        setSelectedSession(session);
    }
}

SessionState* AppState::sessionState(const QString& sessionId) {
    const std::string id = ss(sessionId);
    // Ids come from QML here and may be out of date. One that names no session gets null instead
    // of a fresh state, which nothing would drop afterwards.
    if (!session(id)) {
        return nullptr;
    }
    return ensureSessionState(id);
}

SessionState* AppState::sessionStateFor(const std::string& sessionId) const {
    const auto found = m_sessionStates.find(sessionId);
    return found == m_sessionStates.end() ? nullptr : found->second;
}

SessionState* AppState::ensureSessionState(const std::string& sessionId) {
    if (auto* existing = sessionStateFor(sessionId)) {
        return existing;
    }
    auto* state = new SessionState(sessionId, this);
    // The state is handed to QML by pointer; C++ ownership keeps the JavaScript garbage collector
    // from deleting it while the map still points to it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    m_sessionStates.emplace(sessionId, state);
    return state;
}

void AppState::dropSessionState(const std::string& sessionId) {
    const auto found = m_sessionStates.find(sessionId);
    if (found == m_sessionStates.end()) {
        return;
    }
    // The entry leaves the map before the signal, so a receiver that looks the id up finds no
    // state. The deletion waits for the event loop, so the object outlives the handlers that are
    // still using it.
    SessionState* state = found->second;
    m_sessionStates.erase(found);
    Q_EMIT state->removed();
    state->deleteLater();
}

bool AppState::hasMatter(const std::string& matterId) const {
    return m_matters->find(matterId) != nullptr;
}

void AppState::appendDocument(const kestrova::Document& document) {
    m_documents->append(document);
}

void AppState::adjustIngestionCount(int delta) {
    // Counts overlapping imports and signals only at the edges: +1, +1, -1, -1 emits on the first
    // and the last call. Each +1 needs its -1, also when an import fails, or the flag stays on.
    m_activeIngestionCount += delta;
    const bool ingesting = m_activeIngestionCount > 0;
    if (ingesting != m_isIngesting) {
        m_isIngesting = ingesting;
        Q_EMIT isIngestingChanged();
    }
}

// --- shell ---

void AppState::shutdown() {
    if (m_isShutDown) {
        return;
    }
    // Set before the work begins, so a call that comes back in while runs are being stopped
    // returns at once.
    m_isShutDown = true;
    m_importStop.request_stop();
    m_maintenanceStop.request_stop();
    m_cloudCallsStop.request_stop();
    // Stopping a run ends its answer with the stop text and queues its save.
    std::vector<std::string> running;
    // The ids are copied first because stopping a run may remove its entry from the map, which
    // would invalidate the loop's iterator.
    for (const auto& [sessionId, run] : m_activeTasksBySession) {
        running.push_back(sessionId);
    }
    for (const auto& sessionId : running) {
        stopGeneration(qs(sessionId));
    }
    // Workers hold references to the store and the services: let them finish (they have been
    // asked to stop) before anything they use goes away.
    QThreadPool::globalInstance()->waitForDone(10000);
    // Comes after the stops and the wait for the pool, so the saves they queued are included.
    waitForPendingWrites();
    // Last, so that work still finishing above does not lose its local server midway.
    m_ollamaManager->stopManagedDaemons();
}

} // namespace vantorel

namespace vantorel {

namespace {
// The state QML engines get; a QPointer, so a destroyed state is never handed out.
QPointer<AppState>& namedInstance() {
    static QPointer<AppState> instance;
    return instance;
}
} // namespace

AppState* AppState::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine) {
    Q_UNUSED(qmlEngine);
    AppState* state = namedInstance().data();
    // Null before a state is named and again after the named one has been destroyed.
    if (!state) {
        qCWarning(appLog, "AppState is read by QML before registerAppStateSingleton named one");
        return nullptr;
    }
    // C++ made it and C++ destroys it: no engine's collection or teardown may delete it.
    jsEngine->setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void registerAppStateSingleton(AppState* state) {
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    // A later call replaces the state, and engines that ask from then on get the new one.
    namedInstance() = state;
}

} // namespace vantorel

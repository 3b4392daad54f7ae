#include "KestrovaApp/runs/SetupRun.h"

#include "KestrovaApp/runs/MainThreadPost.h"
#include "KestrovaApp/runs/SetupRunProgress.h"
#include "KestrovaApp/runs/SetupRunTexts.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/RecordMaps.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/EngineError.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vantorel {

namespace T = SetupRunTexts;

namespace {

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const kestrova::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool lists(const std::vector<std::string>& models, const std::string& tag) {
    return std::find(models.begin(), models.end(), tag) != models.end();
}

} // namespace

SetupRun::SetupRun(AppState& state, kestrova::OllamaModelOption model,
                   kestrova::QuantizationTier quantization, std::stop_token applicationStop)
    : m_state(state), m_manager(state.ollamaManager()), m_model(std::move(model)),
      m_quantization(quantization), m_tag(m_model.tag(quantization)),
      m_runId(QUuid::createUuid()),
      m_applicationStop(std::move(applicationStop), [this] { m_stop.request_stop(); }) {
    m_finished.start();
}

SetupRun::~SetupRun() {
    if (!m_ended) {
        m_finished.finish();
    }
}

void SetupRun::start() {
    std::weak_ptr<SetupRun> weak = weak_from_this();
    postToMainThread(QPointer<AppState>(&m_state), [weak](AppState&) {
        if (auto self = weak.lock(); self && !self->m_ended) {
            self->begin();
        }
    });
}

void SetupRun::cancel() {
    m_cancelled = true;
    m_stop.request_stop();
}

template <typename T, typename Work>
void SetupRun::onWorker(Work work, void (SetupRun::*next)(Awaited<T>)) {
    auto self = shared_from_this();
    QPointer<AppState> state(&m_state);
    QThreadPool::globalInstance()->start([self, state, work = std::move(work), next] {
        Awaited<T> outcome;
        try {
            outcome.value = work(self->m_manager, self->m_stop.get_token());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        postToMainThread(state, [self, next, outcome = std::move(outcome)](AppState&) mutable {
            if (!self->m_ended) {
                ((*self).*next)(std::move(outcome));
            }
        });
    });
}

void SetupRun::listModelsThen(void (SetupRun::*next)(Awaited<std::vector<std::string>>)) {
    onWorker<std::vector<std::string>>(
        [](kestrova::OllamaManager& manager, std::stop_token stop) {
            return manager.listInstalledModels(stop);
        },
        next);
}

// --- checks and endings ---

bool SetupRun::isCurrentRun() const {
    return !m_cancelled && m_state.m_activeSetupRunId == m_runId;
}

bool SetupRun::check() {
    if (isCurrentRun()) {
        return true;
    }
    finishCancelled();
    return false;
}

bool SetupRun::downloadsAllowed() const {
    return !m_state.m_isStrictLocalMode || m_state.m_allowOneTimeSetupDownload;
}

void SetupRun::end() {
    m_ended = true;
    m_finished.finish();
}

void SetupRun::succeed(const std::vector<std::string>& models) {
    m_state.setInstalledOllamaModels(toStringList(models));
    m_state.applySetupState([&] {
        m_state.m_allowOneTimeSetupDownload = false;
        m_state.m_setupCompletedSuccessfully = true;
    });
    m_state.setEngine(EngineType::ollama, m_tag);
    m_state.applySetupState([&] {
        m_state.m_isSettingUpOllama = false;
        m_state.m_activeSetupTask = nullptr;
        m_state.m_activeSetupRunId = QUuid();
    });
    end();
}

void SetupRun::failSetup(const std::string& message, bool blockedByStrictLocal) {
    m_state.applySetupState([&] {
        m_state.m_isSetupBlockedByStrictLocal = blockedByStrictLocal;
        m_state.m_setupErrorMessage = qs(message);
        m_state.m_isSettingUpOllama = false;
        m_state.m_activeSetupTask = nullptr;
        m_state.m_activeSetupRunId = QUuid();
    });
    end();
}

void SetupRun::finishCancelled() {
    // A newer run owns the state: it is left alone.
    if (m_state.m_activeSetupRunId.isNull() || m_state.m_activeSetupRunId == m_runId) {
        m_state.m_activeSetupRunId = QUuid();
        m_state.m_activeSetupTask = nullptr; // not cancelled again
        m_state.applySetupCanceled();
    }
    end();
}

void SetupRun::failOrCancel(std::exception_ptr error, std::string (*text)(const std::string&)) {
    if (!isCancellation(error) && isCurrentRun()) {
        failSetup(text(kestrova::describeException(error)), false);
    } else {
        finishCancelled();
    }
}

// --- the steps ---

void SetupRun::begin() {
    m_state.applySetupState([&] {
        m_state.m_isSettingUpOllama = true;
        m_state.m_setupErrorMessage = QString();
        m_state.m_isSetupBlockedByStrictLocal = false;
        m_state.m_setupCompletedSuccessfully = false;
        m_state.m_setupProgress.clear();
        m_state.m_setupStatusMessage = qs(T::checkingServer);
    });
    onWorker<bool>([](kestrova::OllamaManager& manager,
                      std::stop_token stop) { return manager.isServerRunning(stop); },
                   &SetupRun::afterServerCheck);
}

void SetupRun::afterServerCheck(Awaited<bool> running) {
    if (!check()) {
        return;
    }
    if (running.value.value_or(false)) {
        listModels();
        return;
    }
    onWorker<std::optional<std::filesystem::path>>(
        [](kestrova::OllamaManager& manager, std::stop_token) {
            return manager.findInstalledBinary();
        },
        &SetupRun::afterBinarySearch);
}

void SetupRun::afterBinarySearch(Awaited<std::optional<std::filesystem::path>> binary) {
    if (!check()) {
        return;
    }
    if (binary.value && *binary.value) {
        startServer(**binary.value);
        return;
    }
    if (!downloadsAllowed()) {
        failSetup(T::strictLocalBlocksEngineDownload(), true);
        return;
    }
    m_state.applySetupState([&] {
        m_state.m_setupStatusMessage =
            qs(T::downloadingEngine(m_manager.releaseSettings().assumedArchiveSize));
    });
    const auto archive = m_state.m_setupArchiveURL.value_or(m_manager.defaultArchiveURL());
    // Each report crosses to the main thread on its own and applies only while this run still
    // owns a running setup; reports that arrive later are dropped.
    auto relay = [state = QPointer<AppState>(&m_state),
                  runId = m_runId](const kestrova::OllamaPullProgress& progress) {
        postToMainThread(state, [runId, progress](AppState& appState) {
            if (appState.m_activeSetupRunId != runId || !appState.m_isSettingUpOllama) {
                return;
            }
            appState.applySetupState([&] {
                appState.m_setupProgress = setupProgressMap(progress);
                appState.m_setupStatusMessage = qs(progress.status);
            });
        });
    };
    onWorker<std::filesystem::path>(
        [archive, relay](kestrova::OllamaManager& manager, std::stop_token stop) {
            return manager.downloadAndInstallBinary(archive, std::nullopt, std::nullopt,
                                                    std::nullopt, relay, stop);
        },
        &SetupRun::afterInstall);
}

void SetupRun::afterInstall(Awaited<std::filesystem::path> installed) {
    if (installed.error) {
        failOrCancel(installed.error, &T::downloadFailed);
        return;
    }
    if (!check()) {
        return;
    }
    startServer(*installed.value);
}

void SetupRun::startServer(const std::filesystem::path& binary) {
    if (!check()) {
        return;
    }
    m_state.applySetupState([&] { m_state.m_setupStatusMessage = qs(T::startingServer); });
    onWorker<bool>(
        [binary](kestrova::OllamaManager& manager, std::stop_token) {
            manager.startDaemon(binary);
            return true;
        },
        &SetupRun::afterServerStart);
}

void SetupRun::afterServerStart(Awaited<bool> started) {
    if (started.error) {
        failOrCancel(started.error, &T::launchFailed);
        return;
    }
    const std::chrono::duration<double> timeout = m_state.m_setupServerReadyTimeout;
    onWorker<bool>(
        [timeout](kestrova::OllamaManager& manager, std::stop_token stop) {
            return manager.waitForServerReady(timeout, stop);
        },
        &SetupRun::afterReadyWait);
}

void SetupRun::afterReadyWait(Awaited<bool> ready) {
    if (!check()) {
        return;
    }
    if (!ready.value.value_or(false)) {
        failSetup(T::couldNotConnect(m_manager.baseURL().absoluteString(),
                                     m_manager.logFile().string()),
                  false);
        return;
    }
    listModels();
}

void SetupRun::listModels() {
    if (!check()) {
        return;
    }
    listModelsThen(&SetupRun::afterInventory);
}

void SetupRun::afterInventory(Awaited<std::vector<std::string>> models) {
    if (!check()) {
        return;
    }
    const auto installed = models.value.value_or(std::vector<std::string>{});
    if (lists(installed, m_tag)) {
        succeed(installed);
        return;
    }
    if (!downloadsAllowed()) {
        failSetup(T::strictLocalBlocksPull(m_tag), true);
        return;
    }
    m_state.applySetupState([&] {
        m_state.m_setupProgress.clear();
        m_state.m_setupStatusMessage = qs(T::pulling(m_model, m_quantization));
    });
    pull();
}

void SetupRun::pull() {
    auto self = shared_from_this();
    QPointer<AppState> state(&m_state);
    // The stream lives and dies on the worker: ending it joins its reader, which closes the
    // connection to the server.
    QThreadPool::globalInstance()->start([self, state] {
        std::exception_ptr error;
        try {
            auto stream = self->m_manager.pullModel(self->m_tag);
            const std::stop_token stop = self->m_stop.get_token();
            while (auto progress = stream.next(stop)) {
                postToMainThread(state, [self, progress = *progress](AppState&) {
                    if (!self->m_ended) {
                        self->onPullProgress(progress);
                    }
                });
            }
        } catch (...) {
            error = std::current_exception();
        }
        postToMainThread(state, [self, error](AppState&) {
            if (!self->m_ended) {
                self->afterPull(error);
            }
        });
    });
}

void SetupRun::onPullProgress(const kestrova::OllamaPullProgress& progress) {
    if (!isCurrentRun()) {
        finishCancelled();
        m_stop.request_stop(); // ends the pull request
        return;
    }
    m_state.applySetupState([&] {
        m_state.m_setupProgress = setupProgressMap(progress);
        m_state.m_setupStatusMessage = qs(progress.status);
    });
}

void SetupRun::afterPull(std::exception_ptr error) {
    if (error) {
        failOrCancel(error, &T::pullFailed);
        return;
    }
    if (!check()) {
        return;
    }
    listModelsThen(&SetupRun::afterRefresh);
}

void SetupRun::afterRefresh(Awaited<std::vector<std::string>> models) {
    const auto installed = models.value.value_or(std::vector<std::string>{});
    // The server's list is news even when the run lost ownership meanwhile.
    if (models.value) {
        m_state.setInstalledOllamaModels(toStringList(installed));
    }
    if (!check()) {
        return;
    }
    // A stream cut short (a dropped connection, a proxy, an older server) ends like a finished
    // pull: only the server's own list says whether the model is there to chat with.
    if (!lists(installed, m_tag)) {
        failSetup(T::modelMissingAfterPull(m_tag), false);
        return;
    }
    succeed(installed);
}

} // namespace vantorel

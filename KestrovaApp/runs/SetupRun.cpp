/*
 * Sets up the local engine as a chain of steps: find or start the server, downloading it if it is
 * missing, then make sure the chosen model is installed, pulling it if not. Each step sends its
 * blocking call to a worker and names the method that continues on the main thread with the
 * result. Between steps the run tests whether it still owns the shared setup state, since a cancel
 * or a newer run can take that away. Every path closes through one ending, after which late
 * results are ignored.
 */
#include "KestrovaApp/runs/SetupRun.h"

#include "KestrovaApp/runs/SetupRunProgress.h"
#include "KestrovaApp/state/SetupRunTexts.h"
#include "KestrovaApp/state/AppState.h"
#include "KestrovaApp/state/BackgroundWork.h"
#include "KestrovaApp/state/SetupState.h"
#include "KestrovaApp/state/QtConversions.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/EngineError.h"

#include <QPointer>

#include <algorithm>

namespace vantorel {

namespace T = SetupRunTexts;

namespace {

// The error must not be null, because rethrowing a null exception pointer is undefined; the
// callers test it first.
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

// The tag is computed from the stored model, since the parameter has been moved from by then; the
// member for the model must therefore be initialised before the one for the tag. A stop of the
// application is passed on to this run's own stop source, so workers need to watch just one token.
SetupRun::SetupRun(AppState& state, Settings settings, kestrova::OllamaModelOption model,
                   kestrova::QuantizationTier quantization, std::stop_token applicationStop)
    : m_state(state), m_setup(state.setup()), m_settings(std::move(settings)),
      m_manager(state.ollamaManager()), m_model(std::move(model)),
      m_quantization(quantization), m_tag(m_model.tag(quantization)),
      m_runId(QUuid::createUuid()),
      m_applicationStop(std::move(applicationStop), [this] { m_stop.request_stop(); }) {
    m_finished.start();
}

// A run dropped before it ended still finishes its future-like signal here, so that nobody waits
// for it forever. After a regular ending the signal is already finished and is left alone.
SetupRun::~SetupRun() {
    if (!m_ended) {
        m_finished.finish();
    }
}

// The first step is posted, not called, so it runs after the caller has returned. The weak pointer
// keeps the queued call from prolonging the run's life: if it is released before its turn, nothing
// starts.
void SetupRun::start() {
    std::weak_ptr<SetupRun> weak = weak_from_this();
    postToMainThread(QPointer<AppState>(&m_state), [weak](AppState&) {
        if (auto self = weak.lock(); self && !self->m_ended) {
            self->begin();
        }
    });
}

// Only asks for the end. The flag makes the next ownership test fail, and the stop request lets a
// blocking worker call return early; the step that follows then does the actual closing.
void SetupRun::cancel() {
    m_cancelled = true;
    m_stop.request_stop();
}

// The worker function holds a shared reference, so the run outlives its call even if the state
// lets go of it. An exception is carried over in the outcome instead of leaving the worker, and
// each continuation decides what an error means for its step.
template <typename T, typename Work>
void SetupRun::onWorker(Work work, void (SetupRun::*next)(Awaited<T>)) {
    auto self = shared_from_this();
    // The outcome counts while the application state lives and the run has not ended.
    runInBackground(
        whileAlive(&m_state),
        [self, work = std::move(work)] {
            Awaited<T> outcome;
            try {
                outcome.value = work(self->m_manager, self->m_stop.get_token());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        },
        [self, next](AppState&, Awaited<T> outcome) {
            if (!self->m_ended) {
                ((*self).*next)(std::move(outcome));
            }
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
    // Ownership is lost in two ways: this run was cancelled, or the setup state now names another
    // run, or none.
    return !m_cancelled && m_setup.ownerRunId() == m_runId;
}

// When this returns false the run has already been closed, so the caller must return at once and
// change nothing more.
bool SetupRun::check() {
    if (isCurrentRun()) {
        return true;
    }
    finishCancelled();
    return false;
}

// Asked again right before each download, first for the engine and later for the model, so a
// change of the setting during the run counts. The one-time permission covers both and is
// withdrawn on success.
bool SetupRun::downloadsAllowed() const {
    return !m_state.isStrictLocalMode() || m_setup.allowOneTimeDownload();
}

// Set on the main thread, where the continuations test it: results still under way when the run
// closes find it true and do nothing.
void SetupRun::end() {
    m_ended = true;
    m_finished.finish();
}

// The busy flag falls last, so whoever sees it turn false finds the engine selected and the
// ownership given up. Should the release drop the state's reference to this run, the continuation
// that led here still holds one, so the closing call works on a living object.
void SetupRun::succeed(const std::vector<std::string>& models) {
    m_state.setInstalledOllamaModels(toStringList(models));
    m_setup.apply([](SetupState::Values& v) {
        v.allowOneTimeDownload = false;
        v.completedSuccessfully = true;
    });
    m_state.setEngine(EngineType::ollama, m_tag);
    m_state.releaseSetupTask(m_runId);
    m_setup.setOwnerRunId(QUuid());
    m_setup.apply([](SetupState::Values& v) { v.isSettingUpOllama = false; });
    end();
}

void SetupRun::failSetup(const std::string& message, bool blockedByStrictLocal) {
    m_state.releaseSetupTask(m_runId);
    m_setup.setOwnerRunId(QUuid());
    // Message, reason and busy flag change in one call, so a reader never finds the setup idle
    // without its error. The one-time permission is not touched here.
    m_setup.apply([&](SetupState::Values& v) {
        v.isBlockedByStrictLocal = blockedByStrictLocal;
        v.errorMessage = qs(message);
        v.isSettingUpOllama = false;
    });
    end();
}

void SetupRun::finishCancelled() {
    // A newer run owns the state: it is left alone.
    if (m_setup.ownerRunId().isNull() || m_setup.ownerRunId() == m_runId) {
        m_setup.setOwnerRunId(QUuid());
        m_state.releaseSetupTask(m_runId); // not cancelled again
        m_setup.applyCanceled(qs(T::canceled));
    }
    end();
}

// An ordinary error is shown only while the run is current. After a cancel or a takeover even a
// real failure, such as a connection broken by the stop, closes as cancelled.
void SetupRun::failOrCancel(std::exception_ptr error, std::string (*text)(const std::string&)) {
    if (!isCancellation(error) && isCurrentRun()) {
        failSetup(text(kestrova::describeException(error)), false);
    } else {
        finishCancelled();
    }
}

// --- the steps ---

void SetupRun::begin() {
    m_setup.apply([](SetupState::Values& v) {
        v.isSettingUpOllama = true;
        v.errorMessage = QString();
        v.isBlockedByStrictLocal = false;
        v.completedSuccessfully = false;
        v.progress = {};
        v.statusMessage = qs(T::checkingServer);
    });
    onWorker<bool>([](kestrova::OllamaManager& manager,
                      std::stop_token stop) { return manager.isServerRunning(stop); },
                   &SetupRun::afterServerCheck);
}

void SetupRun::afterServerCheck(Awaited<bool> running) {
    if (!check()) {
        return;
    }
    // A check that threw has no value and counts as no answer, so the search for an executable
    // goes on.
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
    // Two levels of optional: the outer is empty when the search threw, the inner when it found
    // nothing. Both lead on to the download.
    if (binary.value && *binary.value) {
        startServer(**binary.value);
        return;
    }
    if (!downloadsAllowed()) {
        failSetup(T::strictLocalBlocksEngineDownload(), true);
        return;
    }
    m_setup.apply([&](SetupState::Values& v) {
        v.statusMessage = qs(T::downloadingEngine(m_manager.releaseSettings().assumedArchiveSize));
    });
    const auto archive = m_settings.archiveURL.value_or(m_manager.defaultArchiveURL());
    // Each report crosses to the main thread on its own and applies only while this run still
    // owns a running setup; reports that arrive later are dropped.
    auto relay = [state = QPointer<AppState>(&m_state),
                  runId = m_runId](const kestrova::OllamaPullProgress& progress) {
        postToMainThread(state, [runId, progress](AppState& appState) {
            SetupState& setup = appState.setup();
            if (setup.ownerRunId() != runId || !setup.isSettingUpOllama()) {
                return;
            }
            setup.apply([&](SetupState::Values& v) {
                v.progress = setupProgressRecord(progress);
                v.statusMessage = qs(progress.status);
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
    // Errors come before the ownership test because their handler sorts out cancellation itself.
    // Past this point the value is present, which the dereference below relies on.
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
    m_setup.apply([](SetupState::Values& v) { v.statusMessage = qs(T::startingServer); });
    onWorker<bool>(
        [binary](kestrova::OllamaManager& manager, std::stop_token) {
            manager.startDaemon(binary);
            return true;
        },
        &SetupRun::afterServerStart);
}

// A launched process need not answer yet, so a successful start leads only to the wait for
// readiness.
void SetupRun::afterServerStart(Awaited<bool> started) {
    if (started.error) {
        failOrCancel(started.error, &T::launchFailed);
        return;
    }
    const std::chrono::duration<double> timeout = m_settings.serverReadyTimeout;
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
    // A timeout and a wait that threw end alike here, with the address and the log file in the
    // message. A cancelled wait has already been caught by the test above.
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
    // A failed listing is treated as an empty one, so the model is then pulled if downloads are
    // allowed.
    const auto installed = models.value.value_or(std::vector<std::string>{});
    if (lists(installed, m_tag)) {
        succeed(installed);
        return;
    }
    if (!downloadsAllowed()) {
        failSetup(T::strictLocalBlocksPull(m_tag), true);
        return;
    }
    m_setup.apply([&](SetupState::Values& v) {
        v.progress = {};
        v.statusMessage = qs(T::pulling(m_model, m_quantization));
    });
    pull();
}

// Does not use the common worker helper, because a pull sends many reports before its single end.
void SetupRun::pull() {
    auto self = shared_from_this();
    QPointer<AppState> state(&m_state);
    // The stream lives and dies on the worker: ending it joins its reader, which closes the
    // connection to the server.
    // Each report and the end count while the application state lives and the run has not
    // ended.
    runInBackground(
        whileAlive(&m_state),
        [self, state] {
            std::exception_ptr error;
            try {
                auto stream = self->m_manager.pullModel(self->m_tag);
                const std::stop_token stop = self->m_stop.get_token();
                while (auto progress = stream.next(stop)) {
                    // The report is copied into the posted call, as the loop overwrites its own
                    // with the next one while this waits for the main thread.
                    postToMainThread(state, [self, progress = *progress](AppState&) {
                        if (!self->m_ended) {
                            self->onPullProgress(progress);
                        }
                    });
                }
            } catch (...) {
                error = std::current_exception();
            }
            return error;
        },
        [self](AppState&, std::exception_ptr error) {
            if (!self->m_ended) {
                self->afterPull(error);
            }
        });
}

void SetupRun::onPullProgress(const kestrova::OllamaPullProgress& progress) {
    // A lost ownership is noticed at the next report, not only when the long pull is over. Closing
    // first marks the run as ended, so the remaining reports and the pull's own end are ignored.
    if (!isCurrentRun()) {
        finishCancelled();
        m_stop.request_stop(); // ends the pull request
        return;
    }
    m_setup.apply([&](SetupState::Values& v) {
        v.progress = setupProgressRecord(progress);
        v.statusMessage = qs(progress.status);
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
    // The list is fetched anew, because the one read before the pull cannot contain the new model.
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

// One local engine setup run: checks the local Ollama server; when it does not answer, installs
// the engine when none is found, starts the server and waits for it; pulls the model when it is
// not installed, and selects the Ollama engine with it once the server lists it.
//
// Each step is decided on the main thread, where the run writes the setup state only while it
// owns it (the setup state's owner is its id and it was not cancelled); each wait runs on a worker
// with the run's stop token, and its result comes back as a queued call that the run drops once
// it has ended. Strict Local Mode and the one-time allowance are read when a download is about
// to start. A stop of the application's own token (shutdown) stops the run's waits as well.
//
// Thread rules: created, started, cancelled and destroyed on the main thread, except that the
// last reference may be dropped by a worker (the destructor touches no AppState).
#pragma once

#include "KestrovaApp/state/SetupTask.h"

#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/OllamaPullProgress.h"
#include "KestrovaEngine/localengine/QuantizationTier.h"

#include <QFuture>
#include <QPromise>
#include <QUuid>

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {
class OllamaManager;
}

namespace vantorel {

class AppState;
class SetupState;

class SetupRun final : public SetupTask, public std::enable_shared_from_this<SetupRun> {
public:
    SetupRun(AppState& state, Settings settings, kestrova::OllamaModelOption model,
             kestrova::QuantizationTier quantization, std::stop_token applicationStop);
    ~SetupRun() override;
    SetupRun(const SetupRun&) = delete;
    SetupRun& operator=(const SetupRun&) = delete;

    const QUuid& runId() const override { return m_runId; }
    void start() override;
    void cancel() override;
    bool isCancelled() const { return m_cancelled; }
    QFuture<void> finished() override { return m_finished.future(); }

private:
    template <typename T> struct Awaited {
        std::optional<T> value;
        std::exception_ptr error;
    };

    // Runs `work(manager, stop)` on a worker and hands its outcome to `next` on the main
    // thread, unless the run has ended meanwhile.
    template <typename T, typename Work>
    void onWorker(Work work, void (SetupRun::*next)(Awaited<T>));

    // The server's model list, on a worker, handed to `next`.
    void listModelsThen(void (SetupRun::*next)(Awaited<std::vector<std::string>>));

    // The steps, in the order of a run.
    void begin();
    void afterServerCheck(Awaited<bool> running);
    void afterBinarySearch(Awaited<std::optional<std::filesystem::path>> binary);
    void afterInstall(Awaited<std::filesystem::path> installed);
    void startServer(const std::filesystem::path& binary);
    void afterServerStart(Awaited<bool> started);
    void afterReadyWait(Awaited<bool> ready);
    void listModels();
    void afterInventory(Awaited<std::vector<std::string>> models);
    void pull();
    void onPullProgress(const kestrova::OllamaPullProgress& progress);
    void afterPull(std::exception_ptr error);
    void afterRefresh(Awaited<std::vector<std::string>> models);

    // The ownership test, and the test that ends a run which lost ownership.
    bool isCurrentRun() const;
    bool check();
    bool downloadsAllowed() const;
    void succeed(const std::vector<std::string>& models);
    void failSetup(const std::string& message, bool blockedByStrictLocal);
    void finishCancelled();
    // A failure of a wait: cancellation ends the run as cancelled, anything else fails it with
    // the text made of the error's description (when the run still owns the state).
    void failOrCancel(std::exception_ptr error, std::string (*text)(const std::string&));
    void end();

    AppState& m_state;
    SetupState& m_setup;
    Settings m_settings;
    kestrova::OllamaManager& m_manager;
    kestrova::OllamaModelOption m_model;
    kestrova::QuantizationTier m_quantization;
    std::string m_tag;
    QUuid m_runId;
    std::stop_source m_stop;
    std::stop_callback<std::function<void()>> m_applicationStop;
    bool m_cancelled = false;
    bool m_ended = false;
    QPromise<void> m_finished;
};

} // namespace vantorel

#include "KestrovaApp/state/LocalEngineProbe.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace vantorel {

namespace {

LocalEngineProbe probeOrThrowOnStop(kestrova::OllamaManager& manager,
                                    std::chrono::milliseconds readyTimeout, std::stop_token stop) {
    LocalEngineProbe probe;
    probe.serverAnswers = manager.isServerRunning(stop);
    if (!probe.serverAnswers) {
        // Only an executable already installed is started; nothing is downloaded here.
        if (const auto binary = manager.findInstalledBinary()) {
            // Quitting stops the servers it finds started: one started after that would stay.
            if (stop.stop_requested()) {
                throw kestrova::CancellationError();
            }
            try {
                manager.startDaemon(*binary);
                probe.serverAnswers = manager.waitForServerReady(readyTimeout, stop);
            } catch (const kestrova::CancellationError&) {
                throw;
            } catch (...) {
                probe.launchError = kestrova::describeException(std::current_exception());
            }
        }
    }
    if (probe.serverAnswers) {
        probe.installedModels = manager.listInstalledModels(stop);
    }
    return probe;
}

} // namespace

std::optional<LocalEngineProbe> probeLocalEngine(kestrova::OllamaManager& manager,
                                                 std::chrono::milliseconds readyTimeout,
                                                 std::stop_token stop) {
    try {
        return probeOrThrowOnStop(manager, readyTimeout, stop);
    } catch (const kestrova::CancellationError&) {
        // Only a quit stops the probe; an exception out of a pool thread would abort.
        return std::nullopt;
    }
}

} // namespace vantorel

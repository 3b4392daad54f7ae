/*
 * Finds out whether the local model server answers, starting an installed one if needed, and lists
 * its models only once it does.
 */
#include "KestrovaApp/runs/LocalEngineProbe.h"

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/EngineError.h"

namespace vantorel {

LocalEngineProbe probeLocalEngine(kestrova::OllamaManager& manager,
                                  std::chrono::milliseconds readyTimeout, std::stop_token stop) {
    LocalEngineProbe probe;
    probe.serverAnswers = manager.isServerRunning(stop);
    if (!probe.serverAnswers) {
        // Only an executable already installed is started; nothing is downloaded here.
        if (const auto binary = manager.findInstalledBinary()) {
            try {
                manager.startDaemon(*binary);
                // Starting and waiting share one try block, so a failure of either becomes text in
                // the probe. Errors from the calls outside the block reach the caller.
                probe.serverAnswers = manager.waitForServerReady(readyTimeout, stop);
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

} // namespace vantorel

// What the launch check learns of the local Ollama server, away from the main thread: whether
// it answers (after starting an installed executable when it did not) and its models.
// Thread rules: probeLocalEngine blocks; call it on a worker.
#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace kestrova {
class OllamaManager;
}

namespace vantorel {

struct LocalEngineProbe {
    bool serverAnswers = false;
    // The description of the failure to start the installed executable.
    std::optional<std::string> launchError;
    // The installed model tags in the server's order (empty when it does not answer).
    std::vector<std::string> installedModels;
};

// Nothing when `stop` was requested before the probe ended (the application quits): a quit
// drops the result, and the probe never starts a server once quitting has begun.
std::optional<LocalEngineProbe> probeLocalEngine(kestrova::OllamaManager& manager,
                                                 std::chrono::milliseconds readyTimeout,
                                                 std::stop_token stop);

} // namespace vantorel

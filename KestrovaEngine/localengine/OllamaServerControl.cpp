// OllamaManager: finding the executable, starting "ollama serve" and stopping what was started.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/SupportFolder.h"
#include "KestrovaEngine/platform/UniqueFd.h"

extern char** environ;

namespace kestrova {
namespace {

// The address every server we start listens on. The manager only ever talks to it, and an
// inherited OLLAMA_HOST (such as 0.0.0.0) would open the unauthenticated server to the network.
constexpr std::string_view kServerHost = "127.0.0.1:11434";

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

} // namespace

OllamaManager::Locations OllamaManager::Locations::standard() {
    Locations locations;
    locations.supportFolder = applicationSupportDirectory();
    locations.systemCandidates = {"/usr/local/bin/ollama", "/usr/bin/ollama"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        locations.systemCandidates.push_back(std::filesystem::path(home) / ".local" / "bin" /
                                             "ollama");
    }
    if (const char* path = std::getenv("PATH")) {
        locations.commandSearchPath = path;
    }
    for (char** entry = environ; entry && *entry; ++entry) {
        locations.environment.emplace_back(*entry);
    }
    return locations;
}

OllamaManager::OllamaManager(WebAddress baseURL, std::shared_ptr<HttpSession> session,
                             Locations locations, OllamaReleaseSettings release)
    : m_baseURL(std::move(baseURL)), m_session(std::move(session)),
      m_locations(std::move(locations)), m_release(std::move(release)) {
}

std::filesystem::path OllamaManager::logFile() const {
    return m_locations.supportFolder / "Vantorel" / "logs" / "ollama.log";
}

std::optional<std::filesystem::path> OllamaManager::findInstalledBinary() const {
    std::vector<std::filesystem::path> candidates = {
        m_locations.supportFolder / "Vantorel" / "bin" / "ollama",
        m_locations.supportFolder / "KestrovaAI" / "bin" / "ollama"};
    candidates.insert(candidates.end(), m_locations.systemCandidates.begin(),
                      m_locations.systemCandidates.end());
    for (const auto& candidate : candidates) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    // The command search path, walked here rather than through a helper program. Only absolute
    // folders count: an empty or relative entry (which a shell reads as the current folder)
    // would run whatever "ollama" lies where the application happened to be started.
    std::string_view path = m_locations.commandSearchPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::filesystem::path folder(path.substr(start, end - start));
        if (folder.is_absolute() && isExecutableFile(folder / "ollama")) {
            return folder / "ollama";
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::shared_ptr<ChildProcess>
OllamaManager::startDaemon(std::optional<std::filesystem::path> binary) {
    if (!binary) {
        binary = findInstalledBinary();
    }
    if (!binary) {
        throw EngineError("OllamaManager", 404, "Ollama executable not found on system.");
    }
    std::filesystem::path log = logFile();
    std::error_code ignored;
    std::filesystem::create_directories(log.parent_path(), ignored);
    // Appended, never truncated; readable by the user alone, since the engine may log what it
    // was asked.
    const UniqueFd logFd(open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));

    ChildProcess::Options options;
    options.executable = *binary;
    options.arguments = {"serve"};
    options.workingDirectory = binary->parent_path();
    std::vector<std::string> environment;
    for (const std::string& entry : m_locations.environment) {
        if (!entry.starts_with("OLLAMA_HOST=")) {
            environment.push_back(entry);
        }
    }
    environment.push_back("OLLAMA_HOST=" + std::string(kServerHost));
    options.environment = std::move(environment);
    options.outputFd = logFd.get();
    options.errorFd = logFd.get();

    // The child holds its own copy of the log descriptor; ours closes when this returns.
    std::shared_ptr<ChildProcess> process = ChildProcess::spawn(options);
    std::lock_guard lock(m_lock);
    m_managedProcesses.push_back(process);
    return process;
}

void OllamaManager::stopManagedDaemons(std::chrono::milliseconds grace) {
    std::vector<std::shared_ptr<ChildProcess>> taken;
    {
        std::lock_guard lock(m_lock);
        taken.swap(m_managedProcesses);
    }
    // All are asked first, so quitting waits one grace period however many servers run.
    for (const auto& process : taken) {
        process->terminate();
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (const auto& process : taken) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        process->stop(std::max(left, std::chrono::milliseconds(0)));
    }
}

std::vector<std::shared_ptr<ChildProcess>> OllamaManager::managedProcesses() const {
    std::lock_guard lock(m_lock);
    return m_managedProcesses;
}

} // namespace kestrova

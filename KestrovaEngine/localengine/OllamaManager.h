// The manager of one local Ollama server: the models offered for installation and the
// separation of chat from embedding models (static, pure); finding, starting and stopping the
// server's executable; the server's native API (liveness, installed models, pull with
// progress); and installing the engine from its release archive, verified by SHA-256.
//
// Thread rules: any thread. One mutex guards the list of started servers; the HTTP operations
// hold no lock and may run at the same time. findInstalledBinary(), startDaemon(), the install
// and stopManagedDaemons() (up to its grace period) block the calling thread: keep them off the
// user-interface thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/localengine/OllamaModelOption.h"
#include "KestrovaEngine/localengine/OllamaPullProgress.h"
#include "KestrovaEngine/localengine/OllamaReleaseSettings.h"
#include "KestrovaEngine/platform/AsyncStream.h"
#include "KestrovaEngine/platform/ChildProcess.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova {

class OllamaManager final {
public:
    // Where the executable is looked for and what the started server inherits. standard()
    // reads the process's own environment; tests build their own.
    struct Locations {
        // The user's data folder: "Vantorel/bin/ollama" (installed by us), "KestrovaAI/bin/ollama"
        // (the earlier folder name) and the log "Vantorel/logs/ollama.log" live under it.
        std::filesystem::path supportFolder;
        // Searched after the two installed places, in order.
        std::vector<std::filesystem::path> systemCandidates;
        // The command search path (PATH), searched last; only its absolute folders count.
        std::string commandSearchPath;
        // The environment the server starts from ("NAME=value").
        std::vector<std::string> environment;

        // The support folder, /usr/local/bin, /usr/bin, ~/.local/bin, then $PATH.
        static Locations standard();
    };

    OllamaManager(WebAddress baseURL, std::shared_ptr<HttpSession> session,
                  Locations locations = Locations::standard(),
                  OllamaReleaseSettings release = OllamaReleaseSettings::standard());
    ~OllamaManager() = default; // started servers keep running; stopManagedDaemons() ends them
    OllamaManager(const OllamaManager&) = delete;
    OllamaManager& operator=(const OllamaManager&) = delete;

    const WebAddress& baseURL() const { return m_baseURL; }
    const std::shared_ptr<HttpSession>& session() const { return m_session; }
    const OllamaReleaseSettings& releaseSettings() const { return m_release; }

    // --- Installed models offered and recognised (static, pure) ---

    // The five models offered, in picker order. Built once; read-only; any thread.
    static const std::vector<OllamaModelOption>& standardModels();
    // The 4B model below 12 GB, the 8B model up to 20 GB, the 14B model above.
    static OllamaModelOption recommendedModel(double ramGB);
    // Whether an installed tag names an embedding model (by the words and prefixes of the
    // base name before the first colon).
    static bool isEmbeddingModelTag(std::string_view tag);
    // The tags that are not embedding models, in order, duplicates kept.
    static std::vector<std::string> filterChatModels(const std::vector<std::string>& tags);

    // --- Server control ---

    // True when "api/version" answers 200 (2-second timeout); any failure gives false, but a
    // stop request throws CancellationError.
    bool isServerRunning(std::stop_token stop = {}) const;
    // Probes every 0.3 s until the server answers, the time is up or `stop` is requested.
    bool waitForServerReady(std::chrono::duration<double> timeout, std::stop_token stop = {}) const;
    // The first existing executable "ollama" in the search order; absent when none.
    std::optional<std::filesystem::path> findInstalledBinary() const;
    // Starts "ollama serve" from `binary` (or the found one) in the executable's folder, with
    // OLLAMA_HOST=127.0.0.1:11434 and its output appended to the engine log. Throws the
    // "OllamaManager" error 404 when there is no executable, ChildProcessLaunchError when the
    // start fails. The server is remembered for stopManagedDaemons().
    std::shared_ptr<ChildProcess>
    startDaemon(std::optional<std::filesystem::path> binary = std::nullopt);
    // Stops every server this manager started and forgets them all: SIGTERM to each, up to
    // `grace` (shared by all) for them to exit, then SIGKILL to any still running. Returns once
    // every one has ended and been reaped.
    void stopManagedDaemons(std::chrono::milliseconds grace = kChildStopGracePeriod);
    // The servers started and not yet stopped (running or not).
    std::vector<std::shared_ptr<ChildProcess>> managedProcesses() const;
    // The engine log: "Vantorel/logs/ollama.log" in the support folder.
    std::filesystem::path logFile() const;

    // --- Native API ---

    // The installed model names as the server lists them; empty on any failure. A stop request
    // throws CancellationError.
    std::vector<std::string> listInstalledModels(std::stop_token stop = {}) const;
    // Pulls a model (the full tag); one value per progress line. Ends normally after "success"
    // or at the end of the body; with the "OllamaManager" error carrying the status for a
    // non-success answer, or code 500 with the server's text for an error line; with
    // CancellationError when the stream is cancelled or destroyed.
    AsyncStream<OllamaPullProgress> pullModel(const std::string& name) const;

    // --- Engine install ---

    // The release archive for this machine on the release host ("latest" download).
    WebAddress defaultArchiveURL() const;
    // Downloads the archive over HTTPS only (every redirect checked), verifies its SHA-256
    // (the given digest, else the manifest "sha256sum.txt" beside the archive), unpacks it with
    // the system's tar into a staging folder beside the install folder, checks bin/ollama there,
    // then renames what it unpacked into place. Returns the installed executable.
    // `installFolder` is the folder that receives "ollama" (default "Vantorel/bin" in the
    // support folder); the archive's lib/ goes beside it. Our own default folder and its lib/
    // are replaced whole; in any other folder only the entries the archive holds are replaced
    // ("ollama" and lib/ollama/), and every other file stays. Throws
    // OllamaDownloadVerificationError, the "OllamaManager" errors, the HTTP layer's errors, or
    // CancellationError; a failed install leaves the old one as it was.
    std::filesystem::path downloadAndInstallBinary(
        const WebAddress& archive, std::optional<std::filesystem::path> installFolder,
        std::optional<std::string> expectedSHA256, std::optional<WebAddress> checksumURL,
        const std::function<void(const OllamaPullProgress&)>& progressHandler,
        std::stop_token stop = {}) const;

    // The lower-case digest listed for `filename` in a sha256sum-style manifest, or absent.
    static std::optional<std::string> parseSHA256Digest(std::string_view manifest,
                                                        std::string_view filename);
    // The lower-case hexadecimal SHA-256 of a file, read in 1 MiB pieces. Throws
    // OllamaDownloadVerificationError(unreadableArchive) when it cannot be opened.
    static std::string sha256Hex(const std::filesystem::path& file);

private:
    WebAddress m_baseURL;
    std::shared_ptr<HttpSession> m_session;
    Locations m_locations;
    OllamaReleaseSettings m_release;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<ChildProcess>> m_managedProcesses;
};

} // namespace kestrova

// The peers of a local engine setup run in the application's tests: a fake Ollama server on the
// loopback interface whose liveness, model list and pull answer the test scripts, a fake
// `ollama` executable (found on the search path, or only inside the engine's release archive),
// and an HTTPS fake release host serving that archive with its checksum manifest. Built over a
// test's AppState fixture before the state is built.
// Thread rules: script from the test thread; the servers read the script on their own threads.
#pragma once

#include "tests/app/support/AppStateFixture.h"
#include "tests/support/FakeOllamaServer.h"
#include "tests/support/FakeReleaseHost.h"
#include "tests/support/TempDir.h"

#include "KestrovaEngine/platform/ChildProcess.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/Sha256.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantorel::test {

class SetupPeers {
public:
    enum class Executable { missing, starts, silent };

    inline static const std::string archivePath =
        "/ollama/ollama/releases/latest/download/ollama-linux-amd64.tgz";
    inline static const std::string manifestPath =
        "/ollama/ollama/releases/latest/download/sha256sum.txt";

    explicit SetupPeers(AppStateFixture& fixture)
        : m_folder(fixture.folder()), m_host(m_folder / "certs"),
          m_script(std::make_shared<Script>()) {
        m_script->record = m_folder / "started.txt";
        auto script = m_script;
        m_ollama.http().on("GET", "/api/version", [script](const kestrova::test::RecordedRequest&) {
            const bool up = script->serverUp ||
                            (script->answersOnceStarted && std::filesystem::exists(script->record));
            return up ? kestrova::test::FakeResponse::json(200, {{"version", "0.9.0"}})
                      : kestrova::test::FakeResponse::text(503, "starting");
        });
        m_ollama.http().on("GET", "/api/tags", [script](const kestrova::test::RecordedRequest&) {
            std::lock_guard lock(script->mutex);
            nlohmann::json models = nlohmann::json::array();
            for (const auto& name : script->pulled ? script->modelsAfterPull : script->models) {
                models.push_back({{"name", name}, {"model", name}});
            }
            return kestrova::test::FakeResponse::json(200, {{"models", models}});
        });
        m_ollama.http().on("POST", "/api/pull", [script](const kestrova::test::RecordedRequest&) {
            std::lock_guard lock(script->mutex);
            script->pulled = true;
            return script->pullResponse;
        });
        setPullLines({});

        auto& environment = fixture.environment();
        environment.endpoints.ollamaRoot = m_ollama.baseURL();
        environment.ollamaLocations->systemCandidates = {m_folder / "bin" / "ollama"};
        kestrova::OllamaReleaseSettings release;
        release.releaseHost = "localhost";
        release.archiveName = "ollama-linux-amd64.tgz";
        release.assumedArchiveSize = 1'800'000'000;
        environment.ollamaRelease = release;
        environment.ollamaArchiveURL = m_host.url("localhost", archivePath);
        environment.ollamaSession = std::make_shared<kestrova::HttpSession>(
            kestrova::HttpSession::Configuration{m_host.certificates().authority});
    }

    kestrova::test::FakeOllamaServer& ollama() { return m_ollama; }
    kestrova::test::FakeReleaseHost& releaseHost() { return m_host; }

    void setServerUp(bool up) { m_script->serverUp = up; }
    // Where the run finds the executable: nowhere (only in the release archive, which is
    // published), one that makes the server answer once started, or one that never does.
    void setExecutable(Executable executable) {
        m_script->answersOnceStarted = executable != Executable::silent;
        if (executable == Executable::missing) {
            publishArchive(true);
        } else {
            kestrova::test::writeFakeOllamaExecutable(m_folder / "bin" / "ollama", m_script->record);
        }
    }
    // The release archive holding the executable, with its manifest (the right digest or not).
    void publishArchive(bool rightDigest) {
        const auto source = m_folder / "archive";
        kestrova::test::writeFakeOllamaExecutable(source / "bin" / "ollama", m_script->record);
        std::filesystem::create_directories(source / "lib" / "ollama");
        const auto archive = m_folder / "ollama-linux-amd64.tgz";
        kestrova::ChildProcess::Options tar;
        tar.executable = "/usr/bin/tar";
        tar.arguments = {"-czf", archive.string(), "-C", source.string(), "bin", "lib"};
        kestrova::ChildProcess::run(tar);
        const std::string bytes = kestrova::test::readFile(archive);
        const std::string digest =
            rightDigest ? kestrova::Sha256::hex(kestrova::Sha256::digest(bytes)) : std::string(64, 'a');
        m_host.serveFile(archivePath, bytes);
        m_host.serveFile(manifestPath, digest + "  ollama-linux-amd64.tgz\n");
    }
    // The models the server lists before any pull, and after one.
    void setModels(std::vector<std::string> before, std::vector<std::string> afterPull) {
        std::lock_guard lock(m_script->mutex);
        m_script->models = std::move(before);
        m_script->modelsAfterPull = std::move(afterPull);
    }
    // The pull answer: these NDJSON lines, one chunk each.
    void setPullLines(std::vector<std::string> lines) {
        for (auto& line : lines) {
            line += "\n";
        }
        auto response = kestrova::test::FakeResponse::chunks(std::move(lines));
        response.contentType = "application/x-ndjson";
        setPullResponse(std::move(response));
    }
    void setPullResponse(kestrova::test::FakeResponse response) {
        std::lock_guard lock(m_script->mutex);
        m_script->pullResponse = std::move(response);
    }
    // A pull that keeps sending this progress line until the client goes away.
    void setSlowPull(std::string line = "{\"status\":\"pulling 1234\",\"digest\":\"sha256:1234\","
                                        "\"total\":1000000000,\"completed\":420000000}") {
        auto response = kestrova::test::FakeResponse::chunks(
            {"{\"status\":\"pulling manifest\"}\n"});
        response.contentType = "application/x-ndjson";
        response.trickle = line + "\n";
        setPullResponse(std::move(response));
    }

    bool started() const { return std::filesystem::exists(m_script->record); }
    bool pulled() const {
        std::lock_guard lock(m_script->mutex);
        return m_script->pulled;
    }
    bool downloaded() const { return !m_host.requestedPaths().empty(); }
    std::filesystem::path logFile() const {
        return m_folder / "support" / "Vantorel" / "logs" / "ollama.log";
    }

private:
    struct Script {
        std::atomic<bool> serverUp{false};
        std::atomic<bool> answersOnceStarted{false};
        std::filesystem::path record;
        mutable std::mutex mutex;
        std::vector<std::string> models;
        std::vector<std::string> modelsAfterPull;
        bool pulled = false;
        kestrova::test::FakeResponse pullResponse;
    };

    std::filesystem::path m_folder;
    kestrova::test::FakeOllamaServer m_ollama;
    kestrova::test::FakeReleaseHost m_host;
    std::shared_ptr<Script> m_script;
};

} // namespace vantorel::test

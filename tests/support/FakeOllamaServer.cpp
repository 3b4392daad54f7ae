/*
 * Scripts fixed Ollama answers onto the HTTP server in m_http: a setter builds a FakeResponse from
 * its arguments and registers it for one method and path. The pull and chat answers go out as
 * chunks, the version and model lists as whole JSON bodies. Apart from the server, a free function
 * writes a shell script that can be started in place of the real executable.
 */
#include "tests/support/FakeOllamaServer.h"

#include <fstream>

namespace kestrova::test {

FakeOllamaServer::FakeOllamaServer(int port) : m_http("127.0.0.1", port) {
    m_http.on("GET", "/api/version", FakeResponse::json(200, {{"version", "0.9.0"}}));
    // An empty list still registers the route, so a client reads {"models":[]} and not the 404 of
    // an unscripted path.
    setInstalledModels({});
}

void FakeOllamaServer::setInstalledModels(const std::vector<std::string>& names) {
    // An explicit array, because a default json value is null and an empty `names` would then give
    // "models":null.
    nlohmann::json models = nlohmann::json::array();
    for (const auto& name : names) {
        models.push_back({{"name", name}, {"model", name}, {"size", 4683087332LL}});
    }
    m_http.on("GET", "/api/tags", FakeResponse::json(200, {{"models", models}}));
}

void FakeOllamaServer::setPullBody(std::vector<std::string> pieces,
                                   std::chrono::milliseconds pause) {
    // The pieces go out as given, so the caller puts in the newlines that end each JSON line.
    FakeResponse response = FakeResponse::chunks(std::move(pieces), pause);
    response.contentType = "application/x-ndjson";
    m_http.on("POST", "/api/pull", response);
}

void FakeOllamaServer::setSlowPull() {
    FakeResponse response = FakeResponse::chunks({"{\"status\":\"pulling manifest\"}\n"});
    response.contentType = "application/x-ndjson";
    // Progress stays at 1 of 100 and no success line follows, so the pull never completes by
    // itself.
    response.trickle =
        "{\"status\":\"pulling 1234\",\"digest\":\"sha256:1234\",\"total\":100,\"completed\":1}\n";
    response.trickleInterval = std::chrono::milliseconds(20);
    m_http.on("POST", "/api/pull", response);
}

void FakeOllamaServer::setChatAnswer(const std::vector<std::string>& contentPieces,
                                     std::chrono::milliseconds pause) {
    std::vector<std::string> events;
    for (const auto& piece : contentPieces) {
        // The extra braces make "choices" an array of one object: the piece "Hi" becomes
        // {"choices":[{"delta":{"content":"Hi"},"index":0}]}.
        nlohmann::json event = {{"choices", {{{"index", 0}, {"delta", {{"content", piece}}}}}}};
        events.push_back("data: " + event.dump() + "\n\n");
    }
    nlohmann::json last = {
        {"choices",
         {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}};
    events.push_back("data: " + last.dump() + "\n\n");
    events.push_back("data: [DONE]\n\n");
    m_http.on("POST", "/v1/chat/completions", FakeResponse::chunks(std::move(events), pause));
}

void FakeOllamaServer::setOpenAIModels(const std::vector<std::string>& ids) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& id : ids) {
        data.push_back({{"id", id}, {"object", "model"}});
    }
    m_http.on("GET", "/v1/models", FakeResponse::json(200, {{"object", "list"}, {"data", data}}));
}

void writeFakeOllamaExecutable(const std::filesystem::path& path,
                               const std::filesystem::path& record, bool ignoresTerminate) {
    std::filesystem::create_directories(path.parent_path());
    {
        // The enclosing block closes the stream before the function returns: that flushes the
        // script, and Linux refuses to execute a file still open for writing.
        std::ofstream out(path, std::ios::trunc);
        // A signal ignored by the shell stays ignored across exec, so the trap also covers the
        // sleep. The record path stands in single quotes: it may hold spaces but no single quote.
        out << "#!/bin/sh\n"
            << (ignoresTerminate ? "trap '' TERM\n" : "")
            << "printf '%s|%s|OLLAMA_HOST=%s\\n' \"$*\" \"$(pwd)\" \"${OLLAMA_HOST-unset}\" >> '"
            << record.string()
            << "'\n"
               "echo 'fake ollama started'\n"
               "echo 'fake ollama log' >&2\n"
               "exec sleep 30\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

} // namespace kestrova::test

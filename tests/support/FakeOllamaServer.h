// A fake local Ollama server for tests: a real HTTP server on 127.0.0.1 that speaks the parts
// of Ollama's native API the engine uses ("api/version", "api/tags", "api/pull") and, for the
// embedded engine's chat, its OpenAI-compatible "v1" routes. Every route can be rescripted
// through http().
//
// Also: a fake `ollama` executable, a shell script that records how it was started and sleeps.
//
// Thread rules: as FakeHttpServer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FakeHttpServer.h"

namespace kestrova::test {

class FakeOllamaServer {
public:
    // Answers "api/version" with {"version":"0.9.0"} and "api/tags" with no models; listens on
    // a free loopback port, or on `port` when it is given.
    explicit FakeOllamaServer(int port = 0);

    FakeHttpServer& http() { return m_http; }
    // "http://127.0.0.1:<port>": the native root.
    std::string baseURL() const { return m_http.url(); }

    void setInstalledModels(const std::vector<std::string>& names);
    // The pull answer: the body written as these pieces (one chunk each), `pause` between them.
    void setPullBody(std::vector<std::string> pieces,
                     std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // A pull that sends one progress line and then keeps trickling progress until the client
    // goes away.
    void setSlowPull();
    // A streamed chat answer on "v1/chat/completions": one server-sent event per content piece,
    // then a finish event and "[DONE]", `pause` before each.
    void setChatAnswer(const std::vector<std::string>& contentPieces,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // The model list of "v1/models".
    void setOpenAIModels(const std::vector<std::string>& ids);

private:
    FakeHttpServer m_http;
};

// Writes an executable shell script at `path` that plays `ollama`: it appends one line
// "<arguments>|<working directory>|OLLAMA_HOST=<value or unset>" to `record`, prints
// "fake ollama started" on standard output and "fake ollama log" on standard error, then
// sleeps (as `exec sleep`, so a SIGTERM ends it). With `ignoresTerminate` it ignores SIGTERM
// from before it writes the record line, so only SIGKILL ends it.
void writeFakeOllamaExecutable(const std::filesystem::path& path,
                               const std::filesystem::path& record, bool ignoresTerminate = false);

} // namespace kestrova::test

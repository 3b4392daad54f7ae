// A real HTTP server on 127.0.0.1 inside the test process that plays a model server: it records
// every request and answers each from a script (status, headers, body written in pieces with
// pauses between them, or a body that keeps trickling until the client goes away).
//
// Thread rules: script and read from the test thread; requests are served on the server's own
// threads; one mutex guards the scripts and the record.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrova::test {

struct RecordedRequest {
    std::string method;
    std::string path; // without the query
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (letter case ignored).
    std::optional<std::string> header(const std::string& name) const;
    // The body parsed as JSON (throws when it is not JSON).
    nlohmann::json json() const;
};

struct FakeResponse {
    struct Piece {
        std::string bytes;
        std::chrono::milliseconds pauseBefore{0};
    };

    int status = 200;
    std::string contentType = "text/event-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    // Written one by one as chunks of a chunked body (each flushed on its own), or joined into
    // one body with a Content-Length when `chunked` is false.
    std::vector<Piece> pieces;
    bool chunked = true;
    // After the pieces, close the connection without ending the chunked body.
    bool dropConnection = false;
    // After the pieces, keep writing this every `trickleInterval` until the client disconnects.
    std::optional<std::string> trickle;
    std::chrono::milliseconds trickleInterval{20};

    // A whole body with a Content-Length.
    static FakeResponse text(int status, std::string body, std::string contentType = "text/plain");
    static FakeResponse json(int status, const nlohmann::json& body);
    // A chunked body written as the given pieces, `pause` before each one after the first.
    static FakeResponse chunks(std::vector<std::string> pieces,
                               std::chrono::milliseconds pause = std::chrono::milliseconds(0));
    // A redirect to `location`.
    static FakeResponse redirect(int status, std::string location);
};

class FakeHttpServer {
public:
    using Script = std::function<FakeResponse(const RecordedRequest&)>;

    // Listens on a free port of the loopback address `host` ("127.0.0.1" or "::1") at once, or
    // on `port` when it is given (throws when that port is taken).
    explicit FakeHttpServer(const std::string& host = "127.0.0.1", int port = 0);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (or "http://[::1]:<port>") followed by `path`.
    std::string url(const std::string& path = "") const;

    // Answers every request with that method and path (query ignored); unscripted requests get
    // 404 "not scripted".
    void on(const std::string& method, const std::string& path, FakeResponse response);
    void on(const std::string& method, const std::string& path, Script script);

    std::vector<RecordedRequest> requests() const;
    // Waits until the server has seen `count` requests; false on timeout.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // How many bodies found their client gone while writing.
    int disconnects() const;
    // Waits until at least `count` bodies found their client gone; false on timeout.
    bool waitForDisconnects(int count, std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One server-sent event: "data: " + the compact JSON + an empty line.
std::string sseData(const nlohmann::json& event);

// A loopback port on which nothing listens: bound, never listening, and held until the process
// ends, so connections to it are refused and no test running beside it can take the number.
int unusedLoopbackPort();

} // namespace kestrova::test

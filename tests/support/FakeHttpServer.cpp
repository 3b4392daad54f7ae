/*
 * Runs a scripted HTTP server on its own thread, so that client code can be tested against exact
 * responses, pauses and dropped connections. A test registers responses by method and path, points
 * its client at url(), then reads back what arrived. Each request is recorded first, then answered
 * by its script, or with 404 when there is none. Server threads and the test share the scripts,
 * the record and the disconnect count under one mutex, and a condition variable wakes the waiting
 * calls.
 */
#include "tests/support/FakeHttpServer.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrova::test {
namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // The size test must come first, because std::equal reads as many characters from b as a has.
    // The casts keep negative char values out of std::tolower, where they would be undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    // The first match wins when a header was sent more than once.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

nlohmann::json RecordedRequest::json() const {
    // Throws nlohmann's parse error when the body is not JSON, an empty body included.
    return nlohmann::json::parse(body);
}

FakeResponse FakeResponse::text(int status, std::string body, std::string contentType) {
    FakeResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    // Sends the body whole through set_content, with its length known up front.
    response.chunked = false;
    response.pieces.push_back({std::move(body), {}});
    return response;
}

FakeResponse FakeResponse::json(int status, const nlohmann::json& body) {
    return text(status, body.dump(), "application/json");
}

FakeResponse FakeResponse::chunks(std::vector<std::string> pieces,
                                  std::chrono::milliseconds pause) {
    FakeResponse response;
    bool first = true;
    for (auto& piece : pieces) {
        // Only the later pieces wait: three pieces with a pause of 50 ms go out at about 0, 50 and
        // 100 ms.
        response.pieces.push_back({std::move(piece), first ? std::chrono::milliseconds(0) : pause});
        first = false;
    }
    return response;
}

FakeResponse FakeResponse::redirect(int status, std::string location) {
    FakeResponse response = text(status, "");
    response.headers.emplace_back("Location", std::move(location));
    return response;
}

// State shared by the test's thread and the server's threads. The mutex guards scripts, record and
// disconnectCount; host and port are set before the thread starts and only read afterwards.
struct FakeHttpServer::Impl {
    httplib::Server server;
    std::string host;
    std::thread thread;
    int port = 0;
    // Atomic because pause() polls it without taking the mutex.
    std::atomic<bool> stopping{false};

    // Mutable, like the condition variable, so that const members can lock and wait.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::pair<std::string, std::string>, Script> scripts;
    std::vector<RecordedRequest> record;
    int disconnectCount = 0;

    void noteDisconnect() {
        std::lock_guard lock(mutex);
        ++disconnectCount;
        changed.notify_all();
    }

    // Sleeps in short steps so that stopping the server never waits for a long pause.
    bool pause(std::chrono::milliseconds duration) const {
        // Returns true when the whole time passed and false when the server is stopping, which
        // tells the caller to give up. A zero duration skips the loop and just reports the flag.
        auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            if (stopping) {
                return false;
            }
            // The last step is cut to the time left, so 12 ms is slept as roughly 5, 5 and 2.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(5), until - std::chrono::steady_clock::now()));
        }
        return !stopping;
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        // The query is taken undecoded from the raw target: "/a?x=1" records "x=1".
        auto question = request.target.find('?');
        if (question != std::string::npos) {
            recorded.query = request.target.substr(question + 1);
        }
        for (const auto& [key, value] : request.headers) {
            recorded.headers.emplace_back(key, value);
        }
        recorded.body = request.body;

        // The script is copied under the lock but called after it is released, so a script may
        // itself call on() or requests() without deadlocking, and a slow one does not block other
        // requests.
        Script script;
        {
            std::lock_guard lock(mutex);
            // Recorded before the answer is made, so waitForRequests() can return while the
            // response is still pending.
            record.push_back(recorded);
            changed.notify_all();
            // The key has no query, so "/a?x=1" and "/a" reach the same script.
            auto found = scripts.find({request.method, request.path});
            if (found != scripts.end()) {
                script = found->second;
            }
        }
        FakeResponse answer = script ? script(recorded) : FakeResponse::text(404, "not scripted");

        response.status = answer.status;
        for (const auto& [key, value] : answer.headers) {
            response.set_header(key, value);
        }
        // Pauses, trickling and dropped connections apply only to chunked responses; here the
        // pieces are simply joined.
        if (!answer.chunked) {
            std::string body;
            for (const auto& piece : answer.pieces) {
                body += piece.bytes;
            }
            response.set_content(body, answer.contentType);
            return;
        }
        // The provider runs after this function has returned, so it shares ownership of the
        // response instead of referring to a local.
        auto shared = std::make_shared<FakeResponse>(std::move(answer));
        response.set_chunked_content_provider(
            shared->contentType, [this, shared](std::size_t, httplib::DataSink& sink) {
                // One call of the provider sends the entire response, sleeping between pieces on
                // the server's thread.
                for (const auto& piece : shared->pieces) {
                    if (!pause(piece.pauseBefore)) {
                        return false;
                    }
                    // An empty piece writes nothing and serves purely as a pause.
                    if (!piece.bytes.empty() &&
                        !sink.write(piece.bytes.data(), piece.bytes.size())) {
                        noteDisconnect();
                        return false;
                    }
                }
                if (shared->dropConnection) {
                    return false; // the server closes the socket without the final chunk
                }
                if (shared->trickle) {
                    // A closed peer lets the first write after it through and refuses the next,
                    // so keep writing until a write fails.
                    while (pause(shared->trickleInterval)) {
                        if (!sink.write(shared->trickle->data(), shared->trickle->size())) {
                            noteDisconnect();
                            return false;
                        }
                    }
                    // Reached only when the server is stopping, so it is not counted as a
                    // disconnect.
                    return false;
                }
                sink.done();
                return true;
            });
    }
};

// The order matters: routes and socket options first, then the bind, then the thread that accepts
// connections.
FakeHttpServer::FakeHttpServer(const std::string& host, int port) : m_impl(std::make_unique<Impl>()) {
    Impl* impl = m_impl.get();
    impl->host = host;
    auto handler = [impl](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
    };
    impl->server.set_tcp_nodelay(true);
    impl->server.Get(".*", handler);
    impl->server.Post(".*", handler);
    impl->server.Put(".*", handler);
    impl->server.Delete(".*", handler);
    impl->server.Patch(".*", handler);
    // A colon marks an IPv6 literal such as "::1"; the address family has to be chosen before
    // binding.
    if (host.find(':') != std::string::npos) {
        impl->server.set_address_family(AF_INET6);
    }
    if (port > 0) {
        impl->port = impl->server.bind_to_port(host, port) ? port : -1;
    } else {
        impl->port = impl->server.bind_to_any_port(host);
    }
    // Either kind of bind reports failure as -1. Throwing before the thread exists matters, as
    // destroying a joinable std::thread would terminate the process.
    if (impl->port <= 0) {
        throw std::runtime_error("the fake HTTP server could not bind to " + host);
    }
    // The socket already listens after bind_to_any_port(), so requests may come at once.
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so a server destroyed straight away would
    // otherwise never be stopped.
    while (!impl->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeHttpServer::~FakeHttpServer() {
    // Set before stop(), so that responses in the middle of a pause end within a few milliseconds.
    // The join comes before Impl is destroyed, since the thread still uses it.
    m_impl->stopping = true;
    m_impl->server.stop();
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
}

int FakeHttpServer::port() const {
    return m_impl->port;
}

std::string FakeHttpServer::url(const std::string& path) const {
    const std::string& host = m_impl->host;
    std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "http://" + authority + ":" + std::to_string(m_impl->port) + path;
}

void FakeHttpServer::on(const std::string& method, const std::string& path, FakeResponse response) {
    // Wraps the fixed response in a script that returns a fresh copy for every request.
    on(method, path, Script([response](const RecordedRequest&) { return response; }));
}

void FakeHttpServer::on(const std::string& method, const std::string& path, Script script) {
    std::lock_guard lock(m_impl->mutex);
    // Replaces any earlier script for the same method and path, even while the server is running.
    m_impl->scripts[{method, path}] = std::move(script);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(m_impl->mutex);
    // Returned as a copy, because handlers may append to the record once the lock is gone.
    return m_impl->record;
}

bool FakeHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    // Counts all requests since the server started, so earlier ones satisfy it at once; false
    // means the timeout passed first.
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->record.size() >= count; });
}

int FakeHttpServer::disconnects() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->disconnectCount;
}

bool FakeHttpServer::waitForDisconnects(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    // A disconnect is noticed only when a write fails, so the response must still be sending when
    // the client leaves.
    return m_impl->changed.wait_for(lock, timeout,
                                    [&] { return m_impl->disconnectCount >= count; });
}

std::string sseData(const nlohmann::json& event) {
    // The blank line ends the event. dump() escapes newlines inside strings, so a single data line
    // is enough.
    return "data: " + event.dump() + "\n\n";
}

int unusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::runtime_error("socket() failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then writes back into address.
    // The socket is bound but never listens, so connections to it are refused.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind() failed");
    }
    // The socket stays open until the process ends. Closed, its number would go to the next
    // bind to port 0: another test's server, here or in a process beside this one, would answer.
    return ntohs(address.sin_port);
}

} // namespace kestrova::test

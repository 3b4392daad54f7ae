/*
 * Runs an httplib TLS server on a thread of its own and answers GET requests from a map of path to
 * Route. The public setters fill a Route and store it; Impl::handle copies the one that matches
 * and turns its kind into a status, a fixed body or a content provider that httplib calls later.
 * One mutex guards the routes and the record of requests, while an atomic flag ends endless bodies
 * at shutdown. The constructor returns once the server is running.
 */
#include "tests/support/FakeReleaseHost.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace kestrova::test {

struct FakeReleaseHost::Impl {
    // One scripted answer; `kind` decides which other fields count. `bodyDelay` is the wait before
    // a redirect's body but the gap between the pieces of a trickle, whose piece is kept in
    // `body`. The setters use designated initializers, which have to follow the order of
    // declaration here.
    struct Route {
        enum class Kind { file, redirect, status, truncated, trickle } kind = Kind::status;
        std::string body{};
        std::string location{};
        int status = 404;
        bool announceLength = true;
        std::size_t sent = 0;
        std::chrono::milliseconds bodyDelay{0};
    };

    TestCertificates certificates;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    // Atomic because content providers read it without taking the mutex.
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::map<std::string, Route> routes;
    std::vector<std::string> requested;
    httplib::Headers lastHeaders;

    // A second call for the same path replaces the first answer; a request already matched goes on
    // with its own copy.
    void setRoute(const std::string& path, Route route) {
        std::lock_guard lock(mutex);
        routes[path] = std::move(route);
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        Route route;
        {
            std::lock_guard lock(mutex);
            // Recorded before the lookup, so paths that end in 404 are listed too and
            // `lastHeaders` belongs to them as well.
            requested.push_back(request.path);
            lastHeaders = request.headers;
            auto found = routes.find(request.path);
            if (found == routes.end()) {
                response.status = 404;
                response.set_content("not scripted", "text/plain");
                return;
            }
            // Copied so that the answer is built without the lock and a later setRoute cannot
            // change it halfway.
            route = found->second;
        }
        switch (route.kind) {
        case Route::Kind::file:
            response.status = 200;
            if (route.announceLength) {
                response.set_content(route.body, "application/octet-stream");
            } else {
                // The provider runs after this method has returned and `route` is gone, so it
                // shares ownership of the body.
                auto body = std::make_shared<std::string>(route.body);
                response.set_chunked_content_provider("application/octet-stream",
                                                      [body](std::size_t, httplib::DataSink& sink) {
                                                          sink.write(body->data(), body->size());
                                                          // Ends the chunked body. Without it httplib would
                                                          // call the provider again and the file would be sent
                                                          // repeatedly.
                                                          sink.done();
                                                          return true;
                                                      });
            }
            return;
        case Route::Kind::redirect:
            response.status = route.status;
            response.set_header("Location", route.location);
            if (!route.body.empty()) {
                auto body = std::make_shared<std::string>(route.body);
                auto delay = route.bodyDelay;
                response.set_chunked_content_provider(
                    "text/html", [body, delay](std::size_t, httplib::DataSink& sink) {
                        // httplib writes the head before it calls the provider, so the client can
                        // see the status and Location while the body is still held back.
                        std::this_thread::sleep_for(delay);
                        sink.write(body->data(), body->size());
                        sink.done();
                        return true;
                    });
            }
            return;
        case Route::Kind::status:
            response.status = route.status;
            response.set_content(route.body, "text/plain");
            return;
        case Route::Kind::truncated: {
            response.status = 200;
            auto body = std::make_shared<std::string>(route.body);
            std::size_t sent = route.sent;
            response.set_content_provider(
                body->size(), "application/octet-stream",
                [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // httplib calls again with `offset` moved on by what was written. For a body
                    // of 100 bytes and `sent` 10, the first call writes bytes 0 to 9 and the
                    // second, at offset 10, gives up with 90 bytes owed. `sent` must not exceed
                    // the body's size, or the write would read past its end.
                    if (offset < sent) {
                        sink.write(body->data() + offset, sent - offset);
                        return true;
                    }
                    return false; // closes the connection early
                });
            return;
        }
        case Route::Kind::trickle: {
            response.status = 200;
            auto piece = std::make_shared<std::string>(route.body);
            auto interval = route.bodyDelay;
            response.set_chunked_content_provider(
                "application/json",
                [this, piece, interval](std::size_t, httplib::DataSink& sink) {
                    // A failed write means the client has gone. The flag is tested on every round,
                    // so shutdown waits for about one interval at most, even if the client keeps
                    // reading.
                    if (stopping || !sink.write(piece->data(), piece->size())) {
                        return false;
                    }
                    std::this_thread::sleep_for(interval);
                    return true;
                });
            return;
        }
        }
    }
};

FakeReleaseHost::FakeReleaseHost(const std::filesystem::path& folder)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->certificates = TestCertificates::makeIn(folder);
    // httplib loads both files in this constructor, so they have to be made first. A failed load
    // does not throw; it shows only in is_valid().
    m_impl->server = std::make_unique<httplib::SSLServer>(m_impl->certificates.certificate.c_str(),
                                                          m_impl->certificates.privateKey.c_str());
    if (!m_impl->server->is_valid()) {
        throw std::runtime_error("the fake release host could not load its certificate");
    }
    Impl* impl = m_impl.get();
    // The pattern matches every path, which leaves the choice of route, and the 404, to handle().
    impl->server->Get(
        ".*", [impl](const httplib::Request& q, httplib::Response& r) { impl->handle(q, r); });
    // Binding here, before the thread starts, fixes the port number early, so port() and url() can
    // read it without a lock.
    impl->port = impl->server->bind_to_any_port("127.0.0.1");
    if (impl->port <= 0) {
        // Thrown while no thread exists yet: the destructor does not run for a failed constructor,
        // and destroying a joinable std::thread would terminate the process.
        throw std::runtime_error("the fake release host could not bind to 127.0.0.1");
    }
    impl->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() acts on a running server, so returning sooner could let an early destructor call it
    // without effect and then wait in join().
    while (!impl->server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeReleaseHost::~FakeReleaseHost() {
    // Set before stop() and join(), because the server's thread finishes only after its running
    // answers do, and a trickle would otherwise last as long as its client. The join also keeps
    // Impl alive for the handlers that hold a raw pointer to it.
    m_impl->stopping = true;
    m_impl->server->stop();
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
}

const TestCertificates& FakeReleaseHost::certificates() const {
    return m_impl->certificates;
}

int FakeReleaseHost::port() const {
    return m_impl->port;
}

std::string FakeReleaseHost::url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(m_impl->port) + path;
}

void FakeReleaseHost::serveFile(const std::string& path, std::string body, bool announceLength) {
    // The route's status keeps its default of 404 here, but handle() answers 200 for this kind
    // without looking at it.
    m_impl->setRoute(path, {.kind = Impl::Route::Kind::file,
                            .body = std::move(body),
                            .announceLength = announceLength});
}

void FakeReleaseHost::redirect(const std::string& path, std::string location, int status,
                               std::string body, std::chrono::milliseconds bodyDelay) {
    m_impl->setRoute(path, {.kind = Impl::Route::Kind::redirect,
                            .body = std::move(body),
                            .location = std::move(location),
                            .status = status,
                            .bodyDelay = bodyDelay});
}

void FakeReleaseHost::status(const std::string& path, int status, std::string body) {
    m_impl->setRoute(
        path, {.kind = Impl::Route::Kind::status, .body = std::move(body), .status = status});
}

void FakeReleaseHost::truncated(const std::string& path, std::string body, std::size_t sent) {
    m_impl->setRoute(
        path, {.kind = Impl::Route::Kind::truncated, .body = std::move(body), .sent = sent});
}

void FakeReleaseHost::trickle(const std::string& path, std::string piece,
                              std::chrono::milliseconds interval) {
    m_impl->setRoute(path, {.kind = Impl::Route::Kind::trickle,
                            .body = std::move(piece),
                            .bodyDelay = interval});
}

std::vector<std::string> FakeReleaseHost::requestedPaths() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requested;
}

std::optional<std::string> FakeReleaseHost::lastRequestHeader(const std::string& name) const {
    std::lock_guard lock(m_impl->mutex);
    auto found = m_impl->lastHeaders.find(name); // httplib compares header names without case
    // Also the result before the first request, when no headers have been stored.
    if (found == m_impl->lastHeaders.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace kestrova::test

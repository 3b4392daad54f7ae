// A fake release download host for tests: a real HTTPS server on 127.0.0.1 with a certificate
// made at test time, reachable as "https://localhost:<port>" and "https://127.0.0.1:<port>"
// (two host names, one server). It answers GET requests from fixed routes: a file, a redirect,
// a status, a body cut short of the length it announces, or a body that trickles for ever.
//
// Thread rules: configure from the test thread before requests; requests are served on the
// server's threads; one mutex guards the routes and the record.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestCertificates.h"

namespace kestrova::test {

class FakeReleaseHost {
public:
    // Makes the certificates in `folder` and listens at once.
    explicit FakeReleaseHost(const std::filesystem::path& folder);
    ~FakeReleaseHost();
    FakeReleaseHost(const FakeReleaseHost&) = delete;
    FakeReleaseHost& operator=(const FakeReleaseHost&) = delete;

    const TestCertificates& certificates() const;
    int port() const;
    // "https://<host>:<port>" followed by `path`; host "localhost" or "127.0.0.1".
    std::string url(const std::string& host, const std::string& path) const;

    // The body with its Content-Length; with `announceLength` false, sent chunked (no size).
    void serveFile(const std::string& path, std::string body, bool announceLength = true);
    // A redirect; with a `body` (such as the short page real hosts send), the redirect answer
    // carries it as a chunked body written `bodyDelay` after the head.
    void redirect(const std::string& path, std::string location, int status = 302,
                  std::string body = {},
                  std::chrono::milliseconds bodyDelay = std::chrono::milliseconds(0));
    void status(const std::string& path, int status, std::string body = {});
    // Announces `body`'s full length but sends only its first `sent` bytes, then closes.
    void truncated(const std::string& path, std::string body, std::size_t sent);

    // A 200 answer whose chunked body never ends: `piece` every `interval` until the client
    // goes away.
    void trickle(const std::string& path, std::string piece, std::chrono::milliseconds interval);

    // The paths requested so far, in order.
    std::vector<std::string> requestedPaths() const;
    // The value of the named header (letter case ignored) of the latest request, if it had one.
    std::optional<std::string> lastRequestHeader(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace kestrova::test

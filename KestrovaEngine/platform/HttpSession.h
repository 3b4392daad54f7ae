// The HTTP layer over libcurl that every network back end uses: a response read as it arrives
// (as byte pieces or as lines), a whole-body request, and a download to a file with progress.
//
// Every transfer connects to exactly the host its request's address names (no proxy, no other
// parser's reading of the address), speaks only http and https, follows a redirect only when
// the request's policy allows that hop, and ends at once when its stop token is requested: the
// waiting thread is woken and the socket is closed, so the server sees the disconnect.
// Nothing of a request (headers, keys, body) is ever logged or put into an error text.
//
// Thread rules: an HttpSession may be used from any number of threads at once. One
// HttpResponseStream belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "KestrovaEngine/platform/HttpMessages.h"

namespace kestrova {

// A response being received. Reading waits for the network; a stop request on the token given
// when the stream was opened makes any wait throw CancellationError at once. Destroying the
// stream ends the transfer and closes its connection.
class HttpResponseStream final {
public:
    HttpResponseStream(HttpResponseStream&&) noexcept;
    HttpResponseStream& operator=(HttpResponseStream&&) noexcept;
    HttpResponseStream(const HttpResponseStream&) = delete;
    HttpResponseStream& operator=(const HttpResponseStream&) = delete;
    ~HttpResponseStream();

    const HttpResponseHead& head() const;

    // The next piece of the body as it arrived; absent at the end of the body. Throws
    // HttpTransportError when the transfer fails, CancellationError when stopped.
    std::optional<std::string> readChunk();
    // The next line of the body (line breaks LF, CR or CRLF), cut on bytes and then decoded as
    // UTF-8 with invalid sequences replaced by U+FFFD; a last line without a line break counts.
    // Absent at the end. Do not mix with readChunk() on one stream.
    std::optional<std::string> nextLine();
    // Ends the transfer now; reading afterwards gives the end.
    void close();

private:
    friend class HttpSession;
    struct Transfer;
    explicit HttpResponseStream(std::unique_ptr<Transfer> transfer);
    std::unique_ptr<Transfer> m_transfer;
};

class HttpSession final {
public:
    // The session shared by the whole process.
    static std::shared_ptr<HttpSession> shared();

    // How a session's transfers are made. A download session copies its configuration.
    struct Configuration {
        // A PEM file of the authorities trusted for https instead of the system's own (a test
        // server's certificate authority); absent: the system's store.
        std::optional<std::filesystem::path> certificateAuthorities;
    };

    HttpSession();
    explicit HttpSession(Configuration configuration);
    ~HttpSession();
    const Configuration& configuration() const { return m_configuration; }
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Sends the request and returns once the response head is there (after any followed
    // redirects). Throws HttpTransportError, or CancellationError when `stop` is requested;
    // `stop` and the request's total deadline stay in force for the whole life of the returned
    // stream.
    HttpResponseStream open(const HttpRequest& request, std::stop_token stop = {}) const;

    // The whole response; any status is a response, not an error. A body larger than the
    // request's maximumBodyBytes is not read on: the transfer ends with
    // HttpTransportError::dataLengthExceedsMaximum.
    HttpResponse send(const HttpRequest& request, std::stop_token stop = {}) const;

    // Progress of a download: bytes written so far and the size the server announced (-1 when
    // it announced none). Called on the downloading thread.
    using DownloadProgress = std::function<void(std::int64_t written, std::int64_t expected)>;

    // Writes the body to `destination` (created or replaced) whatever the status, and returns
    // the head; the caller judges the status. On failure or cancellation the partial file is
    // removed before the error is raised.
    HttpResponseHead download(const HttpRequest& request, const std::filesystem::path& destination,
                              const DownloadProgress& progress, std::stop_token stop = {}) const;

private:
    Configuration m_configuration;
};

} // namespace kestrova

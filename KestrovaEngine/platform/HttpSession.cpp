#include "KestrovaEngine/platform/HttpSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "KestrovaEngine/platform/LineSplitter.h"
#include "KestrovaEngine/platform/TextEncoding.h"

namespace kestrova {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

constexpr int kMaxRedirects = 16;

void ensureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(x) == lower(y);
    });
}

std::string_view trimmedHeaderPart(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

HttpTransportError transportError(CURLcode code) {
    using C = HttpTransportError;
    std::string detail = std::string(" (") + curl_easy_strerror(code) + ")";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return C(C::timedOut, "The request timed out." + detail);
    case CURLE_COULDNT_RESOLVE_HOST:
        return C(C::cannotFindHost,
                 "A server with the specified hostname could not be found." + detail);
    case CURLE_COULDNT_CONNECT:
        return C(C::cannotConnectToHost, "Could not connect to the server." + detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2_STREAM:
        return C(C::networkConnectionLost, "The network connection was lost." + detail);
    case CURLE_TOO_MANY_REDIRECTS:
        return C(C::httpTooManyRedirects, "Too many HTTP redirects." + detail);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
        return C(C::badServerResponse, "The server returned a bad response." + detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return C(C::secureConnectionFailed,
                 "A TLS error caused the secure connection to fail." + detail);
    default:
        return C(C::unknown, "The network request failed." + detail);
    }
}

// "10 seconds", "1 second", "1.5 seconds".
std::string secondsText(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms == 1000) {
        return "1 second";
    }
    if (ms % 1000 == 0) {
        return std::to_string(ms / 1000) + " seconds";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g seconds", static_cast<double>(ms) / 1000.0);
    return text;
}

HttpTransportError deadlineError(std::chrono::milliseconds deadline) {
    return HttpTransportError(HttpTransportError::requestDeadlineExceeded,
                              "The request did not complete within " + secondsText(deadline) + ".");
}

HttpTransportError bodyTooLargeError(std::size_t maximumBytes) {
    return HttpTransportError(HttpTransportError::dataLengthExceedsMaximum,
                              "The response is larger than the " + std::to_string(maximumBytes) +
                                  " bytes allowed.");
}

// The address a redirect answer names in its Location header, resolved against the address
// that answered. Taken from the head alone: libcurl's own redirect address is known only once
// the redirect answer's body has ended, which may be long after its head.
std::optional<WebAddress> redirectTarget(const HttpResponseHead& head, const WebAddress& base) {
    auto location = head.header("Location");
    if (!location) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    std::string baseText = base.requestText();
    // Any scheme is let through here, so the request's policy sees and refuses it.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK) {
        return std::nullopt;
    }
    char* resolved = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    std::optional<WebAddress> target = WebAddress::parse(resolved);
    curl_free(resolved);
    return target;
}

} // namespace

std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers,
                                      std::string_view name) {
    for (const auto& header : headers) {
        if (equalsIgnoringCase(header.name, name)) {
            return header.value;
        }
    }
    return std::nullopt;
}

void HttpRequest::setHeader(std::string name, std::string value) {
    std::erase_if(headers, [&](const HttpHeader& h) { return equalsIgnoringCase(h.name, name); });
    headers.push_back({std::move(name), std::move(value)});
}

// One libcurl transfer on its own multi handle, driven by the thread that reads it: reading
// performs the transfer and waits in curl_multi_poll(), which a stop request interrupts through
// curl_multi_wakeup().
struct HttpResponseStream::Transfer {
    std::stop_token stop;
    std::string certificateAuthorities; // empty: the system's store
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_slist* connectTo = nullptr;
    std::string requestBody;
    std::optional<std::stop_callback<std::function<void()>>> wake;
    // The request's total deadline, fixed when it is opened; redirects and reads count against it.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::chrono::milliseconds deadlineLength{0};

    HttpResponseHead head;
    std::vector<HttpHeader> pendingHeaders;
    bool headComplete = false;
    std::string received;
    bool done = false;
    CURLcode result = CURLE_OK;

    LineSplitter splitter;
    std::deque<std::string> lines;
    bool linesFinished = false;

    explicit Transfer(std::stop_token token) : stop(std::move(token)) {
        multi = curl_multi_init();
        if (!multi) {
            throw HttpTransportError(HttpTransportError::unknown, "The network request failed.");
        }
        // The callback may run on another thread at any time; it only wakes the poll, and its
        // destructor waits for a running call, so it is reset before the multi handle goes.
        wake.emplace(stop, std::function<void()>([m = multi] { curl_multi_wakeup(m); }));
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer() {
        wake.reset();
        releaseEasy();
        curl_multi_cleanup(multi);
    }

    void releaseEasy() {
        if (easy) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        curl_slist_free_all(headerList);
        headerList = nullptr;
        curl_slist_free_all(connectTo);
        connectTo = nullptr;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        try {
            if (line.starts_with("HTTP/")) {
                self->pendingHeaders.clear();
            } else if (trimmedHeaderPart(line).empty()) {
                long status = 0;
                curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
                if (status >= 200 || status == 0) {
                    self->completeHead();
                }
            } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
                self->pendingHeaders.push_back(
                    {std::string(trimmedHeaderPart(line.substr(0, colon))),
                     std::string(trimmedHeaderPart(line.substr(colon + 1)))});
            }
        } catch (...) {
            return 0; // out of memory: fail the transfer rather than throw through C
        }
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        try {
            self->completeHead();
            self->received.append(data, size * count);
        } catch (...) {
            return 0;
        }
        return size * count;
    }

    void completeHead() {
        if (headComplete) {
            return;
        }
        headComplete = true;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &head.status);
        head.headers = std::move(pendingHeaders);
        pendingHeaders.clear();
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        head.expectedContentLength = length >= 0 ? static_cast<std::int64_t>(length) : -1;
    }

    void start(const HttpRequest& request) {
        releaseEasy();
        head = HttpResponseHead();
        head.url = request.url;
        pendingHeaders.clear();
        headComplete = false;
        received.clear();
        done = false;
        result = CURLE_OK;

        const WebAddress& url = request.url;
        auto port = url.effectivePort();
        if (!url.host() || url.host()->empty() || !port) {
            throw HttpTransportError(HttpTransportError::unknown,
                                     "The request has no http or https address with a host.");
        }
        easy = curl_easy_init();
        if (!easy) {
            throw HttpTransportError(HttpTransportError::unknown, "The network request failed.");
        }
        std::string requestText = url.requestText();
        curl_easy_setopt(easy, CURLOPT_URL, requestText.c_str());
        // Whatever libcurl makes of the address text, the socket goes to the host as written
        // and checked.
        std::string pin = "::" + *url.host() + ":" + std::to_string(*port);
        connectTo = curl_slist_append(nullptr, pin.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vantorel");
        if (!certificateAuthorities.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, certificateAuthorities.c_str());
        }

        // An idle timeout, not a limit on the whole transfer: the connection must come within
        // the timeout, and afterwards less than one byte per second over the timeout fails.
        long timeoutMs = std::max<long>(1, static_cast<long>(request.timeout.count()));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max<long>(1, (timeoutMs + 999) / 1000));

        // libcurl would otherwise wait up to a second for "100 Continue" before a large body.
        headerList = curl_slist_append(headerList, "Expect:");
        for (const auto& header : request.headers) {
            std::string line = header.name + ": " + header.value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        requestBody = request.body;
        if (request.method == "GET" && requestBody.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(requestBody.size()));
            if (request.method != "POST") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            }
        }
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_multi_add_handle(multi, easy);
    }

    // A stop ends the transfer before anything else: the socket closes now, not when the
    // stream is destroyed.
    void throwIfStopped() {
        if (stop.stop_requested()) {
            releaseEasy();
            throw CancellationError();
        }
    }

    void startDeadline(const HttpRequest& request) {
        if (request.totalDeadline) {
            deadlineLength = std::max(std::chrono::milliseconds(0), *request.totalDeadline);
            deadline = std::chrono::steady_clock::now() + deadlineLength;
        }
    }

    // Like a stop, a passed deadline closes the connection at once.
    void throwIfPastDeadline() {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            releaseEasy();
            throw deadlineError(deadlineLength);
        }
    }

    // How long one poll may wait: a second, or what is left of the deadline.
    int pollMilliseconds() const {
        constexpr int longest = 1000;
        if (!deadline) {
            return longest;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, longest));
    }

    // Drives the transfer until `ready()` holds or the transfer is done.
    template <typename Ready> void pumpUntil(Ready ready) {
        while (true) {
            throwIfStopped();
            if (easy && !done) {
                throwIfPastDeadline();
            }
            if (!easy || ready() || done) {
                return;
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    done = true;
                    result = message->data.result;
                }
            }
            if (done) {
                if (result == CURLE_OK) {
                    completeHead();
                }
                continue;
            }
            if (ready()) {
                continue;
            }
            curl_multi_poll(multi, nullptr, 0, pollMilliseconds(), nullptr);
        }
    }

    void throwIfFailed() {
        throwIfStopped();
        if (done && result != CURLE_OK) {
            throw transportError(result);
        }
    }

    void openHead(const HttpRequest& original) {
        HttpRequest request = original;
        for (int hop = 0;; ++hop) {
            start(request);
            pumpUntil([&] { return headComplete; });
            if (!headComplete) {
                throwIfFailed();
                completeHead();
            }
            long status = head.status;
            bool isRedirect =
                status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
            if (!isRedirect || !request.redirectPolicy) {
                return;
            }
            auto target = redirectTarget(head, request.url);
            if (!target || !request.redirectPolicy(*target)) {
                return;
            }
            if (hop + 1 >= kMaxRedirects) {
                throw HttpTransportError(HttpTransportError::httpTooManyRedirects,
                                         "Too many HTTP redirects.");
            }
            request.url = *target;
            if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
                request.method = "GET";
                request.body.clear();
            }
        }
    }

    std::optional<std::string> readChunk() {
        pumpUntil([&] { return !received.empty(); });
        if (!received.empty()) {
            std::string chunk;
            chunk.swap(received);
            return chunk;
        }
        throwIfFailed();
        return std::nullopt;
    }

    std::optional<std::string> nextLine() {
        std::vector<std::string> completed;
        while (lines.empty() && !linesFinished) {
            auto chunk = readChunk();
            if (chunk) {
                splitter.feed(*chunk, completed);
            } else {
                splitter.finish(completed);
                linesFinished = true;
            }
            for (auto& line : completed) {
                lines.push_back(std::move(line));
            }
            completed.clear();
        }
        if (lines.empty()) {
            return std::nullopt;
        }
        std::string line = std::move(lines.front());
        lines.pop_front();
        // Lines are cut on bytes; a sequence the peer sent broken becomes U+FFFD.
        if (encoding::isValidUtf8(line)) {
            return line;
        }
        return encoding::replacingInvalidUtf8(line);
    }
};

HttpResponseStream::HttpResponseStream(std::unique_ptr<Transfer> transfer)
    : m_transfer(std::move(transfer)) {
}
HttpResponseStream::HttpResponseStream(HttpResponseStream&&) noexcept = default;
HttpResponseStream& HttpResponseStream::operator=(HttpResponseStream&&) noexcept = default;
HttpResponseStream::~HttpResponseStream() = default;

const HttpResponseHead& HttpResponseStream::head() const {
    return m_transfer->head;
}

std::optional<std::string> HttpResponseStream::readChunk() {
    if (!m_transfer->easy) {
        return std::nullopt;
    }
    return m_transfer->readChunk();
}

std::optional<std::string> HttpResponseStream::nextLine() {
    if (!m_transfer->easy) {
        return std::nullopt;
    }
    return m_transfer->nextLine();
}

void HttpResponseStream::close() {
    m_transfer->releaseEasy();
}

std::shared_ptr<HttpSession> HttpSession::shared() {
    static std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
    return session;
}

HttpSession::HttpSession() : HttpSession(Configuration{}) {
}

HttpSession::HttpSession(Configuration configuration) : m_configuration(std::move(configuration)) {
    ensureCurlInitialised();
}
HttpSession::~HttpSession() = default;

HttpResponseStream HttpSession::open(const HttpRequest& request, std::stop_token stop) const {
    auto transfer = std::make_unique<HttpResponseStream::Transfer>(std::move(stop));
    if (m_configuration.certificateAuthorities) {
        transfer->certificateAuthorities = m_configuration.certificateAuthorities->string();
    }
    transfer->throwIfStopped();
    transfer->startDeadline(request);
    transfer->openHead(request);
    return HttpResponseStream(std::move(transfer));
}

HttpResponse HttpSession::send(const HttpRequest& request, std::stop_token stop) const {
    HttpResponseStream stream = open(request, std::move(stop));
    HttpResponse response;
    const std::optional<std::size_t> limit = request.maximumBodyBytes;
    if (limit && stream.head().expectedContentLength >= 0 &&
        static_cast<std::uint64_t>(stream.head().expectedContentLength) > *limit) {
        throw bodyTooLargeError(*limit);
    }
    while (auto chunk = stream.readChunk()) {
        if (limit && chunk->size() > *limit - response.body.size()) {
            throw bodyTooLargeError(*limit);
        }
        response.body += *chunk;
    }
    response.head = stream.head();
    return response;
}

HttpResponseHead HttpSession::download(const HttpRequest& request,
                                       const std::filesystem::path& destination,
                                       const DownloadProgress& progress,
                                       std::stop_token stop) const {
    HttpResponseStream stream = open(request, std::move(stop));
    UniqueFile file(std::fopen(destination.c_str(), "wb"));
    if (!file) {
        throw EngineError("HttpSession", HttpTransportError::unknown,
                          "Could not create the download file '" + destination.string() + "'.");
    }
    try {
        std::int64_t written = 0;
        const std::int64_t expected = stream.head().expectedContentLength;
        while (auto chunk = stream.readChunk()) {
            if (std::fwrite(chunk->data(), 1, chunk->size(), file.get()) != chunk->size()) {
                throw EngineError("HttpSession", HttpTransportError::unknown,
                                  "Could not write the download file '" + destination.string() +
                                      "'.");
            }
            written += static_cast<std::int64_t>(chunk->size());
            if (progress) {
                progress(written, expected);
            }
        }
        // The last buffered bytes reach the file only here, so a failing close is a failed write.
        if (std::fclose(file.release()) != 0) {
            throw EngineError("HttpSession", HttpTransportError::unknown,
                              "Could not write the download file '" + destination.string() + "'.");
        }
    } catch (...) {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        throw;
    }
    return stream.head();
}

} // namespace kestrova

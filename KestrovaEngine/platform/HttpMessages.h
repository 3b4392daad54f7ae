// The records of the HTTP layer: a request, the head and body of a response, and the error a
// failed transfer raises. Plain values.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova {

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

// The value of the first header named `name` (compared without regard to letter case).
std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers,
                                      std::string_view name);

struct HttpRequest {
    HttpRequest(std::string method, WebAddress url)
        : method(std::move(method)), url(std::move(url)) {}

    std::string method; // "GET", "POST", ...
    WebAddress url;     // the connection goes to exactly url.host()
    std::vector<HttpHeader> headers;
    std::string body; // sent when not empty, or always for POST
    // Idle timeout: the longest wait for the connection and, afterwards, between received
    // data. The transfer as a whole has no time limit, so a long answer is never cut.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    // Besides the idle timeout, the longest the whole request may take, from sending it through
    // redirects to the last byte read (for a stream: as long as it is read). Absent: no limit.
    // Passing it fails with requestDeadlineExceeded, so a peer that trickles bytes cannot keep a
    // request alive.
    std::optional<std::chrono::milliseconds> totalDeadline;
    // The most body bytes HttpSession::send() reads; a larger body (announced or received)
    // fails with dataLengthExceedsMaximum. Absent: no limit. Streams and downloads ignore it.
    std::optional<std::size_t> maximumBodyBytes;
    // Redirects are followed only when this is set and answers true for the target; each hop is
    // checked, and its connection again goes to exactly the checked host. Without it, or when it
    // answers false, the redirect answer itself is the response.
    std::function<bool(const WebAddress& target)> redirectPolicy;

    // Sets a header, replacing every header of the same name (letter case ignored).
    void setHeader(std::string name, std::string value);
};

struct HttpResponseHead {
    long status = 0;
    std::vector<HttpHeader> headers;
    std::optional<WebAddress> url; // the address that answered, after followed redirects
    // The body size the server announced, or -1.
    std::int64_t expectedContentLength = -1;

    std::optional<std::string> header(std::string_view name) const {
        return findHeader(headers, name);
    }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

struct HttpResponse {
    HttpResponseHead head;
    std::string body;
};

// A transfer that failed below HTTP: no connection, a timeout, a broken or non-HTTP answer, a
// refused certificate, a limit of the request passed. Domain "HttpSession"; the codes follow the
// platform's URL error codes (-1001 timed out, -1003 host not found, -1004 cannot connect, -1005
// connection lost, -1007 too many redirects, -1011 bad server response, -1103 body larger than
// allowed, -1200 secure connection failed, -1 other), and -1050 (a code of our own, for the
// platform has none) for a request that outlasted its total deadline. The description never
// holds a header, a key or a body.
class HttpTransportError : public EngineError {
public:
    enum Code : std::int64_t {
        unknown = -1,
        timedOut = -1001,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        badServerResponse = -1011,
        requestDeadlineExceeded = -1050,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
    };
    HttpTransportError(Code code, std::string description)
        : EngineError("HttpSession", code, std::move(description)) {}
};

} // namespace kestrova

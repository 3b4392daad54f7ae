/*
 * Runs requests against an in-process fake server whose answers would go on forever or exceed a
 * size cap, and checks which error ends them. The limits are set per request through totalDeadline
 * and maximumBodyBytes, and both surface as HttpTransportError with an exact code and message.
 * Tests with an endless answer pass the token of a Watchdog, so a limit that never fires shows up
 * as a different exception. Disconnect counts on the server then confirm that the client really
 * let go of the connection.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "KestrovaEngine/platform/HttpSession.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/Thrown.h"

using namespace kestrova;
using namespace std::chrono_literals;
using kestrova::test::FakeHttpServer;
using kestrova::test::FakeResponse;
using kestrova::test::thrownError;

namespace {

HttpRequest get(const FakeHttpServer& server, const std::string& path) {
    return HttpRequest("GET", *WebAddress::parse(server.url(path)));
}

// Stops the requests of a test after a while, so that a limit that fails to end an endless
// answer fails the test (with CancellationError) instead of hanging it.
class Watchdog {
public:
    // The jthread supplies the stop token itself; destroying the Watchdog requests a stop on it,
    // which wakes the wait below and joins without sitting out the full time.
    explicit Watchdog(std::chrono::seconds after)
        : m_thread([this, after](std::stop_token finished) {
              std::mutex mutex;
              std::unique_lock lock(mutex);
              // The predicate is constantly false, so a spurious wake-up cannot end the wait: only
              // the elapsed time or a stop on the thread's own token does.
              std::condition_variable_any().wait_for(lock, finished, after, [] { return false; });
              if (!finished.stop_requested()) {
                  m_source.request_stop();
              }
          }) {}
    std::stop_token token() const { return m_source.get_token(); }

private:
    std::stop_source m_source;
    // Must stay declared after m_source: the thread uses it, so it has to start later and, through
    // reverse destruction, be joined first.
    std::jthread m_thread;
};

} // namespace

TEST(HttpRequestLimits, ATotalDeadlineEndsARequestThatAPeerKeepsAliveWithTrickledBytes) {
    FakeHttpServer server;
    // Bytes come far more often than the idle timeout, and never stop.
    FakeResponse endless = FakeResponse::chunks({"{\"version\":"});
    endless.trickle = " ";
    endless.trickleInterval = 50ms;
    server.on("GET", "/feed", endless);
    Watchdog watchdog(30s);

    HttpRequest whole = get(server, "/feed");
    // The idle timeout is set far above the deadline, so only the one-second deadline can explain
    // the failure.
    whole.timeout = 60s;
    whole.totalDeadline = 1s;
    std::optional<HttpTransportError> sent = thrownError<HttpTransportError>(
        [&] { HttpSession::shared()->send(whole, watchdog.token()); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->domain(), "HttpSession");
    EXPECT_EQ(sent->code(), HttpTransportError::requestDeadlineExceeded);
    EXPECT_EQ(sent->description(), "The request did not complete within 1 second.");
    EXPECT_TRUE(server.waitForDisconnects(1, 10s));

    // A stream is held to the deadline while it is read.
    HttpRequest streamed = get(server, "/feed");
    streamed.timeout = 60s;
    streamed.totalDeadline = 1500ms;
    auto stream = HttpSession::shared()->open(streamed, watchdog.token());
    std::optional<HttpTransportError> read = thrownError<HttpTransportError>([&] {
        while (stream.readChunk()) {
        }
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code(), HttpTransportError::requestDeadlineExceeded);
    EXPECT_EQ(read->description(), "The request did not complete within 1.5 seconds.");
    // The count covers the whole life of the server, so 2 means the earlier send plus this stream.
    EXPECT_TRUE(server.waitForDisconnects(2, 10s));
}

TEST(HttpRequestLimits, ARequestThatCompletesInTimeIsNotCut) {
    FakeHttpServer server;
    server.on("GET", "/quick", FakeResponse::chunks({"a", "b", "c"}, 10ms));
    HttpRequest quick = get(server, "/quick");
    quick.totalDeadline = 30s;
    // The body "abc" is exactly 3 bytes, which pins the cap as inclusive.
    quick.maximumBodyBytes = 3;
    EXPECT_EQ(HttpSession::shared()->send(quick).body, "abc");
}

TEST(HttpRequestLimits, SendReadsNoMoreThanTheBodyCap) {
    FakeHttpServer server;
    // One byte over the cap of 100 used below; the chunked answer reaches the same 101 as 60 + 41,
    // so neither of its pieces is too large alone.
    server.on("GET", "/announced", FakeResponse::text(200, std::string(101, 'x')));
    server.on("GET", "/chunked",
              FakeResponse::chunks({std::string(60, 'x'), std::string(41, 'y')}));
    FakeResponse endless = FakeResponse::chunks({std::string(60, 'x')});
    endless.trickle = std::string(64, 'z');
    server.on("GET", "/endless", endless);
    Watchdog watchdog(30s);

    for (const char* path : {"/announced", "/chunked", "/endless"}) {
        HttpRequest capped = get(server, path);
        capped.maximumBodyBytes = 100;
        std::optional<HttpTransportError> e = thrownError<HttpTransportError>(
            [&] { HttpSession::shared()->send(capped, watchdog.token()); });
        ASSERT_TRUE(e) << path;
        EXPECT_EQ(e->code(), HttpTransportError::dataLengthExceedsMaximum) << path;
        EXPECT_EQ(e->description(), "The response is larger than the 100 bytes allowed.") << path;
    }
    // The endless body stops being read once the cap is passed.
    EXPECT_TRUE(server.waitForDisconnects(1, 10s));
}

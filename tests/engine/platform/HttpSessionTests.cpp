/*
 * Exercises HttpSession end to end against a local fake server: whole answers through send, line
 * by line reading through open, and files through download. A test first registers answers by
 * method and path, then makes the request, and finally compares the result with what the server
 * recorded. Transport failures are expected as HttpTransportError, stops as CancellationError,
 * while HTTP error statuses count as ordinary responses. Requests go through the shared session,
 * so the state that belongs to one test is its own server, stop source and temporary directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "KestrovaEngine/platform/HttpSession.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace std::chrono_literals;
using kestrova::test::FakeHttpServer;
using kestrova::test::FakeResponse;

namespace {

HttpRequest request(const std::string& method, const std::string& url) {
    return HttpRequest(method, *WebAddress::parse(url));
}

// Reads until nextLine returns no value. A blank line is an engaged optional holding an empty
// string, so it is collected and does not end the loop.
std::vector<std::string> allLines(HttpResponseStream& stream) {
    std::vector<std::string> lines;
    while (auto line = stream.nextLine()) {
        lines.push_back(*line);
    }
    return lines;
}

} // namespace

TEST(HttpSession, SendsMethodHeadersAndBodyAndReturnsTheWholeAnswer) {
    FakeHttpServer server;
    server.on("POST", "/v1/chat", FakeResponse::json(201, {{"ok", true}}));
    HttpRequest post = request("POST", server.url("/v1/chat?trace=1"));
    post.setHeader("Content-Type", "text/plain");
    post.setHeader("content-type", "application/json"); // replaces, never appends
    post.setHeader("Authorization", "Bearer sk-test");
    post.body = std::string(5000, 'x'); // large enough that libcurl would ask for 100-continue

    HttpResponse response = HttpSession::shared()->send(post);
    EXPECT_EQ(response.head.status, 201);
    // The name is spelled in another case than usual on purpose: header lookup must ignore case.
    EXPECT_EQ(response.head.header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(response.body), nlohmann::json({{"ok", true}}));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/chat");
    EXPECT_EQ(seen[0].query, "trace=1");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer sk-test");
    // With an Expect header the client could hold the body back while waiting for an interim
    // answer, so its absence is checked on what the server received.
    EXPECT_FALSE(seen[0].header("Expect"));
    EXPECT_EQ(seen[0].body, post.body);
}

TEST(HttpSession, StreamsLinesCutAnywhereByTheNetwork) {
    FakeHttpServer server;
    // A two-byte character, a CRLF pair and a line all cut between writes.
    server.on("GET", "/events",
              FakeResponse::chunks(
                  {"da", "ta: caf\xC3", "\xA9\r", "\n\r\nline two\rline ", "three\nlast"}, 5ms));
    // Joined, the pieces read "data: café", CRLF, CRLF, "line two", CR, "line three", LF, "last".
    // The CR that ends the third piece and the LF that starts the fourth are one break, so just
    // one blank line follows, and "last" is delivered although nothing terminates it.
    auto stream = HttpSession::shared()->open(request("GET", server.url("/events")));
    EXPECT_EQ(stream.head().status, 200);
    EXPECT_EQ(allLines(stream), (std::vector<std::string>{"data: caf\xC3\xA9", "", "line two",
                                                          "line three", "last"}));
}

TEST(HttpSession, DecodesLinesWithInvalidBytesReplaced) {
    FakeHttpServer server;
    server.on("GET", "/bad", FakeResponse::chunks({"ok \xFF here\n"}));
    auto stream = HttpSession::shared()->open(request("GET", server.url("/bad")));
    // The lone byte FF is not valid UTF-8 and becomes U+FFFD, which is the three bytes EF BF BD;
    // the text around it is kept.
    EXPECT_EQ(allLines(stream), std::vector<std::string>{"ok \xEF\xBF\xBD here"});
}

TEST(HttpSession, ABodyCutOffMidwayDeliversItsLinesThenFails) {
    FakeHttpServer server;
    FakeResponse cut = FakeResponse::chunks({"one\n", "two\n", "thr"});
    // Ends the connection without completing the body, so the client can tell a cut from a normal
    // end.
    cut.dropConnection = true;
    server.on("GET", "/cut", cut);
    auto stream = HttpSession::shared()->open(request("GET", server.url("/cut")));
    EXPECT_EQ(stream.nextLine(), "one");
    EXPECT_EQ(stream.nextLine(), "two");
    try {
        // The unfinished "thr" must not be handed out as a last line, unlike the tail of a body
        // that ended properly; the read throws instead.
        stream.nextLine();
        FAIL() << "no error";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.code(), HttpTransportError::networkConnectionLost);
    }
}

TEST(HttpSession, ErrorStatusesAreResponsesWithTheirBodies) {
    FakeHttpServer server;
    // Large enough that the body is unlikely to arrive in a single read, so a truncated error body
    // would be noticed.
    std::string longBody(200000, 'e');
    server.on("GET", "/missing", FakeResponse::text(404, longBody));
    server.on("GET", "/empty", FakeResponse::text(503, ""));
    HttpResponse missing = HttpSession::shared()->send(request("GET", server.url("/missing")));
    EXPECT_EQ(missing.head.status, 404);
    EXPECT_EQ(missing.body, longBody);
    HttpResponse empty = HttpSession::shared()->send(request("GET", server.url("/empty")));
    EXPECT_EQ(empty.head.status, 503);
    EXPECT_EQ(empty.body, "");
}

TEST(HttpSession, FollowsARedirectOnlyWhenItsPolicyAllowsTheHop) {
    FakeHttpServer server;
    server.on("POST", "/old", FakeResponse::redirect(302, "/new"));
    server.on("GET", "/new", FakeResponse::text(200, "moved here"));

    HttpRequest plain = request("POST", server.url("/old"));
    plain.body = "{}";
    // Without a redirect policy the 302 itself is the answer, and the single recorded request
    // shows that the target was never contacted.
    EXPECT_EQ(HttpSession::shared()->send(plain).head.status, 302);
    EXPECT_EQ(server.requests().size(), 1u);

    std::vector<std::string> checked;
    HttpRequest refused = plain;
    // The policy is given the resolved address: the server sends the relative "/new", yet the test
    // expects the full URL. Returning false hands the 302 back to the caller as if there were no
    // policy.
    refused.redirectPolicy = [&](const WebAddress& target) {
        checked.push_back(target.absoluteString());
        return false;
    };
    EXPECT_EQ(HttpSession::shared()->send(refused).head.status, 302);
    EXPECT_EQ(checked, std::vector<std::string>{server.url("/new")});

    HttpRequest allowed = plain;
    allowed.redirectPolicy = [](const WebAddress&) { return true; };
    HttpResponse followed = HttpSession::shared()->send(allowed);
    EXPECT_EQ(followed.head.status, 200);
    EXPECT_EQ(followed.body, "moved here");
    // The head reports the address that finally answered, not the one first requested.
    EXPECT_EQ(followed.head.url->absoluteString(), server.url("/new"));
    EXPECT_EQ(server.requests().back().method, "GET"); // a 302 after POST continues with GET
}

TEST(HttpSession, EndlessRedirectsFail) {
    FakeHttpServer server;
    // Answers with a redirect to itself, and the policy below accepts every hop, so only the
    // session's own limit on redirects can end the request.
    server.on("GET", "/loop", FakeResponse::redirect(307, "/loop"));
    HttpRequest looping = request("GET", server.url("/loop"));
    looping.redirectPolicy = [](const WebAddress&) { return true; };
    try {
        HttpSession::shared()->send(looping);
        FAIL() << "no error";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.code(), HttpTransportError::httpTooManyRedirects);
    }
}

TEST(HttpSession, UnreachablePortIsACannotConnectError) {
    int port = test::unusedLoopbackPort();
    try {
        HttpSession::shared()->send(
            request("GET", "http://127.0.0.1:" + std::to_string(port) + "/"));
        FAIL() << "no error";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.domain(), "HttpSession");
        EXPECT_EQ(error.code(), HttpTransportError::cannotConnectToHost);
    }
}

TEST(HttpSession, ConnectsToTheHostAsWritten) {
    FakeHttpServer server;
    server.on("GET", "/ping", FakeResponse::text(200, "pong"));
    // The upper-case host is deliberate: it must still resolve, and must arrive in the Host header
    // with its case unchanged.
    std::string url = "http://LOCALHOST:" + std::to_string(server.port()) + "/ping";
    HttpResponse response = HttpSession::shared()->send(request("GET", url));
    EXPECT_EQ(response.body, "pong");
    EXPECT_EQ(server.requests().at(0).header("Host"), "LOCALHOST:" + std::to_string(server.port()));
}

TEST(HttpSession, ReachesAnIPv6LoopbackLiteral) {
    std::unique_ptr<FakeHttpServer> server;
    // The server's constructor throws when it cannot be set up on ::1, and the test is then
    // skipped, since that says nothing about the session.
    try {
        server = std::make_unique<FakeHttpServer>("::1");
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    server->on("GET", "/v1/models", FakeResponse::text(200, "six"));
    HttpResponse response = HttpSession::shared()->send(request("GET", server->url("/v1/models")));
    EXPECT_EQ(response.body, "six");
}

TEST(HttpSession, TimeoutIsAnIdleTimeoutNotATotalOne) {
    FakeHttpServer server;
    // Pieces keep coming for well over the timeout in total.
    // The gaps stay far below the timeout so that a busy machine cannot stretch one past it.
    server.on("GET", "/steady",
              FakeResponse::chunks({"a\n", "b\n", "c\n", "d\n", "e\n", "f\n", "g\n", "h\n",
                                    "i\n", "j\n", "k\n", "l\n"},
                                   300ms));
    // The gap of 6 s is three times the 2 s timeout set below, so the second read has to time out
    // long before "b" is sent.
    server.on("GET", "/stall", FakeResponse::chunks({"a\n", "b\n"}, 6000ms));
    HttpRequest steady = request("GET", server.url("/steady"));
    // Twelve pieces have eleven gaps of 300 ms, about 3.3 s in all. A limit on the total time
    // would cut this body after 2 s; an idle timeout starts again with each piece.
    steady.timeout = 2s;
    auto stream = HttpSession::shared()->open(steady);
    EXPECT_EQ(allLines(stream).size(), 12u);

    HttpRequest stall = request("GET", server.url("/stall"));
    stall.timeout = 2s;
    auto stalled = HttpSession::shared()->open(stall);
    EXPECT_EQ(stalled.nextLine(), "a");
    try {
        stalled.nextLine();
        FAIL() << "no timeout";
    } catch (const HttpTransportError& error) {
        EXPECT_EQ(error.code(), HttpTransportError::timedOut);
    }
}

TEST(HttpSession, StoppingAWaitingReadClosesTheConnectionAtOnce) {
    FakeHttpServer server;
    FakeResponse slow = FakeResponse::chunks({"first\n"});
    // Lines keep arriving every 20 ms, so the reading loop below has no natural end and can only
    // leave through the exception.
    slow.trickle = ": keep-alive\n";
    slow.trickleInterval = 20ms;
    server.on("GET", "/slow", slow);
    std::stop_source source;
    auto stream =
        HttpSession::shared()->open(request("GET", server.url("/slow")), source.get_token());
    EXPECT_EQ(stream.nextLine(), "first");
    // Declared after the stop source and the stream, so it is joined before either of them is
    // destroyed.
    std::jthread canceller([&] {
        std::this_thread::sleep_for(100ms);
        source.request_stop();
    });
    EXPECT_THROW(
        {
            while (stream.nextLine()) {
            }
        },
        CancellationError);
    EXPECT_TRUE(server.waitForDisconnects(1, 5s));
}

TEST(HttpSession, DroppingAStreamClosesTheConnection) {
    FakeHttpServer server;
    FakeResponse slow = FakeResponse::chunks({"first\n"});
    slow.trickle = "more\n";
    server.on("GET", "/slow", slow);
    {
        // Only the first line is read and the body never ends, so it is the stream's destruction
        // at the end of this scope that has to close the connection.
        auto stream = HttpSession::shared()->open(request("GET", server.url("/slow")));
        EXPECT_EQ(stream.nextLine(), "first");
    }
    EXPECT_TRUE(server.waitForDisconnects(1, 5s));
}

TEST(HttpSession, AStopRequestedBeforeOpeningSendsNothing) {
    FakeHttpServer server;
    std::stop_source source;
    // The stop comes before open, so the call must throw without contacting the server; the path
    // needs no registered answer because no request may arrive.
    source.request_stop();
    EXPECT_THROW(HttpSession::shared()->open(request("GET", server.url("/x")), source.get_token()),
                 CancellationError);
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpSession, DownloadsToAFileWithProgress) {
    test::TempDir dir;
    FakeHttpServer server;
    std::string archive(1 << 20, '\0');
    for (std::size_t i = 0; i < archive.size(); ++i) {
        // The pattern repeats every 251 bytes, which does not divide a power-of-two buffer size,
        // so a block that is lost, doubled or swapped changes the contents and not just the
        // length.
        archive[i] = static_cast<char>(i * 7 % 251);
    }
    server.on("GET", "/archive.tgz", FakeResponse::text(200, archive, "application/octet-stream"));
    std::int64_t lastWritten = 0;
    std::int64_t lastExpected = 0;
    int calls = 0;
    auto head = HttpSession::shared()->download(request("GET", server.url("/archive.tgz")),
                                                dir.file("a.tgz"),
                                                [&](std::int64_t written, std::int64_t expected) {
                                                    // Progress is cumulative: a report may repeat the
                                                    // previous count but never go below it.
                                                    EXPECT_GE(written, lastWritten);
                                                    lastWritten = written;
                                                    lastExpected = expected;
                                                    ++calls;
                                                });
    EXPECT_EQ(head.status, 200);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastWritten, static_cast<std::int64_t>(archive.size()));
    // The expected total is the full body size, so a caller can compute a fraction from the two
    // numbers.
    EXPECT_EQ(lastExpected, static_cast<std::int64_t>(archive.size()));
    EXPECT_EQ(test::readFile(dir.file("a.tgz")), archive);
}

TEST(HttpSession, ACancelledDownloadLeavesNoFile) {
    test::TempDir dir;
    FakeHttpServer server;
    FakeResponse slow = FakeResponse::chunks({"part"});
    slow.trickle = "more";
    server.on("GET", "/big", slow);
    std::stop_source source;
    EXPECT_THROW(HttpSession::shared()->download(
                     request("GET", server.url("/big")), dir.file("big"),
                     [&](std::int64_t written, std::int64_t) {
                         // Stops from inside the progress callback once data has been written:
                         // "part" and five times "more" make 24 bytes, the first such total above
                         // 20. The file therefore has had contents by the time it must be gone.
                         if (written > 20) {
                             source.request_stop();
                         }
                     },
                     source.get_token()),
                 CancellationError);
    EXPECT_FALSE(std::filesystem::exists(dir.file("big")));
    EXPECT_TRUE(server.waitForDisconnects(1, 5s));
}

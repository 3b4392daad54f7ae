/*
 * Drives OllamaManager from outside, through a scripted HTTP server on the loopback address and
 * fake "ollama" executables written into a temporary folder. The HTTP tests install an answer for
 * a path, call the manager, then compare the returned value or exception with the requests the
 * server recorded. The process tests start the fakes, wait until their output shows that they are
 * up, and stop them through the manager. The helpers at the top build a manager whose search
 * places lie under the test's own folder, so an Ollama installed on the machine does not affect
 * the results.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "tests/support/FakeOllamaServer.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;

WebAddress address(const std::string& text) {
    // The parse result is dereferenced unchecked, so the text passed in must be a valid address.
    return *WebAddress::parse(text);
}

// Nothing exists at these places until a test writes it, and the empty command search path adds no
// folder, so a search on a fresh folder finds nothing. The inherited OLLAMA_HOST differs from the
// loopback address the managers are given; StartAndStopServers relies on that difference to see
// that the variable is replaced.
OllamaManager::Locations locationsIn(const test::TempDir& dir) {
    OllamaManager::Locations locations;
    locations.supportFolder = dir.path() / "support";
    locations.systemCandidates = {dir.path() / "usr-local-bin" / "ollama",
                                  dir.path() / "usr-bin" / "ollama"};
    locations.commandSearchPath = "";
    locations.environment = {"PATH=/usr/bin:/bin", "OLLAMA_HOST=0.0.0.0:11434", "KEEP=me"};
    return locations;
}

OllamaManager managerFor(const std::string& base, const test::TempDir& dir) {
    return OllamaManager(address(base), std::make_shared<HttpSession>(), locationsIn(dir));
}

// Blocks until the stream reports its end with an empty value. An exception from next() passes
// through and the values gathered so far are lost, so the failure tests run their own loop
// instead.
std::vector<OllamaPullProgress> drain(AsyncStream<OllamaPullProgress>& stream) {
    std::vector<OllamaPullProgress> values;
    while (auto value = stream.next()) {
        values.push_back(*value);
    }
    return values;
}

TEST(OllamaServerControl, LivenessCountsOnlyStatus200) {
    test::FakeOllamaServer server;
    test::TempDir dir;
    auto manager = managerFor(server.baseURL(), dir);
    EXPECT_TRUE(manager.isServerRunning());
    EXPECT_EQ(server.http().requests().back().path, "/api/version");

    // 204 is a success status too, but it must not count as a running server.
    server.http().on("GET", "/api/version", FakeResponse::text(204, ""));
    EXPECT_FALSE(manager.isServerRunning());

    auto down = managerFor("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()), dir);
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(down.isServerRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s)
        << "a refused connection answers at once";
}

TEST(OllamaServerControl, AStoppedCallerIsToldSoInsteadOfAnEmptyAnswer) {
    test::FakeOllamaServer server;
    test::TempDir dir;
    auto manager = managerFor(server.baseURL(), dir);
    std::stop_source stop;
    // The stop is requested before the first call while the server is up and would answer, so the
    // results below come from the token alone.
    stop.request_stop();
    EXPECT_THROW(manager.isServerRunning(stop.get_token()), CancellationError);
    EXPECT_THROW(manager.listInstalledModels(stop.get_token()), CancellationError);
    EXPECT_FALSE(manager.waitForServerReady(10s, stop.get_token())) << "waiting just ends";
}

TEST(OllamaServerControl, WaitForReadiness) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    // This answer would make a poll fail, but the zero timeout must end the wait before any poll,
    // which the empty request log shows.
    server.http().on("GET", "/api/version", FakeResponse::text(503, "starting"));
    auto manager = managerFor(server.baseURL(), dir);

    EXPECT_FALSE(manager.waitForServerReady(0s));
    EXPECT_TRUE(server.http().requests().empty()) << "a zero timeout sends nothing";

    // The server comes up at the third poll: the wait goes on through the refusals.
    std::atomic<int> polls = 0;
    server.http().on("GET", "/api/version", [&polls](const test::RecordedRequest&) {
        // Polls 1 and 2 get 503 and poll 3 gets 200, so a wait that gave up on the first refusal
        // would return false.
        return ++polls < 3 ? FakeResponse::text(503, "starting")
                           : FakeResponse::json(200, {{"version", "0.9.0"}});
    });
    EXPECT_TRUE(manager.waitForServerReady(10s));
    EXPECT_EQ(polls, 3) << "polled until it answered, and no more";

    // A stop request during the wait ends it, long before its timeout.
    std::stop_source stop;
    // The handler itself requests the stop, so it lands while the wait is under way rather than
    // before it. The 503 keeps the server unready, leaving the token as the one thing that can end
    // the wait well before 30 seconds.
    server.http().on("GET", "/api/version", [&stop](const test::RecordedRequest&) {
        stop.request_stop();
        return FakeResponse::text(503, "down again");
    });
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager.waitForServerReady(30s, stop.get_token()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(OllamaServerControl, InstalledModelsAreReadStrictlyAndFailuresGiveNone) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    auto manager = managerFor(server.baseURL(), dir);
    server.setInstalledModels({"qwen3:8b-q4_K_M", "nomic-embed-text:latest"});
    EXPECT_EQ(manager.listInstalledModels(),
              (std::vector<std::string>{"qwen3:8b-q4_K_M", "nomic-embed-text:latest"}));

    struct Case {
        FakeResponse response;
        std::vector<std::string> expected;
    };
    // An object whose "name" is missing or not a string is skipped and its neighbours are kept. An
    // entry that is not an object voids the whole list, even the valid "a:1b" beside it. The last
    // case has a usable body, but its status 500 decides first.
    const std::vector<Case> cases = {
        {FakeResponse::json(200,
                            {{"models", {{{"name", "a:1b"}}, {{"model", "x"}}, {{"name", 7}}}}}),
         {"a:1b"}},
        {FakeResponse::json(200, {{"models", {{{"name", "a:1b"}}, "not an object"}}}), {}},
        {FakeResponse::json(200, {{"models", "none"}}), {}},
        {FakeResponse::json(200, nlohmann::json::array()), {}},
        {FakeResponse::text(200, "not json"), {}},
        {FakeResponse::json(500, {{"models", {{{"name", "a:1b"}}}}}), {}},
    };
    for (const Case& c : cases) {
        server.http().on("GET", "/api/tags", c.response);
        // The response body labels a failing case, so each case needs a response with at least one
        // piece.
        EXPECT_EQ(manager.listInstalledModels(), c.expected) << c.response.pieces.front().bytes;
    }
    auto down = managerFor("http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()), dir);
    EXPECT_TRUE(down.listInstalledModels().empty());
}

TEST(OllamaServerControl, PullStreamsDecodableLinesSplitAcrossWrites) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    auto manager = managerFor(server.baseURL(), dir);
    // Lines cut mid-way between writes, a blank line, a line without "status", and a success
    // line in capitals, after which nothing more is read.
    server.setPullBody(
        {"{\"status\":\"pulling manifest\"}\n{\"status\":\"pull",
         "ing "
         "6a0746a1ec1a\",\"digest\":\"sha256:6a07\",\"total\":4683087332,\"completed\":1024}\n\n",
         "{\"progress\":\"no status here\"}\n", "{\"status\":\"SUCCESS\"}\n",
         "{\"status\":\"after success\"}\n"},
        5ms);
    auto stream = manager.pullModel("qwen3:8b-q4_K_M");
    auto values = drain(stream);
    // Six lines go in and three values come out: the blank line and the one without "status" are
    // skipped, and the line after "SUCCESS" is not delivered.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].status, "pulling manifest");
    // This line arrived in two writes, cut inside the word "pulling", so it is whole only if the
    // first part is held until its newline comes. The total is above 4294967295 and would not
    // survive a 32-bit counter.
    EXPECT_EQ(values[1],
              OllamaPullProgress("pulling 6a0746a1ec1a", "sha256:6a07", 4683087332, 1024));
    EXPECT_EQ(values[2].status, "SUCCESS");

    auto request = server.http().requests().back();
    EXPECT_EQ(request.path, "/api/pull");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.json(), (nlohmann::json{{"name", "qwen3:8b-q4_K_M"}, {"stream", true}}));

    // A body that ends without "success" still ends normally.
    server.setPullBody({"{\"status\":\"pulling manifest\"}"});
    // The body has no closing newline, so the single value also shows that the last line is
    // decoded when the body ends.
    auto unfinished = manager.pullModel("x");
    EXPECT_EQ(drain(unfinished).size(), 1u);
}

TEST(OllamaServerControl, PullFailuresEndTheStreamWithTheOllamaManagerError) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    auto manager = managerFor(server.baseURL(), dir);
    struct Case {
        FakeResponse response;
        std::int64_t code;
        std::string description;
        // How many progress values the caller still receives before the error is thrown.
        std::size_t valuesBefore;
    };
    FakeResponse errorLine =
        FakeResponse::chunks({"{\"status\":\"pulling manifest\"}\n",
                              "{\"error\":\"pull model manifest: file does not exist\"}\n",
                              "{\"status\":\"success\"}\n"});
    // For a bad status the message is built from the code alone, and the "not found" in the 404
    // body does not appear in it. For an error line the message is the line's own text with code
    // 500, and the one value before it is still delivered.
    const std::vector<Case> cases = {
        {FakeResponse::text(404, "{\"error\":\"not found\"}"), 404,
         "Ollama pull failed with HTTP 404", 0},
        {FakeResponse::text(500, ""), 500, "Ollama pull failed with HTTP 500", 0},
        // An error line fails the pull, even when "success" follows it.
        {errorLine, 500, "pull model manifest: file does not exist", 1},
    };
    for (const Case& c : cases) {
        server.http().on("POST", "/api/pull", c.response);
        // The call stands outside the try block: a failed pull must show when the stream is read,
        // not when it is created.
        auto stream = manager.pullModel("missing:model");
        std::size_t values = 0;
        try {
            while (stream.next())
                ++values;
            ADD_FAILURE() << "the pull must fail: " << c.description;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.domain(), "OllamaManager");
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.description(), c.description);
        }
        EXPECT_EQ(values, c.valuesBefore);
    }
}

TEST(OllamaServerControl, CancellingAPullAbandonsTheRequest) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    server.setSlowPull();
    auto manager = managerFor(server.baseURL(), dir);
    auto stream = manager.pullModel("qwen3:14b-q8_0");
    ASSERT_TRUE(stream.next().has_value());
    ASSERT_TRUE(stream.next().has_value()) << "the trickle arrives";
    stream.cancel();
    // Values that arrived before the cancel may still be handed out, so the loop reads on until
    // the exception. A stream that ended normally here would fail the test, since the caller could
    // take it for a finished pull.
    EXPECT_THROW(
        {
            while (stream.next()) {
            }
        },
        CancellationError);
    EXPECT_TRUE(server.http().waitForDisconnects(1, 5s)) << "the server sees the client go";
}

TEST(OllamaServerControl, ExecutableSearchOrder) {
    test::TempDir dir;
    auto manager = managerFor("http://127.0.0.1:11434", dir);
    auto locations = locationsIn(dir);
    auto record = dir.file("record.txt");
    EXPECT_EQ(manager.findInstalledBinary(), std::nullopt);

    // The command search path, last.
    auto onPath = dir.path() / "path-a" / "ollama";
    test::writeFakeOllamaExecutable(onPath, record);
    // The first folder does not exist, so the search has to go on to the second entry.
    locations.commandSearchPath =
        (dir.path() / "empty").string() + ":" + onPath.parent_path().string();
    OllamaManager withPath(address("http://127.0.0.1:11434"), std::make_shared<HttpSession>(),
                           locations);
    EXPECT_EQ(withPath.findInstalledBinary(), onPath);

    // Then, earlier in the order: the system places, the earlier folder, our own folder.
    // A file that is not executable is passed over.
    std::vector<std::filesystem::path> order = {
        locations.systemCandidates[1], locations.systemCandidates[0],
        locations.supportFolder / "KestrovaAI" / "bin" / "ollama",
        locations.supportFolder / "Vantorel" / "bin" / "ollama"};
    // Places are filled from lowest to highest priority and the earlier files stay, so each new
    // one must win over those already there. One manager serves the whole loop, which shows that
    // the search looks at the disk on every call rather than once at construction.
    for (const auto& place : order) {
        test::writeFakeOllamaExecutable(place, record);
        EXPECT_EQ(withPath.findInstalledBinary(), place);
    }
    std::filesystem::permissions(order.back(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);
    // With its execute permission gone, the top place is passed over and the next one down,
    // order[2], wins again.
    EXPECT_EQ(withPath.findInstalledBinary(), order[2]);
}

TEST(OllamaServerControl, StartAndStopServers) {
    test::TempDir dir;
    auto manager = managerFor("http://127.0.0.1:11434", dir);
    // The inner catch checks the error's fields and then rethrows, because EXPECT_THROW must still
    // see the exception leave the statement.
    EXPECT_THROW(
        try { manager.startDaemon(); } catch (const EngineError& e) {
            EXPECT_EQ(e.domain(), "OllamaManager");
            EXPECT_EQ(e.code(), 404);
            EXPECT_EQ(e.description(), "Ollama executable not found on system.");
            throw;
        },
        EngineError);
    EXPECT_TRUE(manager.managedProcesses().empty());

    auto record = dir.file("record.txt");
    auto binary = locationsIn(dir).supportFolder / "Vantorel" / "bin" / "ollama";
    test::writeFakeOllamaExecutable(binary, record);
    // No server has started yet, and an ofstream does not create missing folders, so the log's
    // folder is made here.
    std::filesystem::create_directories(manager.logFile().parent_path());
    {
        // The inner scope closes the stream, so this line is on disk before the servers append to
        // the file.
        std::ofstream earlier(manager.logFile());
        earlier << "earlier run\n";
    }
    // The first start finds the executable by searching and the second is given its path. Both run
    // the same file, and the second must not replace the first.
    auto first = manager.startDaemon();
    auto second = manager.startDaemon(binary);
    EXPECT_EQ(manager.managedProcesses().size(), 2u);
    EXPECT_TRUE(first->isRunning());

    // Both have written their lines before they are stopped.
    for (int i = 0; i < 500 && test::readFile(record).size() < 2 * 10; ++i)
        std::this_thread::sleep_for(10ms);
    for (int i = 0; i < 500; ++i) {
        std::string log = test::readFile(manager.logFile());
        // The first and last match differ only when the text occurs at least twice. With no match
        // both are npos and with one match they are equal, so the wait goes on, for about 5
        // seconds at most.
        if (log.find("fake ollama log\n") != log.rfind("fake ollama log\n"))
            break;
        std::this_thread::sleep_for(10ms);
    }
    std::string expectedLine =
        "serve|" + binary.parent_path().string() + "|OLLAMA_HOST=127.0.0.1:11434\n";
    // Both servers share a folder and an address, so their lines are identical and the order in
    // which they wrote does not matter.
    EXPECT_EQ(test::readFile(record), expectedLine + expectedLine)
        << "arguments exactly \"serve\", run in the executable's folder, and the inherited "
           "OLLAMA_HOST replaced by the loopback address";
    std::string log = test::readFile(manager.logFile());
    EXPECT_TRUE(log.starts_with("earlier run\n")) << "the log is appended to, never truncated";
    // The earlier line leaves four for the two starts, two of them being the "fake ollama log"
    // lines waited for above.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);

    manager.stopManagedDaemons();
    // A process ended by a signal reports 128 plus the signal number, here 128 + 15 = 143. The
    // handles remain usable after the manager has dropped the processes from its list.
    EXPECT_EQ(first->waitForExit(5s), 128 + SIGTERM);
    EXPECT_EQ(second->waitForExit(5s), 128 + SIGTERM);
    EXPECT_TRUE(manager.managedProcesses().empty());
    manager.stopManagedDaemons(); // nothing left: nothing happens
}

TEST(OllamaServerControl, StoppingKillsAServerThatIgnoresTerminateAndReapsIt) {
    test::TempDir dir;
    auto manager = managerFor("http://127.0.0.1:11434", dir);
    auto record = dir.file("record.txt");
    auto stubborn = dir.path() / "stubborn" / "ollama";
    auto polite = dir.path() / "polite" / "ollama";
    test::writeFakeOllamaExecutable(stubborn, record, true);
    test::writeFakeOllamaExecutable(polite, record);
    auto ignoring = manager.startDaemon(stubborn);
    auto honouring = manager.startDaemon(polite);
    // The stubborn one ignores SIGTERM before it writes its line.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // The record file may not exist until a server writes to it, so a missing file counts as no
    // lines. Counting newlines leaves out a line that is only partly written.
    auto lines = [&] {
        std::string text = std::filesystem::exists(record) ? test::readFile(record) : "";
        return std::count(text.begin(), text.end(), '\n');
    };
    while (lines() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // Going on without both lines would make the result depend on timing: a SIGTERM that came
    // before the stubborn server began to ignore it would end that server with 143 instead of the
    // expected 137.
    ASSERT_EQ(lines(), 2);

    // The polite server ends on SIGTERM; the other outlasts the 200 ms and is killed, giving 128 +
    // 9 = 137.
    manager.stopManagedDaemons(200ms);
    EXPECT_FALSE(ignoring->isRunning()) << "stopping returns only once the server has ended";
    EXPECT_FALSE(honouring->isRunning());
    // A zero timeout leaves no time to wait, so the exit status must already have been collected
    // by the stop.
    EXPECT_EQ(ignoring->waitForExit(0ms), 128 + SIGKILL);
    EXPECT_EQ(honouring->waitForExit(0ms), 128 + SIGTERM);
    EXPECT_TRUE(manager.managedProcesses().empty());
}

TEST(OllamaServerControl, CommandSearchTakesOnlyAbsoluteFolders) {
    test::TempDir dir;
    auto record = dir.file("record.txt");
    auto here = dir.path() / "started-here";
    test::writeFakeOllamaExecutable(here / "ollama", record);
    test::writeFakeOllamaExecutable(here / "relative" / "ollama", record);
    auto onPath = dir.path() / "on-path" / "ollama";
    test::writeFakeOllamaExecutable(onPath, record);
    // The folder the application happens to be started from holds an "ollama".
    auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back at the end for the tests
    // that follow. The checks in between use EXPECT, which lets a mismatch carry on to that
    // restore.
    std::filesystem::current_path(here);
    struct Case {
        std::string path;
        std::optional<std::filesystem::path> expected;
    };
    const std::string absolute = onPath.parent_path().string();
    // An empty entry in a search path traditionally means the current folder, and "relative" would
    // also resolve from here; both hold an executable "ollama" that must not be found. In
    // ":relative:" plus the absolute folder, the first two entries are skipped and the third
    // matches.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {":", std::nullopt},
        {"relative", std::nullopt},
        {"./relative:.", std::nullopt},
        {":relative:" + absolute, onPath},
        {absolute + "::", onPath},
    };
    for (const Case& c : cases) {
        auto locations = locationsIn(dir);
        locations.commandSearchPath = c.path;
        OllamaManager manager(address("http://127.0.0.1:11434"), std::make_shared<HttpSession>(),
                              locations);
        EXPECT_EQ(manager.findInstalledBinary(), c.expected) << "PATH=" << c.path;
    }
    std::filesystem::current_path(previous);
}

TEST(OllamaServerControl, ARedirectingPeerIsNotFollowedAndFailsLikeAnyOtherStatus) {
    test::TempDir dir;
    test::FakeOllamaServer server;
    // The redirect target holds a valid list, so a client that followed the redirect would return
    // "x:1b" instead of nothing.
    server.http().on("GET", "/moved/api/tags",
                     FakeResponse::json(200, {{"models", {{{"name", "x:1b"}}}}}));
    server.http().on("GET", "/api/tags", FakeResponse::redirect(302, "/moved/api/tags"));
    // 307 asks a client to repeat the same method and body at the new place, so following it would
    // send a second POST, which the request log checked at the end would show.
    server.http().on("POST", "/api/pull", FakeResponse::redirect(307, "/moved/api/pull"));
    auto manager = managerFor(server.baseURL(), dir);

    // The installed-model list gives nothing on every answer but 200, a redirect included.
    EXPECT_EQ(manager.listInstalledModels(), std::vector<std::string>{});
    auto pull = manager.pullModel("qwen3:8b-q4_K_M");
    try {
        while (pull.next()) {
        }
        ADD_FAILURE() << "a redirected pull must fail";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "OllamaManager");
        EXPECT_EQ(e.code(), 307);
        EXPECT_EQ(e.description(), "Ollama pull failed with HTTP 307");
    }
    for (const auto& request : server.http().requests()) {
        EXPECT_FALSE(request.path.starts_with("/moved")) << "followed to " << request.path;
    }
}

TEST(OllamaServerControl, LaunchFailureRemembersNothing) {
    test::TempDir dir;
    auto manager = managerFor("http://127.0.0.1:11434", dir);
    // The literal is split because E is a hex digit: written as one string, the escape would run
    // on and read \x7fE.
    auto broken = dir.write("not-a-program", "\x7f"
                                             "ELF garbage");
    // The execute permission is granted so that the start gets as far as launching the file, which
    // then fails on its content.
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
    EXPECT_THROW(manager.startDaemon(broken), ChildProcessLaunchError);
    EXPECT_TRUE(manager.managedProcesses().empty());
}

} // namespace
} // namespace kestrova

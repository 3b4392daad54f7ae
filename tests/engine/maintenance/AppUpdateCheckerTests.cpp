#include <chrono>
#include <functional>
#include <variant>

#include <gtest/gtest.h>

#include "KestrovaEngine/maintenance/AppUpdateChecker.h"
#include "tests/support/FakeReleaseHost.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

WebAddress address(const std::string& text) {
    auto parsed = WebAddress::parse(text);
    EXPECT_TRUE(parsed) << text;
    return *parsed;
}

// The outcome of a check as one line, so a table can name what it expects.
std::string outcomeOf(const std::function<AppUpdateCheckResult()>& check) {
    try {
        AppUpdateCheckResult result = check();
        if (auto* current = std::get_if<AppUpToDate>(&result)) {
            return "up to date, latest " + current->latest.description();
        }
        const auto& info = std::get<AppUpdateInfo>(result);
        return "update " + info.versionString + ", download " +
               (info.downloadURL ? info.downloadURL->absoluteString() : "none") + ", notes '" +
               info.releaseNotes + "'";
    } catch (const AppUpdateError& error) {
        return "error: " + error.errorDescription();
    } catch (const HttpTransportError& error) {
        return "transport error " + std::to_string(error.code());
    }
}

class UpdateCheck : public ::testing::Test {
protected:
    test::TempDir m_dir;
    test::FakeReleaseHost m_host{m_dir.path() / "certs"};
    HttpSession m_session{HttpSession::Configuration{m_host.certificates().authority}};
};

TEST_F(UpdateCheck, JudgesWhatTheFeedAnswers) {
    const std::string invalid =
        "error: Update feed returned an invalid or unrecognized JSON payload.";
    const std::string insecure = "error: Update feed URL must use HTTPS with a valid host.";
    struct Case {
        const char* name;
        std::function<void(test::FakeReleaseHost&)> serve; // serves /feed.json
        const char* running;
        std::string expected;
        bool shortDeadline = false; // for the peer that never finishes
    };
    const Case cases[] = {
        {"newer",
         [](auto& host) {
             host.serveFile("/feed.json", R"({"tag_name":"v2.1.0","download_url":)"
                                          R"(" https://example.org/get ","notes":"Fixes."})");
         },
         "2.0.0", "update 2.1.0, download https://example.org/get, notes 'Fixes.'"},
        {"newer, second keys",
         [](auto& host) {
             host.serveFile("/feed.json", R"({"version":"2.1","html_url":"https://example.org/r",)"
                                          R"("body":"From body.","extra":[1]})");
         },
         "2.0.0", "update 2.1.0, download https://example.org/r, notes 'From body.'"},
        {"equal", [](auto& host) { host.serveFile("/feed.json", R"({"version":"1.0.0"})"); }, "1.0",
         "up to date, latest 1.0.0"},
        {"pre-release of the running version",
         [](auto& host) { host.serveFile("/feed.json", R"({"tag_name":"2.0.0-beta"})"); }, "2.0.0",
         "up to date, latest 2.0.0"},
        {"older", [](auto& host) { host.serveFile("/feed.json", R"({"tag_name":"1.9.9"})"); },
         "1.10.0", "up to date, latest 1.9.9"},
        {"404", [](auto& host) { host.status("/feed.json", 404, "missing"); }, "1.0.0",
         "error: Update check failed with HTTP status 404."},
        {"not JSON", [](auto& host) { host.serveFile("/feed.json", "<html>hello</html>"); },
         "1.0.0", invalid},
        {"an array", [](auto& host) { host.serveFile("/feed.json", R"([{"tag_name":"3.0.0"}])"); },
         "1.0.0", invalid},
        {"a number tag falls back to version",
         [](auto& host) { host.serveFile("/feed.json", R"({"tag_name":3,"version":"1.5.0"})"); },
         "1.0.0", "update 1.5.0, download none, notes ''"},
        {"no version string",
         [](auto& host) { host.serveFile("/feed.json", R"({"tag_name":3,"version":null})"); },
         "1.0.0", invalid},
        {"a version that does not parse",
         [](auto& host) { host.serveFile("/feed.json", R"({"tag_name":"latest"})"); }, "1.0.0",
         invalid},
        {"an http download address and an https page",
         [](auto& host) {
             host.serveFile("/feed.json", R"({"tag_name":"3.0.0","download_url":)"
                                          R"("http://example.org/get","html_url":)"
                                          R"("https://example.org/page"})");
         },
         "1.0.0", "update 3.0.0, download none, notes ''"},
        {"a redirect to http is refused",
         [](auto& host) {
             host.redirect("/feed.json",
                           "http://127.0.0.1:" + std::to_string(host.port()) + "/plain.json");
             host.serveFile("/plain.json", R"({"tag_name":"9.0.0"})");
         },
         "1.0.0", insecure},
        {"a refused redirect with a page beyond the body cap",
         [](auto& host) {
             host.redirect("/feed.json", "http://example.org/feed.json", 302,
                           std::string(5000, 'p'));
         },
         "1.0.0", insecure},
        {"a redirect to https is followed",
         [](auto& host) {
             host.redirect("/feed.json", host.url("localhost", "/moved.json"), 301);
             host.serveFile("/moved.json", R"({"tag_name":"9.0.0"})");
         },
         "1.0.0", "update 9.0.0, download none, notes ''"},
        {"a trickling peer is ended by the deadline",
         [](auto& host) { host.trickle("/feed.json", " ", 100ms); }, "1.0.0",
         "transport error -1050", true},
        {"an oversized announced body",
         [](auto& host) {
             host.serveFile("/feed.json",
                            R"({"tag_name":"9.0.0","notes":")" + std::string(5000, 'x') + "\"}");
         },
         "1.0.0", invalid},
        {"an oversized chunked body",
         [](auto& host) {
             host.serveFile("/feed.json",
                            R"({"tag_name":"9.0.0","notes":")" + std::string(5000, 'x') + "\"}",
                            false);
         },
         "1.0.0", invalid},
    };
    // The real deadline, but a body cap small enough for small fixtures.
    AppUpdateChecker checker(AppUpdateChecker::Limits{10s, 4096});
    AppUpdateChecker impatient(AppUpdateChecker::Limits{1500ms, 4096});
    for (const Case& c : cases) {
        c.serve(m_host);
        std::string outcome = outcomeOf([&] {
            return (c.shortDeadline ? impatient : checker)
                .checkForUpdates(c.running, address(m_host.url("127.0.0.1", "/feed.json")), false,
                                 m_session);
        });
        EXPECT_EQ(outcome, c.expected) << c.name;
    }
}

TEST_F(UpdateCheck, RefusesBeforeAnyRequestExists) {
    struct Case {
        bool strict;
        std::string feed;
        const char* running;
        const char* expected;
    };
    const Case cases[] = {
        {true, m_host.url("127.0.0.1", "/feed.json"), "1.0.0",
         "error: Update checks are blocked while Strict Local Mode is enabled."},
        {true, "http://127.0.0.1:1/feed.json", "1",
         "error: Update checks are blocked while Strict Local Mode is enabled."},
        {false, "http://127.0.0.1:" + std::to_string(m_host.port()) + "/feed.json", "1.0.0",
         "error: Update feed URL must use HTTPS with a valid host."},
        {false, "https:///feed.json", "1.0.0",
         "error: Update feed URL must use HTTPS with a valid host."},
        {false, m_host.url("127.0.0.1", "/feed.json"), " 1 ",
         "error: Invalid semantic version string: ' 1 '."},
    };
    m_host.serveFile("/feed.json", R"({"tag_name":"9.0.0"})");
    AppUpdateChecker checker;
    for (const Case& c : cases) {
        std::string outcome = outcomeOf([&] {
            return checker.checkForUpdates(c.running, address(c.feed), c.strict, m_session);
        });
        EXPECT_EQ(outcome, c.expected) << c.feed;
    }
    EXPECT_TRUE(m_host.requestedPaths().empty());
}

TEST_F(UpdateCheck, AsksForJson) {
    m_host.serveFile("/feed.json", R"({"tag_name":"0.1"})");
    AppUpdateChecker().checkForUpdates("1.0.0", address(m_host.url("localhost", "/feed.json")),
                                       false, m_session);
    EXPECT_EQ(m_host.lastRequestHeader("accept"), "application/json");
}

TEST_F(UpdateCheck, SchemeTestIgnoresLetterCase) {
    m_host.serveFile("/feed.json", R"({"tag_name":"0.1"})");
    std::string feed = m_host.url("127.0.0.1", "/feed.json");
    feed.replace(0, 5, "HTTPS");
    EXPECT_EQ(outcomeOf([&] {
                  return AppUpdateChecker().checkForUpdates("1.0.0", address(feed), false,
                                                            m_session);
              }),
              "up to date, latest 0.1.0");
}

} // namespace
} // namespace kestrova

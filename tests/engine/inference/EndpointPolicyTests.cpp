#include <gtest/gtest.h>

#include "KestrovaEngine/inference/AnthropicRunner.h"
#include "KestrovaEngine/inference/LocalhostRunner.h"

using namespace kestrova;

namespace {

struct Outcome {
    std::int64_t code = 0; // 0: passes
    std::string description;
};

Outcome check(auto runner) {
    try {
        runner->validateEndpoint();
        return {};
    } catch (const EngineError& error) {
        return {error.code(), error.description()};
    }
}

Outcome localhost(const std::string& url, bool strict) {
    return check(LocalhostRunner::create(url, strict, "m", "e", std::nullopt, nullptr));
}

Outcome anthropic(const std::string& url, bool strict) {
    auto address = WebAddress::parse(url);
    if (!address) {
        address = WebAddress::parse("invalid://malformed-endpoint");
    }
    return check(AnthropicRunner::create(*address, std::nullopt, "m", strict, nullptr));
}

std::string localBlock(const std::string& host) {
    return "Strict Local Mode blocks non-loopback endpoint '" + host + "'.";
}

std::string anthropicBlock(const std::string& host) {
    return "Strict Local Mode blocks external Anthropic cloud calls (" + host +
           "). Turn off Strict Local Mode in Prompt & Engine Settings to connect.";
}

} // namespace

TEST(EndpointPolicy, LoopbackHostsPassInStrictLocalMode) {
    for (const char* url :
         {"http://127.0.0.1", "http://127.0.0.1:11434/v1", "https://127.0.0.1:1/a/b?c",
          "http://localhost", "http://LocalHost:1234/v1", "HTTP://LOCALHOST/v1",
          "HtTpS://localhost", "http://127.45.6.7/", "http://127.255.255.255",
          "http://[::1]:8080/v1", "http://[0:0:0:0:0:0:0:1]/"}) {
        EXPECT_EQ(localhost(url, true).code, 0) << url;
        EXPECT_EQ(anthropic(url, true).code, 0) << url;
    }
}

TEST(EndpointPolicy, OtherHostsAreBlockedInStrictLocalMode) {
    // Each host as the address reports it; the Anthropic text quotes it lower-cased.
    for (const char* host : {"0.0.0.0", "[::ffff:127.0.0.1]", "127.1", "0x7f.0.0.1", "2130706433",
                             "127.0.0.1.", "localhost.", "localhost.localdomain", "api.OpenAI.com",
                             "10.0.0.1", "[::]", "[::2]", "128.0.0.1"}) {
        std::string url = std::string("http://") + host + "/v1";
        EXPECT_EQ(localhost(url, true).code, 2) << url;
        EXPECT_EQ(localhost(url, true).description, localBlock(host)) << url;
        std::string lowered = host;
        for (char& c : lowered) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(anthropic(url, true).code, 1) << url;
        EXPECT_EQ(anthropic(url, true).description, anthropicBlock(lowered)) << url;
    }
}

TEST(EndpointPolicy, AnyWebHostPassesOutsideStrictLocalMode) {
    for (const char* url : {"https://api.openai.com/v1", "http://0.0.0.0:8080", "http://127.1/",
                            "https://[2001:db8::1]/v1"}) {
        EXPECT_EQ(localhost(url, false).code, 0) << url;
        EXPECT_EQ(anthropic(url, false).code, 0) << url;
    }
}

TEST(EndpointPolicy, SchemeAndHostErrorsDifferByRunner) {
    struct Case {
        std::string url;
        Outcome local;
        Outcome anthropic;
    };
    const std::vector<Case> cases = {
        {"ftp://127.0.0.1/x",
         {1, "Invalid scheme 'ftp': only http and https are supported."},
         {1, "Invalid scheme 'ftp'. Only http and https endpoints are supported."}},
        {"FTP://127.0.0.1/x",
         {1, "Invalid scheme 'FTP': only http and https are supported."},
         {1, "Invalid scheme 'ftp'. Only http and https endpoints are supported."}},
        {"127.0.0.1:8080/v1",
         {1, "Invalid scheme '': only http and https are supported."},
         {1, "Invalid scheme ''. Only http and https endpoints are supported."}},
        {"not a url at all",
         {1, "Invalid scheme 'invalid': only http and https are supported."},
         {1, "Invalid scheme 'invalid'. Only http and https endpoints are supported."}},
        {"http:///v1",
         {1, "Invalid host: baseURL has no host."},
         {2, "Missing host in endpoint URL."}},
        {"http:localhost",
         {1, "Invalid host: baseURL has no host."},
         {2, "Missing host in endpoint URL."}},
    };
    for (const auto& c : cases) {
        for (bool strict : {true, false}) {
            Outcome local = localhost(c.url, strict);
            EXPECT_EQ(local.code, c.local.code) << c.url;
            EXPECT_EQ(local.description, c.local.description) << c.url;
            Outcome remote = anthropic(c.url, strict);
            EXPECT_EQ(remote.code, c.anthropic.code) << c.url;
            EXPECT_EQ(remote.description, c.anthropic.description) << c.url;
        }
    }
}

TEST(EndpointPolicy, MalformedTextBecomesTheInvalidAddress) {
    auto runner = LocalhostRunner::create("http://user:pw@127.0.0.1/v1", true, "m", "e",
                                          std::nullopt, nullptr);
    EXPECT_EQ(runner->baseURL().absoluteString(), "invalid://malformed-endpoint");
    EXPECT_EQ(runner->currentModelState(), ModelState::ready("invalid://malformed-endpoint"));
}

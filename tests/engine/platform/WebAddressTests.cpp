#include <gtest/gtest.h>

#include "KestrovaEngine/platform/WebAddress.h"

using kestrova::WebAddress;

namespace {

struct Parts {
    std::string text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    std::string path;
};

} // namespace

TEST(WebAddress, ReportsSchemeAndHostAsWritten) {
    const std::vector<Parts> cases = {
        {"http://127.0.0.1:11434/v1", "http", "127.0.0.1", 11434, "/v1"},
        {"HTTP://LocalHost/v1/", "HTTP", "LocalHost", std::nullopt, "/v1/"},
        {"http://127.1/", "http", "127.1", std::nullopt, "/"},
        {"http://0x7f.0.0.1", "http", "0x7f.0.0.1", std::nullopt, ""},
        {"http://2130706433:80", "http", "2130706433", 80, ""},
        {"http://localhost./x", "http", "localhost.", std::nullopt, "/x"},
        {"http://[::1]:8080/v1", "http", "[::1]", 8080, "/v1"},
        {"http://[::ffff:127.0.0.1]/", "http", "[::ffff:127.0.0.1]", std::nullopt, "/"},
        {"https://api.example.com/v1beta/openai?x=1#f", "https", "api.example.com", std::nullopt,
         "/v1beta/openai"},
        {"http:///v1", "http", "", std::nullopt, "/v1"},
        {"http://:8080", "http", "", 8080, ""},
        {"http:localhost", "http", std::nullopt, std::nullopt, "localhost"},
        {"localhost:11434", "localhost", std::nullopt, std::nullopt, "11434"},
        {"127.0.0.1:8080/v1", std::nullopt, std::nullopt, std::nullopt, "127.0.0.1:8080/v1"},
        {"ftp://files.example.com", "ftp", "files.example.com", std::nullopt, ""},
        {"invalid://malformed-endpoint", "invalid", "malformed-endpoint", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto address = WebAddress::parse(c.text);
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->scheme(), c.scheme) << c.text;
        EXPECT_EQ(address->host(), c.host) << c.text;
        EXPECT_EQ(address->port(), c.port) << c.text;
        EXPECT_EQ(address->path(), c.path) << c.text;
        EXPECT_EQ(address->absoluteString(), c.text);
    }
}

TEST(WebAddress, RefusesMalformedText) {
    for (const char* text : {"", " http://localhost", "http://local host", "http://localhost/a b",
                             "http://user:secret@localhost/", "http://evil.com\\@127.0.0.1/",
                             "http://127.0.0.1%2F@evil.com/", "http://[::1", "http://[127.0.0.1]/",
                             "http://[fe80::1%25eth0]/", "http://host:99999/", "http://host:80x/",
                             "http://h\xC3\xA9st/", "http://host/%zz", "http://host/a#b#c",
                             "http://ho]st/", "http://host/[x]", "http://a\tb/"}) {
        EXPECT_FALSE(WebAddress::parse(text)) << text;
    }
}

TEST(WebAddress, AppendsPathComponents) {
    struct Case {
        std::string base, component, expected;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:11434/v1", "chat/completions",
         "http://127.0.0.1:11434/v1/chat/completions"},
        {"http://127.0.0.1:11434/v1/", "models", "http://127.0.0.1:11434/v1/models"},
        {"http://127.0.0.1:11434", "v1/embeddings", "http://127.0.0.1:11434/v1/embeddings"},
        {"https://h/openai/v1?key=1", "messages", "https://h/openai/v1/messages?key=1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddress::parse(c.base)->appendingPathComponent(c.component).absoluteString(),
                  c.expected);
    }
    auto archive = WebAddress::parse("https://h/releases/download/v1/ollama-linux.tgz");
    EXPECT_EQ(archive->lastPathComponent(), "ollama-linux.tgz");
    EXPECT_EQ(archive->deletingLastPathComponent()
                  .appendingPathComponent("sha256sum.txt")
                  .absoluteString(),
              "https://h/releases/download/v1/sha256sum.txt");
}

TEST(WebAddress, WireFormLowerCasesTheSchemeOnly) {
    auto address = WebAddress::parse("HTTPS://Api.Example.com:8443/V1?q#frag");
    EXPECT_EQ(address->requestText(), "https://Api.Example.com:8443/V1?q");
    EXPECT_EQ(address->effectivePort(), 8443);
    EXPECT_EQ(WebAddress::parse("https://h")->effectivePort(), 443);
    EXPECT_EQ(WebAddress::parse("HTTP://h")->effectivePort(), 80);
    EXPECT_EQ(WebAddress::parse("http://[::1]:9")->hostWithoutBrackets(), "::1");
}

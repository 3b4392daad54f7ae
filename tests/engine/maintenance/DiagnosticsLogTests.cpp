#include <filesystem>

#include <gtest/gtest.h>

#include "KestrovaEngine/maintenance/DiagnosticsExporter.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

TEST(DiagnosticsLogTail, ReadsAtMostTheLastBytesOnACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // 8192 bytes from the end falls on the euro sign's second byte: it is dropped whole.
    const std::string cutEuro = std::string(100, 'a') + euro + std::string(8190, 'b');
    struct Case {
        const char* name;
        std::optional<std::string> contents; // absent: no file
        std::optional<std::string> tail;
    };
    const Case cases[] = {
        {"short, read whole and trimmed", "  line one\nline two\n\n", "line one\nline two"},
        {"longer than the tail", std::string(9000, 'x') + "END", std::string(8189, 'x') + "END"},
        {"a multi-byte character across the cut", cutEuro, std::string(8190, 'b')},
        {"a multi-byte character just after the cut",
         std::string(10, 'a') + euro + std::string(8189, 'b'), euro + std::string(8189, 'b')},
        {"invalid UTF-8 inside is replaced", "ok \xFF done", "ok \xEF\xBF\xBD done"},
        {"empty", std::string(), std::nullopt},
        {"white space only", std::string(" \n\t \n"), std::string()},
        {"only continuation bytes after the cut", std::string(9000, '\x80'), std::nullopt},
        {"missing file", std::nullopt, std::nullopt},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        std::filesystem::path file = dir.file("ollama.log");
        std::filesystem::remove(file);
        if (c.contents) {
            dir.write("ollama.log", *c.contents);
        }
        EXPECT_EQ(DiagnosticsExporter::readLogTail(file), c.tail) << c.name;
    }
}

TEST(DiagnosticsLogRedaction, RemovesSecretsUserNamesAndPersonalData) {
    struct Case {
        const char* line;
        const char* redacted;
    };
    const Case cases[] = {
        {"open /Users/alice/Library/x.gguf", "open /Users/[REDACTED_USER]/Library/x.gguf"},
        {"open /home/bob/.ollama/models: ok", "open /home/[REDACTED_USER]/.ollama/models: ok"},
        {"cwd=/srv/people/carol/work", "cwd=[REDACTED_HOME]/work"},
        {"cwd=/srv/people/carolyn/work", "cwd=/srv/people/carolyn/work"},
        {"files:[/srv/people/carol,/x/srv/people/carol]",
         "files:[[REDACTED_HOME],/x/srv/people/carol]"},
        {"Authorization: bearer abcdEFGH1234._-+/=", "Authorization: Bearer [REDACTED_TOKEN]"},
        {"Authorization: Bearer short12", "Authorization: Bearer short12"},
        {"Authorization: Basic dXNlcjpwYXNz", "Authorization: Basic [REDACTED_TOKEN]"},
        {"Password : hunter2&next=1", "Password=[REDACTED]&next=1"},
        {"api-key=k-123 token:t-456", "api-key=[REDACTED] token=[REDACTED]"},
        {R"(sent {"api_key": "k-1\"23", "model": "m"})",
         R"(sent {"api_key": "[REDACTED]", "model": "m"})"},
        {R"({"access_token":"abc"})", R"({"access_token": "[REDACTED]"})"},
        {"pull https://ann:pa55word@mirror.example.net/x",
         "pull https://[REDACTED]@mirror.example.net/x"},
        {"mail from someone@example.com", "mail from [EMAIL_1]"},
        {"peer 192.168.20.31 closed", "peer [IP_1] closed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DiagnosticsExporter::scrubLogText(c.line, std::filesystem::path("/srv/people/carol/")),
            c.redacted)
            << c.line;
    }
}

// One row per shape of secret, each planted in a log line as the local server or a proxy in
// front of it would print it; what stands around it is kept.
TEST(DiagnosticsLogRedaction, RemovesEveryShapeOfSecret) {
    struct Case {
        const char* shape;
        const char* line;
        const char* redacted;
    };
    const Case cases[] = {
        {"double-quoted password", R"(login password="hunter 2" ok)",
         "login password=[REDACTED] ok"},
        {"double-quoted header", R"(X-Api-Key="abc123XYZ" sent)", "X-Api-Key=[REDACTED] sent"},
        {"single-quoted token", "HF_TOKEN='tok-9f8e7d' set", "HF_TOKEN=[REDACTED] set"},
        {"passwd", "mount passwd=s3cr3t,uid=1", "mount passwd=[REDACTED]"},
        {"auth and credential names", "X-Auth: abc123 credentials=u:p",
         "X-Auth=[REDACTED] credentials=[REDACTED]"},
        {"quoted name", "cfg {'client_secret': 'zzz'}", "cfg {'client_secret': '[REDACTED]'}"},
        {"Anthropic key", "using sk-ant-api03-AbCdEfGh_1234567890 now", "using [REDACTED_KEY] now"},
        {"OpenAI key", "key sk-proj-AbCdEfGhIjKlMnOpQrSt1234 end", "key [REDACTED_KEY] end"},
        {"Google key", "url ?k=AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUvW end",
         "url ?k=[REDACTED_KEY] end"},
        {"Slack token", "hook xoxb-123456789012-abcdefABCDEF end", "hook [REDACTED_KEY] end"},
        {"GitHub token", "clone ghp_abcdefghijklmnopqrstuvwxyz0123456789 end",
         "clone [REDACTED_KEY] end"},
        {"GitHub fine-grained token", "clone github_pat_11ABCDEFG0123456789_abcdefghij end",
         "clone [REDACTED_KEY] end"},
        {"AWS key id", "aws AKIAIOSFODNN7EXAMPLE end", "aws [REDACTED_KEY] end"},
        {"Hugging Face token", "pull hf_AbCdEfGhIjKlMnOpQrStUvWx end", "pull [REDACTED_KEY] end"},
        {"JSON web token",
         "cookie eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N end",
         "cookie [REDACTED_TOKEN] end"},
        {"private key block",
         "pem -----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA7\nZm9vYmFy\n"
         "-----END RSA PRIVATE KEY----- done",
         "pem [REDACTED_PRIVATE_KEY] done"},
        {"private key block cut by the tail", "pem -----BEGIN PRIVATE KEY-----\nMIIEvQIBADAN",
         "pem [REDACTED_PRIVATE_KEY]"},
        {"IPv6 address", "peer 2001:db8:85a3::8a2e:370:7334 closed", "peer [REDACTED_IP] closed"},
        {"IPv6 address in full", "peer fe80:0:0:0:202:b3ff:fe1e:8329 closed",
         "peer [REDACTED_IP] closed"},
        {"IPv6 loopback with a port", "listen [::1]:11434", "listen [[REDACTED_IP]]:11434"},
        {"IPv4 address", "peer 10.0.0.7 closed", "peer [IP_1] closed"},
        {"no secret: times, names and versions stay", "12:30:45 std::string v0.1.32 ready",
         "12:30:45 std::string v0.1.32 ready"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiagnosticsExporter::scrubLogText(c.line), c.redacted) << c.shape;
    }
}

TEST(DiagnosticsLogLocation, PrefersTheCurrentLogAndElseNamesTheEarlierOne) {
    test::TempDir dir;
    std::filesystem::path earlier = dir.path() / "KestrovaAI" / "logs" / "ollama.log";
    EXPECT_EQ(DiagnosticsExporter::ollamaLogLocation(dir.path()), earlier);
    std::filesystem::create_directories(dir.path() / "Vantorel" / "logs");
    dir.write("Vantorel/logs/ollama.log", "now");
    EXPECT_EQ(DiagnosticsExporter::ollamaLogLocation(dir.path()),
              dir.path() / "Vantorel" / "logs" / "ollama.log");
}

TEST(DiagnosticsEndpointHost, KeepsTheBareHostOnly) {
    struct Case {
        std::optional<std::string> endpoint;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"  ", std::nullopt},
        {"https://api.example.com/v1?key=abc", "api.example.com"},
        {"llm.internal:8080", "llm.internal"},
        {"https://me:secret@llm.example.org/v1", "llm.example.org"},
        {"me:secret@llm.example.org", "llm.example.org"},
        {"@@/", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiagnosticsExporter::sanitizeHostOnly(c.endpoint), c.host)
            << c.endpoint.value_or("(none)");
    }
}

} // namespace
} // namespace kestrova

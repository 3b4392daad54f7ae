#include <gtest/gtest.h>

#include "KestrovaEngine/inference/AnthropicRunner.h"
#include "KestrovaEngine/inference/RunnerSupport.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/InferenceFixtures.h"
#include "tests/support/StreamCollector.h"

using namespace kestrova;
using namespace std::chrono_literals;
using test::chatMessage;
using test::collect;
using test::describe;
using test::FakeHttpServer;
using test::FakeResponse;
using test::sseData;
using Json = nlohmann::json;

namespace {

InferenceParameters parameters(std::int64_t maxTokens = 4096, bool thinking = false) {
    return InferenceParameters(0.3f, maxTokens, 0.9f, {"STOP"}, std::nullopt, thinking);
}

// An event as Anthropic writes it: the type line, then the data line.
std::string event(const Json& data) {
    return "event: " + data.value("type", std::string("unknown")) + "\n" + sseData(data);
}

std::string textDelta(const std::string& text) {
    return event({{"type", "content_block_delta"},
                  {"index", 1},
                  {"delta", {{"type", "text_delta"}, {"text", text}}}});
}

std::string thinkingDelta(const std::string& text) {
    return event({{"type", "content_block_delta"},
                  {"index", 0},
                  {"delta", {{"type", "thinking_delta"}, {"thinking", text}}}});
}

const std::vector<ChatMessage> kQuestion = {
    chatMessage(ChatMessage::Role::user, "Summarise the lease.")};

class AnthropicRunnerTest : public ::testing::Test {
protected:
    std::shared_ptr<AnthropicRunner> runner(const std::string& model = "claude-sonnet-4-5",
                                            std::optional<std::string> key = "  sk-ant-test\n") {
        return AnthropicRunner::create(*WebAddress::parse(server.url("/v1")), std::move(key), model,
                                       true, nullptr);
    }
    void answer(FakeResponse response) { server.on("POST", "/v1/messages", std::move(response)); }
    test::Collected<InferenceStreamChunk> chat(const std::shared_ptr<AnthropicRunner>& r,
                                               const InferenceParameters& p = parameters()) {
        return collect(r->streamChatWithThinking(kQuestion, {}, p));
    }

    FakeHttpServer server;
};

} // namespace

TEST_F(AnthropicRunnerTest, SendsTheMessagesRequestAsTheApiExpects) {
    answer(FakeResponse::chunks({event({{"type", "message_stop"}})}));
    std::vector<ChatMessage> history = {
        chatMessage(ChatMessage::Role::system, "dropped"),
        chatMessage(ChatMessage::Role::user, "Q1"), chatMessage(ChatMessage::Role::assistant, "  "),
        chatMessage(ChatMessage::Role::assistant, "A1"), chatMessage(ChatMessage::Role::user, " ")};
    DocumentChunk chunk =
        test::passage("Rent is due monthly.", SemanticAnchor::sheetRow("Q1", "2-40"));
    ASSERT_FALSE(
        collect(runner()->streamChatWithThinking(history, {chunk}, parameters(500))).error);

    auto seen = server.requests().at(0);
    EXPECT_EQ(seen.path, "/v1/messages");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(seen.header("x-api-key"), "sk-ant-test");
    EXPECT_FALSE(seen.header("Authorization"));
    Json expected = {
        {"model", "claude-sonnet-4-5"},
        {"max_tokens", 1024},
        {"stream", true},
        {"system",
         RunnerSupport::builtInSystemPrompt() +
             "\n\nRelevant Context Passages:\n[Source 1] (Q1: 2-40):\nRent is due monthly."},
        {"messages", Json::array({{{"role", "user"}, {"content", "Q1"}},
                                  {{"role", "assistant"}, {"content", "A1"}},
                                  {{"role", "user"}, {"content", " "}}})},
        {"temperature", 0.3},
    };
    EXPECT_EQ(seen.json(), expected);
}

TEST_F(AnthropicRunnerTest, ExtendedThinkingDependsOnModelSwitchAndLimit) {
    answer(FakeResponse::chunks({event({{"type", "message_stop"}})}));
    struct Case {
        std::string model;
        bool thinking;
        std::int64_t limit;
        std::optional<std::int64_t> budget; // absent: no "thinking", "temperature" sent
    };
    const std::vector<Case> cases = {
        {"claude-sonnet-4-5", true, 4096, 1536},
        {"claude-sonnet-4-5", true, 2500, 1250},
        {"claude-sonnet-4-5", true, 2048, 1024},
        {"claude-sonnet-4-5", true, 2047, std::nullopt},
        {"claude-3-7-sonnet-latest", true, 8192, 1536},
        {"Claude-Opus-4-1", true, 3071, 1535},
        {"claude-haiku-4-5", true, 8192, std::nullopt},
        {"claude-sonnet-4-5", false, 8192, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_FALSE(chat(runner(c.model), parameters(c.limit, c.thinking)).error);
        Json body = server.requests().at(i).json();
        EXPECT_EQ(body["max_tokens"], c.limit) << c.model;
        EXPECT_FALSE(body.contains("top_p"));
        EXPECT_FALSE(body.contains("stop_sequences"));
        if (c.budget) {
            EXPECT_EQ(body["thinking"], (Json{{"type", "enabled"}, {"budget_tokens", *c.budget}}))
                << c.model << c.limit;
            EXPECT_FALSE(body.contains("temperature"));
        } else {
            EXPECT_FALSE(body.contains("thinking")) << c.model << c.limit;
            EXPECT_EQ(body["temperature"], 0.3);
        }
    }
}

TEST_F(AnthropicRunnerTest, ReadsTypedEventsCutAnywhere) {
    std::string body =
        event({{"type", "message_start"}, {"message", {{"id", "msg_1"}}}}) +
        event({{"type", "content_block_start"}, {"index", 0}}) + event({{"type", "ping"}}) +
        ": comment\n\n" + thinkingDelta("Check clause 4.") + thinkingDelta("") + "data: {oops\n\n" +
        "data: {}\n\n" + "data: {\"type\": 5}\n\n" +
        event({{"type", "error"}, {"error", "not an object"}}) +
        event({{"type", "content_block_delta"},
               {"delta", {{"type", "signature_delta"}, {"signature", "x"}}}}) +
        textDelta("The lease <think>runs</think> five years.") + textDelta("") +
        event({{"type", "message_delta"}, {"delta", {{"stop_reason", "max_tokens"}}}}) +
        event({{"type", "message_delta"}, {"delta", {{"stop_reason", "  "}}}}) +
        event({{"type", "message_stop"}}) + textDelta("after the stop");
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < body.size(); at += 5) {
        pieces.push_back(body.substr(at, 5));
    }
    answer(FakeResponse::chunks(pieces, 1ms));
    auto result = chat(runner());
    ASSERT_FALSE(result.error) << result.engineError().description();
    EXPECT_EQ(describe(result.elements),
              (std::vector<std::string>{
                  "T:Check clause 4.", "C:The lease <think>runs</think> five years.", "F:length"}));
}

TEST_F(AnthropicRunnerTest, AStreamWithoutMessageStopStillFinishes) {
    answer(FakeResponse::chunks(
        {textDelta("Done"),
         event({{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}})}));
    EXPECT_EQ(describe(chat(runner()).elements), (std::vector<std::string>{"C:Done", "F:stop"}));
    answer(FakeResponse::chunks(
        {textDelta("Odd"),
         event({{"type", "message_delta"}, {"delta", {{"stop_reason", "refusal"}}}})}));
    EXPECT_EQ(describe(chat(runner()).elements), (std::vector<std::string>{"C:Odd", "F:unknown"}));
}

TEST_F(AnthropicRunnerTest, ErrorEventsEndTheStream) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"type", "overloaded_error"}, {"message", "Overloaded"}}, "Anthropic error: Overloaded"},
        {{{"type", "overloaded_error"}}, "Anthropic error: Unknown Anthropic stream error"},
    };
    for (const auto& [error, description] : cases) {
        answer(
            FakeResponse::chunks({textDelta("so far"), event({{"type", "error"}, {"error", error}}),
                                  textDelta("never")}));
        auto result = chat(runner());
        EXPECT_EQ(describe(result.elements), std::vector<std::string>{"C:so far"});
        EXPECT_EQ(result.engineError().domain(), "AnthropicRunner");
        EXPECT_EQ(result.engineError().code(), 500);
        EXPECT_EQ(result.engineError().description(), description);
    }
}

// Error texts are shown and exported: a server that echoes the key, in any of the forms it may
// write it, never gets it into one, and a huge message is quoted as a short excerpt.
TEST_F(AnthropicRunnerTest, ErrorTextsMaskAnEchoedKeyAndQuoteOnlyAnExcerpt) {
    const std::string key = test::EchoedKey::plain;
    auto errorEvent = [](const std::string& message) {
        return FakeResponse::chunks(
            {event({{"type", "error"},
                    {"error", {{"type", "authentication_error"}, {"message", message}}}})});
    };
    // The body as a server writes it whose JSON encoder escapes the key's characters.
    auto escapedBody = [](const std::string& escapedKey) {
        return FakeResponse::text(
            401, R"({"error":{"message":"invalid x-api-key )" + escapedKey + "\"}}",
            "application/json");
    };
    const std::string huge(1024 * 1024, 'y');
    const std::vector<std::pair<FakeResponse, std::string>> cases = {
        {errorEvent("invalid x-api-key " + key), "Anthropic error: invalid x-api-key [redacted]"},
        {errorEvent(std::string("{\"x-api-key\":\"") + test::EchoedKey::jsonEscaped + "\"}"),
         "Anthropic error: {\"x-api-key\":\"[redacted]\"}"},
        {errorEvent(std::string("key=") + test::EchoedKey::percentEncoded),
         "Anthropic error: key=[redacted]"},
        {errorEvent(huge), "Anthropic error: " + std::string(400, 'y') + "\u2026"},
        {errorEvent(std::string("{\"x-api-key\":\"") + test::EchoedKey::plusAsUnicodeEscape +
                    "\"}"),
         "Anthropic error: {\"x-api-key\":\"[redacted]\"}"},
        {escapedBody(test::EchoedKey::plusAsUnicodeEscape),
         "Anthropic API error: HTTP 401: {\"error\":{\"message\":\"invalid x-api-key "
         "[redacted]\"}}"},
        {escapedBody(test::EchoedKey::everyCharacterEscaped()),
         "Anthropic API error: HTTP 401: {\"error\":{\"message\":\"invalid x-api-key "
         "[redacted]\"}}"},
        {FakeResponse::json(401, {{"error", {{"message", "invalid x-api-key " + key}}}}),
         "Anthropic API error: HTTP 401: {\"error\":{\"message\":\"invalid x-api-key "
         "[redacted]\"}}"},
    };
    for (const auto& [response, description] : cases) {
        answer(response);
        EXPECT_EQ(chat(runner("claude-sonnet-4-5", key)).engineError().description(), description);
    }
}

TEST_F(AnthropicRunnerTest, HttpFailuresCarryTheStatusAsTheirCode) {
    std::string line(100, 'z');
    std::string body;
    for (int i = 0; i < 20; ++i) {
        body += line + "\r\n";
    }
    answer(FakeResponse::text(529, body));
    auto result = chat(runner());
    EXPECT_TRUE(result.elements.empty());
    EXPECT_EQ(result.engineError().code(), 529);
    EXPECT_EQ(result.engineError().description(),
              "Anthropic API error: HTTP 529: " + line + line + line + line + "\u2026");

    answer(FakeResponse::redirect(302, "https://elsewhere.example/v1/messages"));
    EXPECT_EQ(chat(runner()).engineError().description(), "Anthropic API error: HTTP 302");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(AnthropicRunnerTest, StrictLocalModeBlocksTheCloudBeforeAnythingIsSent) {
    auto cloud = AnthropicRunner::create(*WebAddress::parse("https://API.Anthropic.com/v1"), "k",
                                         "claude-sonnet-4-5", true, nullptr);
    auto result = collect(cloud->streamChatWithThinking(kQuestion, {}, parameters()));
    EXPECT_TRUE(result.elements.empty());
    EXPECT_EQ(result.engineError().code(), 1);
    EXPECT_EQ(result.engineError().description(),
              "Strict Local Mode blocks external Anthropic cloud calls (api.anthropic.com). Turn "
              "off Strict Local Mode "
              "in Prompt & Engine Settings to connect.");
    EXPECT_THROW(cloud->fetchAvailableModels(), EngineError);
}

TEST_F(AnthropicRunnerTest, EmbeddingsAreRefusedWithoutAnyRequest) {
    for (const char* text : {"", "some text"}) {
        try {
            runner()->generateEmbedding(text);
            FAIL();
        } catch (const EngineError& error) {
            EXPECT_EQ(error.code(), 6);
            EXPECT_EQ(error.description(),
                      "Anthropic does not host embeddings; local embeddings remain on device.");
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AnthropicRunnerTest, TextStreamDropsThinking) {
    answer(FakeResponse::chunks(
        {thinkingDelta("hmm"), textDelta("Yes"), event({{"type", "message_stop"}})}));
    EXPECT_EQ(collect(runner()->streamChat(kQuestion, {}, parameters())).elements,
              std::vector<std::string>{"Yes"});
    answer(
        FakeResponse::chunks({thinkingDelta("only thinking"), event({{"type", "message_stop"}})}));
    EXPECT_TRUE(collect(runner()->streamChat(kQuestion, {}, parameters())).elements.empty());
}

TEST_F(AnthropicRunnerTest, DroppingAStreamClosesTheConnection) {
    FakeResponse slow = FakeResponse::chunks({textDelta("first")});
    slow.trickle = event({{"type", "ping"}});
    answer(slow);
    {
        auto stream = runner()->streamChatWithThinking(kQuestion, {}, parameters());
        EXPECT_TRUE(stream.next());
    }
    EXPECT_TRUE(server.waitForDisconnects(1, 5s));
}

TEST_F(AnthropicRunnerTest, ModelListKeepsServerOrder) {
    server.on("GET", "/v1/models",
              FakeResponse::json(200, {{"data", Json::array({{{"id", "claude-sonnet-4-5"}},
                                                             {{"type", "model"}},
                                                             {{"id", "claude-3-7-sonnet-latest"}},
                                                             {{"id", "a"}}})}}));
    EXPECT_EQ(runner()->fetchAvailableModels(),
              (std::vector<std::string>{"claude-sonnet-4-5", "claude-3-7-sonnet-latest", "a"}));
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.header("x-api-key"), "sk-ant-test");
    EXPECT_EQ(seen.header("anthropic-version"), "2023-06-01");

    server.on("GET", "/v1/models", FakeResponse::text(200, "not json"));
    EXPECT_TRUE(runner()->fetchAvailableModels().empty());
    server.on("GET", "/v1/models", FakeResponse::json(401, {{"error", "bad key"}}));
    try {
        runner(/*model*/ "m", std::nullopt)->fetchAvailableModels();
        FAIL();
    } catch (const EngineError& error) {
        EXPECT_EQ(error.code(), 401);
        EXPECT_EQ(error.description(), "Failed to fetch Anthropic models: HTTP 401");
    }
    EXPECT_FALSE(server.requests().back().header("x-api-key"));
}

TEST_F(AnthropicRunnerTest, StateAndSettings) {
    auto r = runner();
    EXPECT_EQ(r->currentModelState(), ModelState::ready(server.url("/v1")));
    EXPECT_FALSE(r->embeddingModelIdentifier());
    r->unloadModel();
    EXPECT_EQ(r->currentModelState(), ModelState::uninitialized());
    r->setChatModel("claude-haiku-4-5");
    r->setApiKey(std::nullopt);
    EXPECT_EQ(r->chatModel(), "claude-haiku-4-5");
    EXPECT_FALSE(r->apiKey());
}

/*
 * Drives a LocalhostRunner against a fake HTTP server and checks both sides of the exchange: the
 * request the server recorded and what the caller got back. A test installs a response for a path,
 * runs a chat, embedding or model call to its end, then compares the result with an exact list.
 * Stream elements are compared as short strings, where "C:" marks content, "T:" thinking and "F:"
 * the finish reason. Failures inside a stream arrive with the collected result, while the
 * embedding and model calls throw theirs. The response must be installed before the call that uses
 * it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "KestrovaEngine/inference/LocalhostRunner.h"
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
using test::passage;
using test::sseData;
using Json = nlohmann::json;

namespace {

// Temperature 0.2, 512 tokens and top_p 0.9 come back in the request body that the first test
// compares, so changing them here means changing that expectation too.
InferenceParameters parameters(bool thinking = false) {
    return InferenceParameters(0.2f, 512, 0.9f, {}, std::nullopt, thinking);
}

// One server-sent event whose first choice carries the text as delta.content. The array is spelled
// out with Json::array because a braced list of pairs that begin with a string would become a JSON
// object.
std::string contentEvent(const std::string& text) {
    return sseData({{"choices", Json::array({{{"delta", {{"content", text}}}}})}});
}

const std::vector<ChatMessage> kQuestion = {
    chatMessage(ChatMessage::Role::user, "What is the term?")};

// GoogleTest builds a new fixture for each test, so recorded requests and installed responses do
// not carry over from one test to the next. Inside a single test they do, which is why loops index
// the request list or take its last entry.
class LocalhostRunnerTest : public ::testing::Test {
protected:
    // The defaults give a chat model that gets no reasoning_effort member and a runner without a
    // key; tests override what they are about. The embedding model is fixed, so embedding tests
    // can tell it from the chat model.
    std::shared_ptr<LocalhostRunner> runner(const std::string& model = "qwen2.5:7b",
                                            std::optional<std::string> key = std::nullopt,
                                            const std::string& path = "/v1") {
        return LocalhostRunner::create(server.url(path), true, model, "nomic-embed-text",
                                       std::move(key), nullptr);
    }
    // Installing a response again replaces the one before it, which the table-driven tests rely
    // on. A response also serves more than one request until it is replaced.
    void answer(FakeResponse response) {
        server.on("POST", "/v1/chat/completions", std::move(response));
    }
    // Reads the stream until it ends or fails, so a returned result is complete. An error does not
    // throw here; it sits in the result beside the elements that came before it.
    test::Collected<InferenceStreamChunk> chat(const std::shared_ptr<LocalhostRunner>& r,
                                               const InferenceParameters& p = parameters()) {
        return collect(r->streamChatWithThinking(kQuestion, {}, p));
    }

    FakeHttpServer server;
};

} // namespace

TEST_F(LocalhostRunnerTest, SendsTheChatRequestAsTheApiExpects) {
    // The end marker alone is enough for a stream that finishes without an error, so this test can
    // look at the request and nothing else.
    answer(FakeResponse::chunks({"data: [DONE]\n\n"}));
    // The two blank turns are treated differently: the assistant turn of pure whitespace is left
    // out of the request, while the blank user turn is sent unchanged.
    std::vector<ChatMessage> history = {
        chatMessage(ChatMessage::Role::system, "Be brief."),
        chatMessage(ChatMessage::Role::user, "First?"),
        chatMessage(ChatMessage::Role::assistant, " \n\t "),
        chatMessage(ChatMessage::Role::assistant, "An answer."),
        chatMessage(ChatMessage::Role::user, "   "),
    };
    // The two anchor kinds produce different labels in the prompt: page 3 becomes "(p. 3)" and the
    // heading becomes a section sign followed by "Scope".
    std::vector<DocumentChunk> passages = {
        passage("Clause one.", SemanticAnchor::page(3)),
        passage("Scope text.", SemanticAnchor::heading("Scope"))};
    // The key is given with a space before it and a space and line break after it; the header
    // expected below shows that it is trimmed before use.
    auto result = collect(runner("qwen2.5:7b", " sk-local \n")
                              ->streamChatWithThinking(history, passages, parameters()));
    ASSERT_FALSE(result.error);

    auto seen = server.requests();
    // An assertion that stops the test, since the lines below index the first request.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/chat/completions");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer sk-local");
    Json body = seen[0].json();
    // The built-in prompt and the numbered passages form one system message. It goes ahead of the
    // history, whose own system message "Be brief." stays a separate second message.
    std::string system = "You are Vantorel, a concise and factual document assistant.\n"
                         "Your task is to answer ONLY what the user asks, considering strictly the "
                         "user's specific question.\n"
                         "Do NOT regurgitate, dump, or summarize the context passages unless "
                         "explicitly asked to do so.\n"
                         "Synthesize a direct, concise response that directly answers the user "
                         "query, and append exact citations in "
                         "brackets like [1] or [2] to back up every fact.\n"
                         "If the context does not answer the question, state: \"The provided "
                         "documents do not contain information to "
                         "answer this question.\""
                         "\n\nRelevant Context Passages:\n[Source 1] (p. 3):\nClause "
                         "one.\n\n[Source 2] (\u00A7 Scope):\nScope text.";
    // The whole body is compared, so an extra member such as stop or reasoning_effort would fail
    // the test. The numbers matter as well: 0.2f widened to a double is about 0.200000003, which
    // is not equal to 0.2, so the runner has to write the short decimal form.
    Json expected = {
        {"model", "qwen2.5:7b"},
        {"messages", Json::array({{{"role", "system"}, {"content", system}},
                                  {{"role", "system"}, {"content", "Be brief."}},
                                  {{"role", "user"}, {"content", "First?"}},
                                  {{"role", "assistant"}, {"content", "An answer."}},
                                  {{"role", "user"}, {"content", "   "}}})},
        {"stream", true},
        {"temperature", 0.2},
        {"max_tokens", 512},
        {"top_p", 0.9},
    };
    EXPECT_EQ(body, expected);
}

TEST_F(LocalhostRunnerTest, OptionalMembersFollowModelAndParameters) {
    answer(FakeResponse::chunks({"data: [DONE]\n"}));
    struct Case {
        std::string model;
        bool thinking;
        std::vector<std::string> stop;
        std::optional<std::string> systemPrompt;
        std::optional<std::string> key;
        Json reasoning; // null: absent
    };
    // Thinking on gives "medium" and off gives "none" for the first four models, whose names are
    // matched in mixed case too. The last model gets no reasoning_effort even with thinking on. A
    // key made of blanks counts as no key, so the second case expects no Authorization header.
    const std::vector<Case> cases = {
        {"qwen3:8b", true, {}, std::nullopt, std::nullopt, "medium"},
        {"qwen3:8b", false, {"</s>", "###"}, "", "   ", "none"},
        {"DeepSeek-R1", false, {}, "Custom.", std::nullopt, "none"},
        {"QwQ-32B", true, {}, std::nullopt, "k", "medium"},
        {"qwen2.5:7b", true, {}, std::nullopt, std::nullopt, nullptr},
    };
    // The request list grows through the loop, so entry i belongs to case i as long as each chat
    // sends exactly one request.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        InferenceParameters p(0.7f, 100, 1.0f, c.stop, c.systemPrompt, c.thinking);
        ASSERT_FALSE(chat(runner(c.model, c.key), p).error);
        auto seen = server.requests().at(i);
        Json body = seen.json();
        // A missing member is turned into a JSON null, which lets one comparison cover both the
        // cases that expect a value and those that expect none.
        EXPECT_EQ(body.contains("reasoning_effort") ? body["reasoning_effort"] : Json(),
                  c.reasoning)
            << c.model;
        EXPECT_EQ(body.contains("stop") ? body["stop"] : Json(),
                  c.stop.empty() ? Json() : Json(c.stop))
            << c.model;
        EXPECT_EQ(body["temperature"], 0.7);
        // A system prompt from the parameters takes the place of the built-in text, as "Custom."
        // does; without one the built-in prompt is sent. No passages are given here, so nothing is
        // appended to it.
        EXPECT_EQ(body["messages"][0]["content"],
                  c.systemPrompt.value_or(RunnerSupport::builtInSystemPrompt()));
        EXPECT_EQ(seen.header("Authorization").has_value(), c.key && c.key != "   ") << c.model;
    }
}

// Each odd event below sits between usable ones, so a reader that gave up on it, or lost its place
// in the text, would change the element list at the end.
TEST_F(LocalhostRunnerTest, ReadsEventsCutAnywhereAndSkipsWhatItCannotUse) {
    std::string reasoning = sseData(
        {{"choices", Json::array({{{"delta", {{"reasoning", "weigh"}, {"content", ""}}}}})}});
    // When both reasoning fields are present, reasoning is the one that counts, even though it is
    // empty here: "x" does not appear among the expected elements.
    std::string both = sseData(
        {{"choices", Json::array({{{"delta", {{"reasoning", ""}, {"reasoning_content", "x"}}}}})}});
    // A choice without a delta, carrying its text directly, is still read as content.
    std::string legacy = sseData({{"choices", Json::array({{{"text", "!"}}})}});
    std::string length =
        sseData({{"choices",
                  Json::array({{{"delta", {{"content", " end"}}}, {"finish_reason", "length"}}})}});
    // A null finish_reason after a real one must not wipe it out, so the stream still ends with
    // "F:length".
    std::string nullReason = sseData(
        {{"choices", Json::array({{{"delta", Json::object()}, {"finish_reason", nullptr}}})}});
    // The opening tag is split over two events: "Hi " can go out at once, but "<thi" has to be
    // held until "nk>" completes the tag, and "plan" then counts as thinking. The four data lines
    // after it are broken JSON, a bare array, an empty choices list and a choice that is not an
    // object; each is skipped without an error. The event after [DONE] must not be delivered.
    std::string body = ": keep-alive\n\n" + std::string("event: message\r\n") +
                       contentEvent("Hi <thi") + contentEvent("nk>plan") +
                       "data: {broken json\n\n" + "data: [1,2]\n\n" +
                       "data: {\"choices\": []}\n\n" + "data: {\"choices\": [1]}\n\n" + reasoning +
                       both + contentEvent("</think>Answer\xC3\xA9") + legacy + length +
                       nullReason + "data: [DONE]\n\n" + contentEvent("AFTER DONE");
    // Cut the body into pieces of 7 bytes: lines, events, a two-byte character and the tags all
    // fall across writes.
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < body.size(); at += 7) {
        pieces.push_back(body.substr(at, 7));
    }
    answer(FakeResponse::chunks(pieces, 1ms));
    auto result = chat(runner());
    ASSERT_FALSE(result.error) << result.engineError().description();
    // The finish reason came with " end" but is delivered last, as one closing element. The empty
    // content beside "weigh" yields no element of its own.
    EXPECT_EQ(describe(result.elements),
              (std::vector<std::string>{"C:Hi ", "T:plan", "T:weigh", "C:Answer\xC3\xA9", "C:!",
                                        "C: end", "F:length"}));
}

// When no finish reason was sent, the stream reports "stop", whether the body ends with the marker
// or simply ends.
TEST_F(LocalhostRunnerTest, ABodyWithoutDoneEndsLikeOneWithIt) {
    answer(FakeResponse::chunks({contentEvent("<think>still thinking")}));
    EXPECT_EQ(describe(chat(runner()).elements),
              (std::vector<std::string>{"T:still thinking", "F:stop"}));
    // The lone "<" could be the start of a tag, so it is held back. Once the stream ends normally
    // it can no longer become one and is released as content, which is why "a " and "<" arrive as
    // two elements.
    answer(
        FakeResponse::chunks({contentEvent("a <"), "data: [DONE]"})); // no line break after [DONE]
    EXPECT_EQ(describe(chat(runner()).elements),
              (std::vector<std::string>{"C:a ", "C:<", "F:stop"}));
}

TEST_F(LocalhostRunnerTest, AConnectionLostMidwayFailsAfterWhatArrived) {
    // Both events are whole, so "half " gets through, while "<thi" is still held as a possible tag
    // when the connection breaks.
    FakeResponse cut = FakeResponse::chunks({contentEvent("half "), contentEvent("<thi")});
    cut.dropConnection = true;
    answer(cut);
    auto result = chat(runner());
    // The held-back tag start is not released: the stream failed, it did not end.
    EXPECT_EQ(describe(result.elements), std::vector<std::string>{"C:half "});
    EXPECT_EQ(result.engineError().code(), HttpTransportError::networkConnectionLost);
}

// Text that arrived before the error event is kept, and the event after it is not delivered.
TEST_F(LocalhostRunnerTest, ErrorEventsEndTheStreamWithTheirCode) {
    struct Case {
        Json error;
        std::int64_t code;
        std::string description;
    };
    // The code may be a number or a string of digits, so "429" becomes 429; a word such as
    // "rate_limit", or no code, falls back to 500. A message that is missing or not a string is
    // replaced by a fixed text. The error may also be a plain string, which then serves as the
    // message.
    const std::vector<Case> cases = {
        {{{"message", "Rate limited"}, {"code", "429"}}, 429, "Streaming error: Rate limited"},
        {{{"message", "Bad"}, {"code", "rate_limit"}}, 500, "Streaming error: Bad"},
        {{{"message", "Gone"}, {"code", 404}}, 404, "Streaming error: Gone"},
        {{{"code", 503}}, 503, "Streaming error: Unknown error in streaming response"},
        {{{"message", 7}}, 500, "Streaming error: Unknown error in streaming response"},
        {"model crashed", 500, "Streaming error: model crashed"},
    };
    for (const auto& c : cases) {
        answer(FakeResponse::chunks(
            {contentEvent("partial"), sseData({{"error", c.error}}), contentEvent("never")}));
        auto result = chat(runner());
        EXPECT_EQ(describe(result.elements), std::vector<std::string>{"C:partial"})
            << c.error.dump();
        EngineError error = result.engineError();
        EXPECT_EQ(error.domain(), "LocalhostRunner");
        EXPECT_EQ(error.code(), c.code) << c.error.dump();
        EXPECT_EQ(error.description(), c.description);
    }
}

TEST_F(LocalhostRunnerTest, HttpFailuresQuoteAShortExcerptOfTheBody) {
    // Fifty lines of 150 characters are far more than an error quotes. The excerpt holds 400
    // characters, 150 + 150 + 100, with the line breaks removed before counting, and an ellipsis
    // marks the cut.
    std::string line(150, 'x');
    std::string longBody;
    for (int i = 0; i < 50; ++i) {
        longBody += line + "\n";
    }
    struct Case {
        FakeResponse response;
        std::string description;
    };
    // An empty body leaves the message without a trailing colon, and the redirect is reported by
    // its status like any other failure.
    const std::vector<Case> cases = {
        {FakeResponse::text(500, longBody),
         "Localhost server error: HTTP 500: " + line + line + line.substr(0, 100) + "\u2026"},
        {FakeResponse::text(404, ""), "Localhost server error: HTTP 404"},
        {FakeResponse::json(401, {{"error", "invalid key sk-secret"}}),
         "Localhost server error: HTTP 401: {\"error\":\"invalid key [redacted]\"}"},
        {FakeResponse::redirect(307, "http://example.com/v1/chat/completions"),
         "Localhost server error: HTTP 307"},
    };
    for (const auto& c : cases) {
        answer(c.response);
        auto result = chat(runner("qwen2.5:7b", "sk-secret"));
        EXPECT_TRUE(result.elements.empty());
        EngineError error = result.engineError();
        // Chat requests answered with an HTTP failure share code 3; the status itself appears in
        // the description only.
        EXPECT_EQ(error.code(), 3);
        EXPECT_EQ(error.description(), c.description);
    }
    EXPECT_EQ(server.requests().size(), cases.size()); // the redirect was not followed
}

// Error texts are shown and exported: a server that echoes the key, in any of the forms it may
// write it, never gets it into one, and a huge message is quoted as a short excerpt.
TEST_F(LocalhostRunnerTest, ErrorTextsMaskAnEchoedKeyAndQuoteOnlyAnExcerpt) {
    // The runner is given this plain form, while the cases below echo the key in several
    // encodings. Each of them must come out as "[redacted]".
    const std::string key = test::EchoedKey::plain;
    // The body as a server writes it whose JSON encoder escapes the key's characters.
    auto escapedBody = [](const std::string& escapedKey) {
        // The body is put together as raw text because a JSON library would escape the backslashes
        // of the escaped key a second time.
        return FakeResponse::text(401, R"({"error":"invalid key )" + escapedKey + "\"}",
                                  "application/json");
    };
    // One mebibyte without a line break. The limit of 400 characters holds for messages from error
    // events as well as for HTTP bodies.
    const std::string huge(1024 * 1024, 'y');
    const std::string cut = std::string(400, 'y') + "\u2026";
    struct Case {
        FakeResponse response;
        std::int64_t code;
        std::string description;
    };
    // In the event cases the escaped key is part of the message string, so it is still escaped
    // after the event itself has been parsed, and masking has to recognise that form. In the last
    // case 395 characters leave five of the 400 free, which hold "[reda" from the replacement
    // text.
    const std::vector<Case> cases = {
        {FakeResponse::chunks({sseData({{"error", {{"message", "Invalid key " + key}}}})}), 500,
         "Streaming error: Invalid key [redacted]"},
        {FakeResponse::chunks({sseData({{"error",
                                         {{"message", std::string("upstream said {\"key\":\"") +
                                                          test::EchoedKey::jsonEscaped + "\"}"},
                                          {"code", 401}}}})}),
         401, "Streaming error: upstream said {\"key\":\"[redacted]\"}"},
        {FakeResponse::chunks({sseData({{"error", std::string("see https://x.test/?key=") +
                                                      test::EchoedKey::percentEncoded}})}),
         500, "Streaming error: see https://x.test/?key=[redacted]"},
        {FakeResponse::json(401, {{"error", "invalid key " + key}}), 3,
         "Localhost server error: HTTP 401: {\"error\":\"invalid key [redacted]\"}"},
        {FakeResponse::chunks(
             {sseData({{"error",
                        {{"message", std::string("upstream said {\"key\":\"") +
                                         test::EchoedKey::plusAsUnicodeEscape + "\"}"}}}})}),
         500, "Streaming error: upstream said {\"key\":\"[redacted]\"}"},
        {escapedBody(test::EchoedKey::plusAsUnicodeEscape), 3,
         "Localhost server error: HTTP 401: {\"error\":\"invalid key [redacted]\"}"},
        {escapedBody(test::EchoedKey::everyCharacterEscaped()), 3,
         "Localhost server error: HTTP 401: {\"error\":\"invalid key [redacted]\"}"},
        {FakeResponse::chunks({sseData({{"error", {{"message", huge}}}})}), 500,
         "Streaming error: " + cut},
        {FakeResponse::text(500, huge), 3, "Localhost server error: HTTP 500: " + cut},
        // Masked before it is cut: not even the start of a key at the cut is quoted.
        {FakeResponse::text(500, std::string(395, 'y') + key + huge), 3,
         "Localhost server error: HTTP 500: " + std::string(395, 'y') + "[reda\u2026"},
    };
    for (const auto& c : cases) {
        answer(c.response);
        EngineError error = chat(runner("qwen2.5:7b", key)).engineError();
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.description(), c.description);
    }
}

TEST_F(LocalhostRunnerTest, BlockedOrUnreachableEndpointsFailBeforeAnyElement) {
    // An address on the local network is refused with the runner's own code 2, unlike a failed
    // connection, which keeps the transport's code.
    auto blocked = LocalhostRunner::create("http://192.168.1.5:11434/v1", true, "m", "e",
                                           std::nullopt, nullptr);
    auto result = collect(blocked->streamChatWithThinking(kQuestion, {}, parameters()));
    EXPECT_TRUE(result.elements.empty());
    EXPECT_EQ(result.engineError().code(), 2);

    // Nothing listens on this port, so the address is accepted and the connection attempt is what
    // fails.
    auto down = LocalhostRunner::create(
        "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/v1", true, "m", "e",
        std::nullopt, nullptr);
    result = collect(down->streamChatWithThinking(kQuestion, {}, parameters()));
    EXPECT_TRUE(result.elements.empty());
    EXPECT_EQ(result.engineError().code(), HttpTransportError::cannotConnectToHost);
    // These two calls return plain values and have no stream to carry an error, so the transport
    // error is thrown to the caller.
    EXPECT_THROW(down->fetchAvailableModels(), HttpTransportError);
    EXPECT_THROW(down->generateEmbedding("x"), HttpTransportError);
}

TEST_F(LocalhostRunnerTest, DroppingAStreamClosesTheConnectionAtOnce) {
    FakeResponse slow = FakeResponse::chunks({contentEvent("first")});
    // Lines that start with a colon are comments in an event stream. They produce no elements, so
    // the response goes on without giving the reader anything new, and a disconnect has to come
    // from the client.
    slow.trickle = ": still here\n\n";
    answer(slow);
    {
        // The inner block ends the stream's life after one element, without cancel() and without
        // reading to the end. Destroying the stream must be enough to close the connection.
        auto stream = runner()->streamChatWithThinking(kQuestion, {}, parameters());
        EXPECT_EQ(describe({*stream.next()}), std::vector<std::string>{"C:first"});
    }
    EXPECT_TRUE(server.waitForDisconnects(1, 5s));

    // The second stream stays in scope, so here the disconnect can be put down to cancel().
    // Reading one element first makes sure the connection is up before it is cancelled.
    auto stream = runner()->streamChatWithThinking(kQuestion, {}, parameters());
    EXPECT_TRUE(stream.next());
    stream.cancel();
    // A cancelled stream throws on the next read, so a caller cannot mistake it for one that ended
    // normally. The disconnect count runs on from the first stream, hence 2.
    EXPECT_THROW(stream.next(), CancellationError);
    EXPECT_TRUE(server.waitForDisconnects(2, 5s));
}

TEST_F(LocalhostRunnerTest, AStreamKeepsItsRunnerAlive) {
    answer(FakeResponse::chunks({contentEvent("one"), contentEvent(" two"), "data: [DONE]\n\n"},
                                30ms));
    auto r = runner();
    std::weak_ptr<LocalhostRunner> weak = r;
    auto stream = r->streamChatWithThinking(kQuestion, {}, parameters());
    // Drops the test's own reference. From here on the stream is what keeps the runner alive, and
    // it must still deliver its remaining elements.
    r.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(describe(collect(std::move(stream)).elements),
              (std::vector<std::string>{"C:one", "C: two", "F:stop"}));
    // The last reference may be let go slightly after the stream has been read, so the test polls
    // for up to about one second, 100 waits of 10 ms, before it decides.
    for (int i = 0; i < 100 && !weak.expired(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(weak.expired());
}

// The plain text stream withholds reasoning until it is known whether content follows. Without
// content, the reasoning from the field and from the tags is joined into a single element.
TEST_F(LocalhostRunnerTest, TextStreamFallsBackToReasoningOnlyWithoutContent) {
    std::string think =
        sseData({{"choices", Json::array({{{"delta", {{"reasoning_content", "only "}}}}})}});
    answer(
        FakeResponse::chunks({think, contentEvent("<think>thoughts</think>"), "data: [DONE]\n"}));
    EXPECT_EQ(collect(runner()->streamChat(kQuestion, {}, parameters())).elements,
              std::vector<std::string>{"only thoughts"});
    // Once there is content, the reasoning "only " is dropped and the content keeps its separate
    // pieces.
    answer(FakeResponse::chunks(
        {think, contentEvent("Yes."), contentEvent(" Sure."), "data: [DONE]\n"}));
    EXPECT_EQ(collect(runner()->streamChat(kQuestion, {}, parameters())).elements,
              (std::vector<std::string>{"Yes.", " Sure."}));
    answer(FakeResponse::text(500, "down"));
    EXPECT_EQ(collect(runner()->streamChat(kQuestion, {}, parameters())).engineError().code(), 3);
}

TEST_F(LocalhostRunnerTest, EmbeddingsGoToTheVersionedEndpoint) {
    struct Case {
        std::string base, path;
    };
    // A base of "/" gets the version segment added, while a base that already has one, such as
    // "/api/v1" or "/v1beta/openai", is extended as it stands.
    for (const auto& c : std::vector<Case>{{"/v1", "/v1/embeddings"},
                                           {"", "/v1/embeddings"},
                                           {"/", "/v1/embeddings"},
                                           {"/api/v1", "/api/v1/embeddings"},
                                           {"/v1beta/openai", "/v1beta/openai/embeddings"}}) {
        server.on(
            "POST", c.path,
            FakeResponse::json(200, {{"data", Json::array({{{"embedding", {0.5, -1, 2}}}})}}));
        // The chat model "m" must not turn up in the request below, which names the embedding
        // model. The numbers mix integers and a fraction, and each is exact as a float, so
        // comparing with equality works.
        EXPECT_EQ(runner("m", "sk-e", c.base)->generateEmbedding("hello"),
                  (std::vector<float>{0.5f, -1.0f, 2.0f}));
        auto seen = server.requests().back();
        EXPECT_EQ(seen.path, c.path) << c.base;
        EXPECT_EQ(seen.json(), (Json{{"model", "nomic-embed-text"}, {"input", "hello"}}));
        EXPECT_EQ(seen.header("Authorization"), "Bearer sk-e");
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
    }
}

TEST_F(LocalhostRunnerTest, EmbeddingResponsesOfEveryShape) {
    struct Case {
        FakeResponse response;
        // No vector means that the case expects an EngineError with the code and description that
        // follow.
        std::optional<std::vector<float>> vector;
        std::int64_t code = 0;
        std::string description;
    };
    // An empty data or embeddings list falls through to the top-level embedding. An embeddings
    // list holding an empty vector counts as an answer, and of several vectors the first is
    // returned. The last case carries a usable vector under status 404, which shows that the
    // status is checked before the body.
    const std::vector<Case> cases = {
        {FakeResponse::json(200, {{"data", Json::array()}, {"embedding", {1, 2}}}),
         std::vector<float>{1, 2}, 0, ""},
        {FakeResponse::json(200, {{"embeddings", Json::array()}, {"embedding", {3}}}),
         std::vector<float>{3}, 0, ""},
        {FakeResponse::json(200, {{"embeddings", Json::array({Json::array()})}}),
         std::vector<float>{}, 0, ""},
        {FakeResponse::json(200, {{"embeddings", {{4, 5}, {6}}}}), std::vector<float>{4, 5}, 0, ""},
        {FakeResponse::json(200, {{"data", Json::array({{{"embedding", {"x"}}}})}}), std::nullopt,
         5, "Malformed embedding response: embedding not found"},
        {FakeResponse::json(200, Json::array({1, 2})), std::nullopt, 5,
         "Malformed embedding response: not JSON object"},
        {FakeResponse::json(404, {{"data", Json::array({{{"embedding", {1}}}})}}), std::nullopt, 4,
         "Embedding request failed: HTTP 404"},
    };
    for (const auto& c : cases) {
        server.on("POST", "/v1/embeddings", c.response);
        try {
            auto vector = runner()->generateEmbedding("text");
            // Getting here in a case that expects an error is a failure, and the catch block makes
            // the opposite check.
            ASSERT_TRUE(c.vector) << c.description;
            EXPECT_EQ(vector, *c.vector);
        } catch (const EngineError& error) {
            EXPECT_FALSE(c.vector) << error.description();
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.description(), c.description);
        }
    }
    // Text that is not JSON raises the parser's own error, whereas valid JSON of the wrong shape
    // gives code 5 above. That is why this case stands outside the table.
    server.on("POST", "/v1/embeddings", FakeResponse::text(200, "<html>"));
    EXPECT_THROW(runner()->generateEmbedding("text"), json::JsonError);
}

TEST_F(LocalhostRunnerTest, ModelListIsSortedAndLenient) {
    // Entries without a string id are skipped, and the repeated "b" is kept, so four of the six
    // entries remain.
    server.on("GET", "/v1/models",
              FakeResponse::json(200, {{"data", Json::array({{{"id", "b"}},
                                                             {{"id", "A"}},
                                                             {{"name", "no id"}},
                                                             {{"id", 3}},
                                                             {{"id", "a"}},
                                                             {{"id", "b"}}})}}));
    EXPECT_EQ(runner("m", "sk-m")->fetchAvailableModels(),
              (std::vector<std::string>{"A", "a", "b", "b"}));
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.header("Authorization"), "Bearer sk-m");
    EXPECT_FALSE(seen.header("Content-Type"));

    // A successful status with an unusable body means an empty list, even for HTML. This is more
    // lenient than the embedding call, which throws on such a body.
    for (const auto& body :
         {FakeResponse::text(200, "<html><body>LM Studio</body></html>", "text/html"),
          FakeResponse::json(200, {{"data", Json::array({1, 2})}}), FakeResponse::json(200, {1})}) {
        server.on("GET", "/v1/models", body);
        EXPECT_TRUE(runner()->fetchAvailableModels().empty());
    }
    server.on("GET", "/v1/models", FakeResponse::text(404, "no"));
    try {
        runner()->fetchAvailableModels();
        // Reached when nothing was thrown; without it the test would pass on a silent return.
        FAIL();
    } catch (const EngineError& error) {
        // Here the error code is the HTTP status itself, not a fixed number as for chat (3) and
        // embeddings (4).
        EXPECT_EQ(error.code(), 404);
        EXPECT_EQ(error.description(), "Failed to fetch models: HTTP 404");
    }
}

// A new runner reports itself ready with its base URL without having contacted the server.
TEST_F(LocalhostRunnerTest, StateAndSettings) {
    auto r = runner();
    EXPECT_EQ(r->currentModelState(), ModelState::ready(server.url("/v1")));
    EXPECT_EQ(r->embeddingModelIdentifier(), "nomic-embed-text");
    r->unloadModel();
    EXPECT_EQ(r->currentModelState(), ModelState::uninitialized());
    r->setModelState(ModelState::error("x"));
    EXPECT_EQ(r->currentModelState(), ModelState::error("x"));
    r->setChatModel("qwen3:8b");
    r->setApiKey("k");
    // A blank name counts as no embedding model, so the identifier read back below is absent.
    r->setEmbeddingModel("  ");
    EXPECT_EQ(r->chatModel(), "qwen3:8b");
    EXPECT_EQ(r->apiKey(), "k");
    EXPECT_FALSE(r->embeddingModelIdentifier());
}

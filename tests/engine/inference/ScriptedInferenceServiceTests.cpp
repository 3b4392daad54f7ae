/*
 * Checks a fake inference service that plays scripts instead of running a model. A test queues
 * scripts, opens a stream and reads its chunks, either one by one through next() or together
 * through collect. A stream takes the next script from the queue, or the default once the queue is
 * empty. The producer runs apart from the reader, so the hold test waits for it to reach its hold
 * before it checks the count. Embeddings, the request log and the model state live in the same
 * service object.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/inference/LocalInferenceError.h"
#include "tests/support/InferenceFixtures.h"
#include "tests/support/ScriptedInferenceService.h"
#include "tests/support/StreamCollector.h"

using namespace kestrova;
using namespace std::chrono_literals;
using kestrova::test::collect;
using kestrova::test::describe;
using kestrova::test::InferenceScript;
using kestrova::test::ScriptedInferenceService;

namespace {

// Only the system prompt varies between requests. An absent prompt and an empty one are different
// values, and the recording test relies on both coming back unchanged.
InferenceParameters parameters(std::optional<std::string> systemPrompt) {
    return InferenceParameters(0.2f, 512, 0.9f, {}, std::move(systemPrompt), true);
}

} // namespace

TEST(ScriptedInferenceService, PlaysQueuedScriptsInOrderThenTheDefaultAndRecordsEachRequest) {
    ScriptedInferenceService service;
    // finish ends the script: the last content is queued behind it and must not arrive. The pause
    // yields no chunk of its own, so four elements come out.
    service.enqueue(InferenceScript()
                        .thinking("plan")
                        .pause(1ms)
                        .content("An")
                        .content("swer")
                        .finish(StreamFinishReason::length)
                        .content("never sent"));
    service.enqueue(InferenceScript().thinking("hidden").content("text only"));
    service.setDefaultScript(InferenceScript().content("default"));

    auto messages = std::vector{test::chatMessage(ChatMessage::Role::user, "Question?")};
    auto chunks = std::vector{test::passage("Clause 4.", SemanticAnchor::page(3))};
    EXPECT_EQ(
        describe(collect(service.streamChatWithThinking(messages, chunks, parameters("Be brief.")))
                     .elements),
        (std::vector<std::string>{"T:plan", "C:An", "C:swer", "F:length"}));
    // The text stream carries the answer alone.
    EXPECT_EQ(collect(service.streamChat({}, {}, parameters(std::nullopt))).elements,
              std::vector<std::string>{"text only"});
    // The queue is empty by now, so the default plays. It has no finish of its own, and the stream
    // adds the stop reason itself.
    EXPECT_EQ(describe(collect(service.streamChatWithThinking({}, {}, parameters(""))).elements),
              (std::vector<std::string>{"C:default", "F:stop"}));

    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].messages, messages);
    EXPECT_EQ(requests[0].contextChunks, chunks);
    EXPECT_EQ(requests[0].parameters, parameters("Be brief."));
    EXPECT_TRUE(requests[0].withThinking);
    EXPECT_FALSE(requests[1].withThinking);
    EXPECT_EQ(requests[1].parameters.systemPrompt, std::nullopt);
    EXPECT_EQ(requests[2].parameters.systemPrompt, "");
}

TEST(ScriptedInferenceService, FailsAtTheScriptedPointWithTheGivenError) {
    ScriptedInferenceService service;
    service.enqueue(InferenceScript().content("partial").fail("LocalhostRunner", 502, "HTTP 502"));
    service.enqueue(InferenceScript().fail(std::make_exception_ptr(
        LocalInferenceError::modelNotFound("qwen3:8b", "model not installed"))));

    // What was sent before the failure still arrives, and no finish chunk follows it. The error is
    // kept beside the elements rather than thrown out of collect.
    auto failed = collect(service.streamChatWithThinking({}, {}, parameters(std::nullopt)));
    EXPECT_EQ(describe(failed.elements), std::vector<std::string>{"C:partial"});
    EXPECT_EQ(failed.engineError().domain(), "LocalhostRunner");
    EXPECT_EQ(failed.engineError().code(), 502);
    EXPECT_EQ(failed.engineError().description(), "HTTP 502");

    auto missing = collect(service.streamChat({}, {}, parameters(std::nullopt)));
    EXPECT_TRUE(missing.elements.empty());
    ASSERT_TRUE(missing.error);
    // The stored exception is thrown again to learn its type. Another type would escape the catch
    // and fail the test.
    try {
        std::rethrow_exception(missing.error);
    } catch (const LocalInferenceError& e) {
        EXPECT_EQ(e.kind(), LocalInferenceError::Kind::modelNotFound);
    }
}

TEST(ScriptedInferenceService, AHoldKeepsTheStreamUntilReleased) {
    ScriptedInferenceService service;
    service.enqueue(InferenceScript().content("before").hold().content("after"));
    auto stream = service.streamChatWithThinking({}, {}, parameters(std::nullopt));

    EXPECT_EQ(stream.next(), InferenceStreamChunk::content("before"));
    // The producer reaches its hold in its own time, after the first chunk is already readable.
    // Without this wait the next line could still see a count of 0.
    ASSERT_TRUE(service.waitUntilHeld(1, 10s));
    EXPECT_EQ(service.heldCount(), 1);
    service.release();
    EXPECT_EQ(stream.next(), InferenceStreamChunk::content("after"));
    EXPECT_EQ(stream.next(), InferenceStreamChunk::finished(StreamFinishReason::stop));
    EXPECT_EQ(stream.next(), std::nullopt);
    EXPECT_EQ(service.heldCount(), 0);

    // A release given before the stream reaches its hold is kept for it.
    service.release();
    service.enqueue(InferenceScript().hold().content("went on"));
    EXPECT_EQ(collect(service.streamChat({}, {}, parameters(std::nullopt))).elements,
              std::vector<std::string>{"went on"});
}

TEST(ScriptedInferenceService, CancellingAHeldOrPausedStreamEndsItAtOnce) {
    ScriptedInferenceService service;
    // The loop variable is a copy, because elements of an initializer list are const and content
    // adds to the script. An hour's pause far outlasts a test run, so only a cancelled wait can
    // end it in time.
    for (auto script : {InferenceScript().hold(), InferenceScript().pause(1h)}) {
        service.enqueue(script.content("never"));
        auto stream = service.streamChatWithThinking({}, {}, parameters(std::nullopt));
        stream.cancel(); // joins the producer: a wait that ignored the stop would hang here
        EXPECT_THROW(stream.next(), CancellationError);
    }
    // A cancelled hold gives its place back, so no stream counts as held.
    EXPECT_EQ(service.heldCount(), 0);
}

TEST(ScriptedInferenceService, EmbeddingsAreFixedVectorsWithAFailureOnTheScriptedCall) {
    ScriptedInferenceService service(" apple-nlembedding\n");
    EXPECT_EQ(service.embeddingModelIdentifier(), "apple-nlembedding");
    EXPECT_EQ(ScriptedInferenceService().embeddingModelIdentifier(), std::nullopt);

    std::vector<float> unit = service.generateEmbedding("anything");
    ASSERT_EQ(unit.size(), 384u);
    EXPECT_EQ(unit[0], 1.0f);

    service.setEmbedding({0.5f, 0.5f});
    service.setEmbedding("indemnity", {1.0f, 0.0f});
    // The number counts calls since the service was created, including the one made before this
    // line: "anything", "other" and "indemnity" are 1 to 3, so "fourth" is the one that fails and
    // "fifth" works again.
    service.failEmbedding(4, "LlamaMetalEngine", 7, "embedding failed");
    EXPECT_EQ(service.generateEmbedding("other"), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(service.generateEmbedding("indemnity"), (std::vector<float>{1.0f, 0.0f}));
    try {
        service.generateEmbedding("fourth");
        ADD_FAILURE() << "the fourth call should fail";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "LlamaMetalEngine");
        EXPECT_EQ(e.code(), 7);
    }
    EXPECT_EQ(service.generateEmbedding("fifth"), (std::vector<float>{0.5f, 0.5f}));

    // The stop is requested before the call, which therefore throws, yet its text is still logged
    // as the last request.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(service.generateEmbedding("late", stopped.get_token()), CancellationError);
    EXPECT_EQ(
        service.embeddingRequests(),
        (std::vector<std::string>{"anything", "other", "indemnity", "fourth", "fifth", "late"}));
}

TEST(ScriptedInferenceService, UnloadingCountsAndMovesTheStateToUninitialized) {
    ScriptedInferenceService service;
    EXPECT_TRUE(service.currentModelState().isReady());
    service.unloadModel();
    EXPECT_EQ(service.currentModelState(), ModelState::uninitialized());
    EXPECT_EQ(service.unloadCount(), 1);
    service.setModelState(ModelState::error("offline"));
    EXPECT_EQ(service.currentModelState(), ModelState::error("offline"));
}

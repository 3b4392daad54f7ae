/*
 * Runs the engine against a fake server on the loopback interface, or against a port where nothing
 * answers, and checks chat streams, embeddings, model lists and the loaded state. Chat requests go
 * through the engine to the server, and the extractive answer takes over only if it is enabled and
 * nothing has been sent yet. The loaded state is shared by all of these: activity sets it to
 * ready, while the idle timer and memory pressure clear it. Idle times are driven by a manual
 * clock, and work that finishes on other threads is awaited by polling with a limit.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/inference/LlamaMetalEngine.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "tests/support/FakeOllamaServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrain.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;

// The parse result is dereferenced directly, so the text must be a valid address.
WebAddress address(const std::string& text) {
    return *WebAddress::parse(text);
}

// Each call asks for a port again. A test that compares the address with an error message must
// therefore keep the returned string.
std::string downURL() {
    return "http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort());
}

// The defaults switch off the idle timer, the guardrail and the extractive fallback, so a test
// turns on just what it is about.
struct EngineOptions {
    std::string chatModel = "qwen3:8b-q4_K_M";
    std::string embeddingModel = "apple-nlembedding";
    std::int64_t dimension = 384;
    double idleTimeout = 0;
    std::shared_ptr<MemoryGuardrail> guardrail;
    bool autoStartGuardrail = false;
    bool fallback = false;
    std::shared_ptr<TimerClock> clock; // none: the steady clock
};

// Each engine gets its own HTTP session, so engines made in the same test share no session.
std::shared_ptr<LlamaMetalEngine> engineAt(const std::string& base, EngineOptions o = {}) {
    return LlamaMetalEngine::create({.baseURL = address(base),
                                     .chatModel = o.chatModel,
                                     .embeddingModel = o.embeddingModel,
                                     .embeddingDimension = o.dimension,
                                     .session = std::make_shared<HttpSession>(),
                                     .idleTimeout = o.idleTimeout,
                                     .guardrail = o.guardrail,
                                     .autoStartGuardrail = o.autoStartGuardrail,
                                     .fallbackToExtractive = o.fallback,
                                     .clock = o.clock});
}

// Holds a fake peer's answer until the test opens it; open at the latest when it goes, so a
// failed test never leaves the server waiting.
class Gate {
public:
    ~Gate() { open(); }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_mutex);
        // The condition is checked before sleeping, so a gate opened earlier lets the caller
        // through at once, and a spurious wake-up does not.
        m_changed.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::vector<ChatMessage> question(const std::string& text) {
    ChatMessage m;
    m.role = ChatMessage::Role::user;
    m.content = text;
    return {m};
}

// One passage of one sentence, which shares the word "lease" with the questions that expect it to
// be quoted as [1].
std::vector<DocumentChunk> passages() {
    DocumentChunk c;
    c.textContent = "The lease term ends on December 31, 2026 unless renewed in writing.";
    return {c};
}

// The error is null when the stream ended normally. Chunks received before a failure are kept
// beside it.
struct Collected {
    std::vector<InferenceStreamChunk> chunks;
    std::exception_ptr error;
    // Joins the content chunks alone; thinking and finished chunks add nothing.
    std::string content() const {
        std::string s;
        for (const auto& c : chunks)
            if (const auto* t = c.asContent())
                s += t->text;
        return s;
    }
};

// Takes the stream by value, so a call can pass in a stream straight from an engine that nothing
// else owns.
Collected collect(AsyncStream<InferenceStreamChunk> stream) {
    Collected out;
    try {
        while (auto chunk = stream.next())
            out.chunks.push_back(*chunk);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

// Polls every 5 ms until the limit, then tries once more, so a thread that slept past the limit
// still gets a last look. The predicate may run many times, so any side effect in it must bear
// repeating.
template <typename Predicate> bool eventually(Predicate p, std::chrono::milliseconds limit = 5s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (p())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return p();
}

// One server-sent event: the empty line made by the two line breaks is what ends it, so several
// results can be joined into one stream.
std::string sse(const nlohmann::json& event) {
    return "data: " + event.dump() + "\n\n";
}

TEST(LlamaMetalEngine, RootsDimensionsAndTheRunnersEmbeddingModel) {
    struct Case {
        std::string base;
        std::string native;
        std::string compatible;
    };
    // The base may come with or without "/v1". The native root loses it and the compatible root
    // has it exactly once; a trailing slash survives only in the compatible root.
    for (const Case& c : std::vector<Case>{
             {"http://127.0.0.1:11434", "http://127.0.0.1:11434", "http://127.0.0.1:11434/v1"},
             {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434", "http://127.0.0.1:11434/v1"},
             {"http://127.0.0.1:11434/v1/", "http://127.0.0.1:11434",
              "http://127.0.0.1:11434/v1/"}}) {
        auto engine = engineAt(c.base);
        EXPECT_EQ(engine->ollamaManager().baseURL().absoluteString(), c.native) << c.base;
        EXPECT_EQ(engine->localhostRunner()->baseURL().absoluteString(), c.compatible) << c.base;
        EXPECT_TRUE(engine->localhostRunner()->isStrictLocalMode());
    }
    struct Dim {
        std::string model;
        std::int64_t requested;
        std::int64_t effective;
    };
    // The name can raise the requested size: nomic-embed-text turns 384 into 768 but leaves 1024
    // alone, and a name containing 512 turns 384 into 512. A size of 0 is accepted when the name
    // implies nothing.
    for (const Dim& d : std::vector<Dim>{{"nomic-embed-text", 384, 768},
                                         {"Nomic-Embed-512", 384, 512},
                                         {"my-512-model", 384, 512},
                                         {"nomic-embed-text", 1024, 1024},
                                         {"apple-nlembedding", 384, 384},
                                         {"x", 0, 0}}) {
        EngineOptions o;
        o.embeddingModel = d.model;
        o.dimension = d.requested;
        EXPECT_EQ(engineAt("http://127.0.0.1:11434", o)->embeddingDimension(), d.effective)
            << d.model;
    }
    // A negative size is refused when the engine is created, not at the first embedding.
    EngineOptions negative;
    negative.dimension = -1;
    EXPECT_THROW(engineAt("http://127.0.0.1:11434", negative), std::invalid_argument);

    // The platform's embedding name means nothing to the server, so the runner gets
    // nomic-embed-text instead, while the engine goes on reporting the configured name.
    auto apple = engineAt("http://127.0.0.1:11434");
    EXPECT_EQ(apple->localhostRunner()->embeddingModel(), "nomic-embed-text");
    EXPECT_EQ(apple->embeddingModelIdentifier(), "apple-nlembedding");
    // The replacement depends on the exact spelling: with capitals the name goes to the runner as
    // it is.
    EngineOptions capital;
    capital.embeddingModel = "Apple-NLEmbedding";
    EXPECT_EQ(engineAt("http://127.0.0.1:11434", capital)->localhostRunner()->embeddingModel(),
              "Apple-NLEmbedding");
    // The state and the model info describe the engine's own default entry, not the chatModel
    // string from the options.
    EXPECT_EQ(apple->currentModelState(), ModelState::ready("Qwen 2.5 7B Instruct"));
    EXPECT_EQ(apple->modelInfo().id, "qwen2.5-7b-instruct");
}

TEST(LlamaMetalEngine, UnreachableServerWithoutFallbackFailsAndStaysReady) {
    std::string base = downURL();
    auto engine = engineAt(base);
    // Unloading first makes the last check meaningful: the ready state at the end must come from
    // the call, although the call failed.
    engine->unloadModel();
    auto result = collect(
        engine->streamChatWithThinking(question("When does the lease end?"), passages(), {}));
    // Must be a fatal check, because rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(result.error);
    try {
        std::rethrow_exception(result.error);
    } catch (const LocalInferenceError& e) {
        EXPECT_EQ(e, LocalInferenceError::serviceUnreachable(
                         base, "Ollama is not running at " + base +
                                   ". Please start Ollama or install a model."));
    }
    // The failure comes before any chunk, so a caller has no partial answer to take back.
    EXPECT_TRUE(result.chunks.empty());
    EXPECT_EQ(engine->currentModelState(), ModelState::ready("Qwen 2.5 7B Instruct"));
}

TEST(LlamaMetalEngine, ExtractiveAnswerWhenTheServerCannotAnswer) {
    EngineOptions fallback;
    fallback.fallback = true;
    // The engine is a temporary here, and the stream itself keeps it alive until the answer is
    // complete.
    auto down =
        collect(engineAt(downURL(), fallback)
                    ->streamChatWithThinking(question("When does the lease end?"), passages(), {}));
    EXPECT_FALSE(down.error);
    EXPECT_EQ(down.content(),
              "The lease term ends on December 31, 2026 unless renewed in writing [1].");
    EXPECT_EQ(down.chunks.back(), InferenceStreamChunk::finished(StreamFinishReason::stop));

    // Up, but failing before its first element.
    test::FakeOllamaServer server;
    // The server can be reached this time, but the chat request fails with status 500. Nothing has
    // been sent to the reader yet, so the extractive answer can still replace it.
    server.http().on("POST", "/v1/chat/completions",
                     FakeResponse::text(500, "{\"error\":\"boom\"}"));
    auto failing =
        collect(engineAt(server.baseURL(), fallback)
                    ->streamChatWithThinking(question("When does the lease end?"), passages(), {}));
    EXPECT_FALSE(failing.error);
    EXPECT_EQ(failing.content(), down.content());
}

TEST(LlamaMetalEngine, PassesTheRunnersAnswerThroughAndTranslatesAMissingModel) {
    test::FakeOllamaServer server;
    server.setChatAnswer({"The lease ", "ends in 2026 [1]."});
    auto engine = engineAt(server.baseURL());
    auto answer = collect(engine->streamChatWithThinking(question("When?"), passages(), {}));
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.content(), "The lease ends in 2026 [1].");
    EXPECT_EQ(answer.chunks.back(), InferenceStreamChunk::finished(StreamFinishReason::stop));
    // The version request must be the first one, since it decides whether the server counts as
    // reachable before any chat is tried.
    EXPECT_EQ(server.http().requests().front().path, "/api/version") << "probed first";
    EXPECT_EQ(server.http().requests().back().json()["model"], "qwen3:8b-q4_K_M");

    // The full text is compared because it names the model twice, once as missing and once in the
    // command that fetches it.
    std::string missing = "Model 'qwen3:8b-q4_K_M' was not found in Ollama. Please run 'ollama "
                          "pull qwen3:8b-q4_K_M'.";
    // A 404 before anything, and (even with the extractive fallback) an error event after a
    // thinking chunk.
    server.http().on("POST", "/v1/chat/completions",
                     FakeResponse::text(404, "{\"error\":\"model not found\"}"));
    auto notFound = collect(engine->streamChatWithThinking(question("When?"), passages(), {}));
    ASSERT_TRUE(notFound.error);
    EXPECT_THROW(std::rethrow_exception(notFound.error), LocalInferenceError);

    // The error arrives inside a stream that has already begun, so there is no failing status to
    // go by: the code 404 in the event has to be recognised.
    server.http().on(
        "POST", "/v1/chat/completions",
        FakeResponse::chunks(
            {sse({{"choices", {{{"index", 0}, {"delta", {{"reasoning", "Let me see"}}}}}}}),
             sse({{"error",
                   {{"message", "model \"qwen3:8b-q4_K_M\" not found"}, {"code", 404}}}})}));
    // The fallback is on, but a chunk has already reached the reader. An extractive answer now
    // would be mixed with the model's own output, so the error is passed on.
    EngineOptions fallback;
    fallback.fallback = true;
    auto afterThinking = collect(engineAt(server.baseURL(), fallback)
                                     ->streamChatWithThinking(question("When?"), passages(), {}));
    // One chunk exactly: the thinking text, with no extractive content and no finished chunk after
    // it.
    ASSERT_EQ(afterThinking.chunks.size(), 1u);
    EXPECT_EQ(afterThinking.chunks[0], InferenceStreamChunk::thinking("Let me see"));
    try {
        std::rethrow_exception(afterThinking.error);
    } catch (const LocalInferenceError& e) {
        EXPECT_EQ(e, LocalInferenceError::modelNotFound("qwen3:8b-q4_K_M", missing));
        EXPECT_EQ(e.errorDescription(), missing);
    }

    // Other failures pass through unchanged.
    server.http().on("POST", "/v1/chat/completions", FakeResponse::text(500, "overloaded"));
    // This engine was made without the fallback; with it, a status of 500 before the first chunk
    // would give an extractive answer instead of this error.
    auto other = collect(engine->streamChatWithThinking(question("When?"), passages(), {}));
    try {
        std::rethrow_exception(other.error);
    } catch (const EngineError& e) {
        EXPECT_EQ(e.domain(), "LocalhostRunner");
        EXPECT_EQ(e.code(), 3);
    }
}

TEST(LlamaMetalEngine, TextStreamYieldsThinkingOnceWhenThereIsNoAnswer) {
    test::FakeOllamaServer server;
    server.http().on(
        "POST", "/v1/chat/completions",
        FakeResponse::chunks(
            {sse({{"choices", {{{"index", 0}, {"delta", {{"reasoning", "first, "}}}}}}}),
             sse({{"choices", {{{"index", 0}, {"delta", {{"reasoning", "then"}}}}}}}),
             "data: [DONE]\n\n"}));
    auto engine = engineAt(server.baseURL());
    // The plain text stream has no separate kind for thinking. When no content comes at all, the
    // two reasoning parts are joined and given as a single piece, so the reader does not end up
    // with nothing.
    auto stream = engine->streamChat(question("Think"), {}, {});
    std::vector<std::string> pieces;
    while (auto p = stream.next())
        pieces.push_back(*p);
    EXPECT_EQ(pieces, std::vector<std::string>{"first, then"});

    // Content pieces come through one by one as the server sent them, without being joined.
    server.setChatAnswer({"Only ", "the answer"});
    auto answer = engine->streamChat(question("Answer"), {}, {});
    pieces.clear();
    while (auto p = answer.next())
        pieces.push_back(*p);
    EXPECT_EQ(pieces, (std::vector<std::string>{"Only ", "the answer"}));
}

TEST(LlamaMetalEngine, IdleTimerUnloadsAfterTheLastActivity) {
    test::FakeOllamaServer server;
    // Time moves only when the test advances this clock, so 399 ms and then 1 ms meet the 0.4
    // second timeout exactly, with no real waiting.
    auto clock = test::ManualClock::create();
    EngineOptions quick;
    quick.idleTimeout = 0.4;
    quick.clock = clock;
    auto engine = engineAt(server.baseURL(), quick);
    EXPECT_TRUE(engine->isLoaded());
    clock->advance(399ms);
    EXPECT_TRUE(engine->isLoaded()) << "not before the timeout";
    clock->advance(1ms);
    EXPECT_FALSE(engine->isLoaded()) << "armed at construction";

    // Every embedding re-arms: the state stays ready while they keep coming.
    engine->generateEmbedding("wake up");
    // Six steps of 300 ms add up to 1800 ms, far beyond the timeout of 400 ms. The engine stays
    // loaded only because each embedding starts the count again.
    for (int i = 0; i < 6; ++i) {
        clock->advance(300ms);
        EXPECT_TRUE(engine->isLoaded()) << i;
        engine->generateEmbedding("still busy");
    }
    // Counted from the last embedding in the loop, this is the full timeout.
    clock->advance(400ms);
    EXPECT_FALSE(engine->isLoaded());

    // A streaming answer cancels the armed timer until it ends; the answer waits for the gate.
    engine->generateEmbedding("armed again");
    // Declared after the server and so destroyed before it: if the test stops early, the waiting
    // handler is released before the server is torn down.
    Gate gate;
    server.http().on("POST", "/v1/chat/completions", [&gate](const test::RecordedRequest&) {
        gate.wait();
        return FakeResponse::chunks(
            {sse({{"choices", {{{"index", 0}, {"delta", {{"content", "slow"}}}}}}}),
             "data: [DONE]\n\n"});
    });
    auto stream = engine->streamChatWithThinking(question("Slowly"), {}, {});
    EXPECT_TRUE(engine->isLoaded()) << "ready again when the answer starts";
    // An hour is many times the timeout, so a timer left armed would certainly fire here.
    clock->advance(1h);
    EXPECT_TRUE(engine->isLoaded()) << "no unload while the answer streams";
    // Has to come before the stream is read, since the server sends nothing until the gate is
    // open.
    gate.open();
    while (stream.next()) {
    }
    EXPECT_TRUE(engine->isLoaded());
    // The producer re-arms just after the consumer has seen the end.
    EXPECT_TRUE(eventually([&] {
        // The clock is advanced again in each attempt, because an advance made before the timer is
        // armed again does not count towards it.
        clock->advance(400ms);
        return !engine->isLoaded();
    })) << "re-armed at the end";

    engine->loadModel(LocalModelInfo{"x", "Other Model", "1B", 1, "https://example.invalid/x",
                                     ModelSuitability::runsWell});
    EXPECT_EQ(engine->currentModelState(), ModelState::ready("Other Model"));
    // Loading a model counts as activity, so the timer is cancelled explicitly before the hour
    // passes.
    engine->cancelIdleTimer();
    clock->advance(1h);
    EXPECT_TRUE(engine->isLoaded()) << "a cancelled timer does nothing";

    // The clock is shared but the timeout keeps its default of 0, which means no timer rather than
    // an immediate unload.
    EngineOptions never;
    never.clock = clock;
    auto steady = engineAt(server.baseURL(), never);
    clock->advance(1h);
    EXPECT_TRUE(steady->isLoaded()) << "a timeout of 0 never unloads";
}

TEST(LlamaMetalEngine, MemoryPressureUnloadsAndTheHandlerHoldsTheEngineWeakly) {
    auto queue = std::make_shared<SerialQueue>("test.guardrail");
    // The paths point at nothing, so the levels in this test come from the simulated calls and not
    // from the machine's real memory state.
    auto guardrail = std::make_shared<MemoryGuardrail>(
        queue, MemoryPressureSource::Configuration{"/nonexistent/pressure", "/nonexistent/meminfo",
                                                   std::chrono::milliseconds(20)});
    EngineOptions o;
    o.guardrail = guardrail;
    // Long enough not to fire during the test, yet it arms a timer, so the lifetime check below
    // covers the timer as well as the handler.
    o.idleTimeout = 300;
    auto engine = engineAt("http://127.0.0.1:11434", o);
    guardrail->simulateMemoryPressure(MemoryPressureLevel::normal);
    // Waits until the queue has run its work. Without it the check could pass merely because the
    // handler had not run yet.
    test::drain(*queue);
    EXPECT_TRUE(engine->isLoaded()) << "normal changes nothing";
    guardrail->simulateMemoryPressure(MemoryPressureLevel::warning);
    EXPECT_TRUE(eventually([&] { return !engine->isLoaded(); }));
    // Makes the engine ready again, so that the critical level has something to unload.
    engine->generateEmbedding("again");
    guardrail->simulateMemoryPressure(MemoryPressureLevel::critical);
    EXPECT_TRUE(eventually([&] { return !engine->isLoaded(); }));

    // The handler and the timer do not keep the engine alive.
    std::weak_ptr<LlamaMetalEngine> weak = engine;
    // Drops the test's only owning pointer. The polling that follows allows for work on another
    // thread that still holds the engine for a moment.
    engine.reset();
    EXPECT_TRUE(eventually([&] { return weak.expired(); }));
    guardrail->simulateMemoryPressure(MemoryPressureLevel::warning); // finds nothing, does nothing
    test::drain(*queue);
}

TEST(LlamaMetalEngine, AStreamKeepsItsEngineUntilItEnds) {
    test::FakeOllamaServer server;
    server.setChatAnswer({"kept ", "alive"});
    auto engine = engineAt(server.baseURL());
    std::weak_ptr<LlamaMetalEngine> weak = engine;
    auto stream = engine->streamChat(question("Hold on"), {}, {});
    // Released before the first read, so the rest of the answer depends on the stream's own hold
    // on the engine.
    engine.reset();
    std::string text;
    while (auto p = stream.next())
        text += *p;
    EXPECT_EQ(text, "kept alive");
    EXPECT_TRUE(eventually([&] { return weak.expired(); })) << "released once the stream has ended";
}

TEST(LlamaMetalEngine, Embeddings) {
    auto local = engineAt(downURL());
    // Text made of white space alone gives a zero vector of the full size, not an empty one.
    EXPECT_EQ(local->generateEmbedding(" \n\t "), std::vector<float>(384, 0.0f));
    // The platform's word table knows these words: the word vectors, not the hashed embedding.
    auto v = local->generateEmbedding("  The lease ends in March.  ");
    EXPECT_EQ(
        v, embedding::localEmbedding("The lease ends in March.", 384, platformNaturalLanguage()));
    // Shows that the two kinds of embedding differ for this sentence; otherwise the comparison
    // above could not tell which one was used.
    EXPECT_NE(v, embedding::generateHashedEmbedding("The lease ends in March.", 384));

    test::FakeOllamaServer server;
    nlohmann::json wide = nlohmann::json::array();
    // 768 entries that repeat 0 to 6: not constant, so that interpolating them to another size
    // gives a vector worth comparing.
    for (int i = 0; i < 768; ++i)
        wide.push_back(i % 7);
    server.http().on("POST", "/v1/embeddings",
                     FakeResponse::json(200, {{"data", {{{"embedding", wide}, {"index", 0}}}}}));
    EngineOptions nomic;
    nomic.embeddingModel = "nomic-embed-text";
    nomic.dimension = 1000; // kept as requested; the server's 768 entries are interpolated to it
    auto remote = engineAt(server.baseURL(), nomic);
    auto fromServer = remote->generateEmbedding("query");
    // Rebuilds the expected result from the same entries: 768 values are resampled to 1000 and
    // then normalised, in that order.
    std::vector<double> wideValues;
    for (const auto& x : wide)
        wideValues.push_back(x.get<double>());
    EXPECT_EQ(fromServer,
              embedding::normalizeVector(embedding::resampleVector(wideValues, 1000), 1000));
    EXPECT_EQ(server.http().requests().back().json()["model"], "nomic-embed-text");

    // The server down: the local path with the fallback, the runner's error without.
    EngineOptions nomicDown = nomic;
    // The engine raises this to 768 for the model, which is why the expected local vector has 768
    // entries and not 384.
    nomicDown.dimension = 384;
    nomicDown.fallback = true;
    auto withFallback = engineAt(downURL(), nomicDown);
    EXPECT_EQ(withFallback->generateEmbedding("query"),
              embedding::localEmbedding("query", 768, platformNaturalLanguage()));
    nomicDown.fallback = false;
    auto withoutFallback = engineAt(downURL(), nomicDown);
    // Starts from the unloaded state, so the ready state checked at the end must have been set by
    // the failing call.
    withoutFallback->unloadModel();
    // Embeddings pass on the transport error itself, whereas a chat with an unreachable server
    // reports a LocalInferenceError.
    EXPECT_THROW(withoutFallback->generateEmbedding("query"), HttpTransportError);
    EXPECT_TRUE(withoutFallback->isLoaded()) << "ready from the start of the call, failure or not";
}

// The local vector stands in for a server that fails, not for a caller that stopped; neither is
// a stopped caller told that the server is down.
TEST(LlamaMetalEngine, AStopIsReportedAsACancellationNotAsAFailure) {
    test::FakeOllamaServer server;
    // The body opens a JSON object and then goes on sending spaces, so the response does not
    // complete by itself and the call can end only through the stop.
    FakeResponse endless = FakeResponse::chunks({"{"});
    endless.trickle = " ";
    server.http().on("POST", "/v1/embeddings", endless);
    EngineOptions nomic;
    nomic.embeddingModel = "nomic-embed-text";
    // With the fallback on, a stop mistaken for a server failure would return a local vector, and
    // the expected exception would be missing.
    nomic.fallback = true;
    auto engine = engineAt(server.baseURL(), nomic);
    std::stop_source stop;
    // Waits for the request to reach the server before stopping, so that a running transfer is
    // interrupted rather than a call that has not begun.
    std::thread stopper([&] {
        server.http().waitForRequests(1, 5s); // the embedding request is under way
        stop.request_stop();
    });
    EXPECT_THROW(engine->generateEmbedding("query", stop.get_token()), CancellationError);
    stopper.join();

    // The token is already stopped here, which covers the other case: a stop seen from the start
    // must not be reported as an unreachable server.
    EXPECT_THROW(engine->availableLocalModels(stop.get_token()), CancellationError);
}

TEST(LlamaMetalEngine, EmbeddingsFromManyThreadsAtOnce) {
    EngineOptions o;
    o.idleTimeout = 300; // every call re-arms the timer, as in the application
    auto engine = engineAt(downURL(), o);
    const std::vector<std::string> texts = {"The lease ends in March.", "Rent is due monthly.",
                                            "Either party may terminate."};
    // Computed on one thread before the others start, so the parallel results have a fixed
    // reference.
    std::vector<std::vector<float>> expected;
    for (const auto& t : texts)
        expected.push_back(embedding::localEmbedding(t, 384, platformNaturalLanguage()));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Eight threads with 40 calls each make 320 embeddings on one engine.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // The thread number shifts the starting text: at i = 1, thread 1 asks for text 2
                // and thread 2 for text 0. Different texts are thus likely to be worked on at the
                // same time, and a mixed-up result would show.
                std::size_t k = static_cast<std::size_t>(t + i) % texts.size();
                if (engine->generateEmbedding(texts[k]) != expected[k])
                    ++mismatches;
            }
        });
    }
    // All threads are joined before the counter is read, and before the engine and the texts they
    // refer to go away.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_TRUE(engine->isLoaded());
}

TEST(LlamaMetalEngine, AvailableLocalModels) {
    test::FakeOllamaServer server;
    // Given out of order on purpose: the engine is expected to return the names sorted.
    server.setOpenAIModels({"b-model", "a-model"});
    auto engine = engineAt(server.baseURL());
    EXPECT_EQ(engine->availableLocalModels(), (std::vector<std::string>{"a-model", "b-model"}))
        << "no installed models: the runner's list";
    // As soon as the server reports an installed model, that list is used alone and the runner's
    // names are not added to it.
    server.setInstalledModels({"qwen3:8b-q4_K_M"});
    EXPECT_EQ(engine->availableLocalModels(), std::vector<std::string>{"qwen3:8b-q4_K_M"});
    // An unreachable server is an error here, not an empty list.
    EXPECT_THROW(engineAt(downURL())->availableLocalModels(), LocalInferenceError);
}

} // namespace
} // namespace kestrova

// An InferenceService that plays back a script, for tests of the code that consumes answer
// streams and embeddings: pieces of reasoning and answer text with pauses between them, a latch
// that holds the stream until the test lets it go, and an end (a finish reason or an error at
// any point). It records what each request carried. It needs no test framework, so Qt Test and
// GoogleTest executables alike can link it.
//
// Thread rules: every member may be called from any thread; streams play on their own producer
// threads. One mutex guards the scripts, the records and the latch; streams and the service
// share that state, so a stream may outlive the service.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"

namespace kestrova::test {

// What one answer stream does, step by step. A script that ends without finish() or fail()
// finishes with stop; steps after the first finish() or fail() are never reached.
class InferenceScript {
public:
    InferenceScript& thinking(std::string text);
    InferenceScript& content(std::string text);
    // Waits this long before the next step (a cancelled stream stops waiting at once).
    InferenceScript& pause(std::chrono::milliseconds duration);
    // Waits until the test calls ScriptedInferenceService::release() (one release lets one
    // waiting hold go; a release given before the stream gets here is kept for it).
    InferenceScript& hold();
    InferenceScript& finish(StreamFinishReason reason);
    // Ends the stream with EngineError(domain, code, description).
    InferenceScript& fail(std::string domain, std::int64_t code, std::string description);
    // Ends the stream with any exception (a LocalInferenceError, a CancellationError).
    InferenceScript& fail(std::exception_ptr error);

    struct Thinking {
        std::string text;
    };
    struct Content {
        std::string text;
    };
    struct Pause {
        std::chrono::milliseconds duration;
    };
    struct Hold {};
    struct Finish {
        StreamFinishReason reason;
    };
    struct Fail {
        std::exception_ptr error;
    };
    using Step = std::variant<Thinking, Content, Pause, Hold, Finish, Fail>;
    const std::vector<Step>& steps() const { return m_steps; }

private:
    std::vector<Step> m_steps;
};

class ScriptedInferenceService final : public InferenceService {
public:
    // What one stream request carried, in the order the requests came.
    struct Request {
        std::vector<ChatMessage> messages;
        std::vector<DocumentChunk> contextChunks;
        InferenceParameters parameters; // the system prompt is parameters.systemPrompt
        bool withThinking = false;      // streamChatWithThinking (true) or streamChat
    };

    // `embeddingModel` is what embeddingModelIdentifier() reports (trimmed, absent when blank).
    explicit ScriptedInferenceService(std::optional<std::string> embeddingModel = std::nullopt);
    ~ScriptedInferenceService() override;
    ScriptedInferenceService(const ScriptedInferenceService&) = delete;
    ScriptedInferenceService& operator=(const ScriptedInferenceService&) = delete;

    // The script of the next stream request; requests take the queued scripts in order and,
    // once the queue is empty, play the default script.
    void enqueue(InferenceScript script);
    // The script played when nothing is queued; at first a stream that finishes with stop.
    void setDefaultScript(InferenceScript script);

    // Lets `count` holds go: those waiting now first, then those reached later.
    void release(int count = 1);
    // How many streams wait at a hold now.
    int heldCount() const;
    // Waits until at least `count` streams wait at a hold; false when `timeout` passes first.
    bool waitUntilHeld(int count, std::chrono::milliseconds timeout) const;

    std::vector<Request> requests() const;
    std::size_t requestCount() const;

    // The vector generateEmbedding() returns for any text without one of its own; at first a
    // 384-float unit vector along the first axis.
    void setEmbedding(std::vector<float> vector);
    // The vector for exactly this text.
    void setEmbedding(const std::string& text, std::vector<float> vector);
    // The `call`-th call of generateEmbedding() (counted from 1 over the service's life) throws
    // `error` instead of returning a vector.
    void failEmbedding(int call, std::exception_ptr error);
    void failEmbedding(int call, std::string domain, std::int64_t code, std::string description);
    // The texts generateEmbedding() was called with, in order (failed calls included).
    std::vector<std::string> embeddingRequests() const;

    void setModelState(ModelState state);
    int unloadCount() const;

    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) override;
    AsyncStream<InferenceStreamChunk>
    streamChatWithThinking(const std::vector<ChatMessage>& messages,
                           const std::vector<DocumentChunk>& contextChunks,
                           const InferenceParameters& parameters) override;
    // Throws CancellationError when `stop` is already requested.
    std::vector<float> generateEmbedding(const std::string& text,
                                         std::stop_token stop = {}) override;
    ModelState currentModelState() const override;
    // Counts the call and moves the state to uninitialized.
    void unloadModel() override;

protected:
    std::optional<std::string> configuredEmbeddingModel() const override;

private:
    struct Shared;
    // Records the request and hands out the script it plays.
    InferenceScript takeScript(Request request);
    std::shared_ptr<Shared> m_shared;
};

} // namespace kestrova::test

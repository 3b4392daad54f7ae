// The "Embedded" engine: answers from a model served by the local Ollama server (through an
// owned OpenAI-compatible runner on its "/v1" root) and computes embeddings on the machine.
// Around the runner it adds a 1-second reachability probe before every answer, a readable
// error for a model that is not installed, an optional extractive answer from the passages
// when the server cannot answer, the on-device embedding pipeline, a model state that drops
// to uninitialized after an idle period, and a memory-pressure hook that drops it at once.
//
// Ownership: always held in a std::shared_ptr (create() is the only way to build one). The
// idle timer and the memory-pressure handler hold the engine weakly; an answer stream's
// producer holds it until the stream ends, and ending the stream, however it comes, stops the
// producer.
//
// Thread rules: every member may be called from any thread. One mutex guards the model state,
// the guardrail, the idle timer and its generation (the timer's deadline has a mutex of its own,
// always taken after this one); it is held only for short sections, never
// across a request or an embedding. Several answers and embeddings may run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/inference/LocalInferenceError.h"
#include "KestrovaEngine/inference/LocalModelInfo.h"
#include "KestrovaEngine/inference/LocalhostRunner.h"
#include "KestrovaEngine/inference/MemoryGuardrail.h"
#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/platform/DeadlineTimer.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/NaturalLanguage.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova {

class LlamaMetalEngine final : public InferenceService,
                               public std::enable_shared_from_this<LlamaMetalEngine> {
public:
    // What an engine is built from; the defaults are those of the application's chat service.
    struct Options {
        // The server's native root, or a "/v1" address from which the native root is derived.
        WebAddress baseURL;
        std::string chatModel{};
        std::string embeddingModel = "apple-nlembedding";
        // 384 becomes 512 for a model name holding "512", else 768 for one holding "nomic";
        // a negative one throws std::invalid_argument.
        std::int64_t embeddingDimension = 384;
        // None: the shared session.
        std::shared_ptr<HttpSession> session{};
        // None: the catalogue's suggested model for 16 GB.
        std::optional<LocalModelInfo> modelInfo{};
        // Seconds; 0 or less: never idle.
        double idleTimeout = 300;
        // A given guardrail is started whatever `autoStartGuardrail` says; without one,
        // `autoStartGuardrail` makes one on its own serial queue "com.kestrova.memoryguardrail".
        std::shared_ptr<MemoryGuardrail> guardrail{};
        bool autoStartGuardrail = true;
        bool fallbackToExtractive = false;
        // None: the platform's services.
        const NaturalLanguageServices* naturalLanguage = nullptr;
        // The idle timer's clock; none: the steady clock.
        std::shared_ptr<TimerClock> clock{};
    };

    static std::shared_ptr<LlamaMetalEngine> create(Options options);

    ~LlamaMetalEngine() override;
    LlamaMetalEngine(const LlamaMetalEngine&) = delete;
    LlamaMetalEngine& operator=(const LlamaMetalEngine&) = delete;

    const WebAddress& baseURL() const { return m_baseURL; }
    const std::string& chatModel() const { return m_chatModel; }
    const std::string& embeddingModel() const { return m_embeddingModel; }
    std::int64_t embeddingDimension() const { return m_embeddingDimension; }
    const std::shared_ptr<HttpSession>& session() const { return m_session; }
    bool fallbackToExtractive() const { return m_fallbackToExtractive; }
    const LocalModelInfo& modelInfo() const { return m_modelInfo; }
    double idleTimeout() const { return m_idleTimeout; }
    // The owned runner (on the compatible root) and manager (on the native root).
    const std::shared_ptr<LocalhostRunner>& localhostRunner() const { return m_localhostRunner; }
    const OllamaManager& ollamaManager() const { return *m_ollamaManager; }

    // Probes, then streams the runner's answer unchanged. Unreachable server, or a failure
    // before the first element: the extractive answer with fallbackToExtractive, else
    // LocalInferenceError (serviceUnreachable; modelNotFound for a failure naming "not found"
    // or "404"); any other failure passes through.
    AsyncStream<InferenceStreamChunk>
    streamChatWithThinking(const std::vector<ChatMessage>& messages,
                           const std::vector<DocumentChunk>& contextChunks,
                           const InferenceParameters& parameters) override;
    // The answer text; when no answer text came, the reasoning as one piece at the end.
    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) override;
    // embeddingDimension() entries of unit length (zeros for blank text). Models holding
    // "nomic" or "ollama" ask the server (falling back to the local path when
    // fallbackToExtractive is set, though never for a stop request, whose CancellationError
    // passes through); every other model uses the local path, which never fails.
    std::vector<float> generateEmbedding(const std::string& text,
                                         std::stop_token stop = {}) override;

    ModelState currentModelState() const override;
    // The state becomes uninitialized; nothing is sent to the server.
    void unloadModel() override;

    bool isLoaded() const;
    void setModelState(ModelState state);
    // The state becomes ready with the record's name (or modelInfo()'s); the idle timer
    // restarts. Nothing is sent to the server.
    void loadModel(std::optional<LocalModelInfo> info = std::nullopt);
    void cancelIdleTimer();
    // GET <native root>/api/version within `timeout` seconds: true for a 2xx status, false for
    // any other answer or failure; a stop request throws CancellationError.
    bool isOllamaReachable(double timeout, std::stop_token stop = {}) const;
    // The installed models (the native list, else the runner's model list). Throws
    // LocalInferenceError(serviceUnreachable) when the server does not answer within 2 s.
    std::vector<std::string> availableLocalModels(std::stop_token stop = {}) const;

protected:
    std::optional<std::string> configuredEmbeddingModel() const override {
        return m_embeddingModel;
    }

private:
    struct Private {};

public:
    LlamaMetalEngine(Private, WebAddress baseURL, std::string chatModel, std::string embeddingModel,
                     std::int64_t embeddingDimension, std::shared_ptr<HttpSession> session,
                     std::optional<LocalModelInfo> modelInfo, double idleTimeout,
                     bool fallbackToExtractive, const NaturalLanguageServices& naturalLanguage,
                     std::shared_ptr<TimerClock> clock);

private:
    void startGuardrail(std::shared_ptr<MemoryGuardrail> guardrail, bool autoStart);
    void ensureReady();
    // The three timer steps; the caller holds m_lock.
    void unloadStep();
    void cancelStep();
    void rearmIdleTimer();
    void rearmLocked();
    std::string unreachableMessage() const;
    void produceAnswer(AsyncStream<InferenceStreamChunk>::Continuation& out,
                       const std::vector<ChatMessage>& messages,
                       const std::vector<DocumentChunk>& contextChunks,
                       const InferenceParameters& parameters);

    const WebAddress m_baseURL;
    const std::string m_chatModel;
    const std::string m_embeddingModel;
    const std::int64_t m_embeddingDimension;
    const std::shared_ptr<HttpSession> m_session;
    const bool m_fallbackToExtractive;
    const LocalModelInfo m_modelInfo;
    const double m_idleTimeout;
    const NaturalLanguageServices& m_naturalLanguage;
    const std::shared_ptr<TimerClock> m_clock;

    mutable std::mutex m_lock;
    ModelState m_currentModelState;
    std::shared_ptr<MemoryGuardrail> m_guardrail;
    std::unique_ptr<DeadlineTimer> m_idleTimer; // made at the first re-arm with a positive timeout
    std::uint64_t m_timerGeneration = 0;

    WebAddress m_nativeRoot;
    std::shared_ptr<LocalhostRunner> m_localhostRunner;
    std::unique_ptr<OllamaManager> m_ollamaManager;
};

} // namespace kestrova

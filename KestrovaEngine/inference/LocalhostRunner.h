// The back end for every server that speaks the OpenAI-compatible chat-completions API: a
// local Ollama server on its "/v1" root, LM Studio's local server, and the OpenAI-compatible
// cloud providers. Streams answers and reasoning over server-sent events, computes embeddings
// and lists the server's models.
//
// Ownership: always held in a std::shared_ptr (create() is the only way to build one). A stream
// holds its runner until it ends, so a stream may outlive every other owner; destroying or
// cancelling the stream stops its producer and closes its connection at once.
//
// Thread rules: every member may be called from any thread; one mutex guards the model state,
// the model names and the key, and is held only for single reads and writes, never across a
// request. Any number of streams and requests may run at once.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova {

class LocalhostRunner final : public InferenceService,
                              public std::enable_shared_from_this<LocalhostRunner> {
public:
    // The model state starts as ready with the absolute text of `baseURL`. A null `session`
    // means HttpSession::shared().
    static std::shared_ptr<LocalhostRunner> create(WebAddress baseURL, bool isStrictLocalMode,
                                                   std::string chatModel,
                                                   std::string embeddingModel,
                                                   std::optional<std::string> apiKey,
                                                   std::shared_ptr<HttpSession> session);
    // The same from text: text that is not a well-formed address becomes
    // "invalid://malformed-endpoint", so that every operation fails the endpoint check instead
    // of the construction failing.
    static std::shared_ptr<LocalhostRunner> create(const std::string& baseURL,
                                                   bool isStrictLocalMode, std::string chatModel,
                                                   std::string embeddingModel,
                                                   std::optional<std::string> apiKey,
                                                   std::shared_ptr<HttpSession> session);

    LocalhostRunner(const LocalhostRunner&) = delete;
    LocalhostRunner& operator=(const LocalhostRunner&) = delete;

    const WebAddress& baseURL() const { return m_baseURL; }
    bool isStrictLocalMode() const { return m_isStrictLocalMode; }
    const std::shared_ptr<HttpSession>& session() const { return m_session; }

    std::string chatModel() const;
    void setChatModel(std::string model);
    std::string embeddingModel() const;
    void setEmbeddingModel(std::string model);
    std::optional<std::string> apiKey() const;
    void setApiKey(std::optional<std::string> key);
    void setModelState(ModelState state);

    // Passes when the address is http or https with a host and, in Strict Local Mode, the host
    // is loopback. Throws EngineError "LocalhostRunner" code 1 (scheme, host) or 2 (Strict Local
    // Mode). Does no input or output.
    void validateEndpoint() const;

    // POST <base>/chat/completions with "stream": true. Thinking comes from the delta's
    // "reasoning"/"reasoning_content" members and from <think> tags in the content; the stream
    // ends with finished and the last finish reason the server named (stop when none).
    // Errors: the endpoint check; code 3 "Localhost server error: HTTP <status>[: <excerpt>]";
    // the server's code (else 500) "Streaming error: <message>" for an error event; transport
    // errors (HttpTransportError) and CancellationError as they come.
    AsyncStream<InferenceStreamChunk>
    streamChatWithThinking(const std::vector<ChatMessage>& messages,
                           const std::vector<DocumentChunk>& contextChunks,
                           const InferenceParameters& parameters) override;
    // The answer text alone; when the model gave no answer text at all, its whole reasoning as
    // one piece at the end.
    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) override;

    // POST to the embeddings endpoint ("/v1/embeddings" under a server root without a path).
    // Throws code 4 "Embedding request failed: HTTP <status>", code 5 for a body without a
    // vector, json::JsonError for a body that is not JSON.
    std::vector<float> generateEmbedding(const std::string& text,
                                         std::stop_token stop = {}) override;

    // GET <base>/models: the "id" texts of "data", sorted by character codes. An unreadable body
    // gives an empty list; a status outside 200 to 299 throws with the status as its code
    // ("Failed to fetch models: HTTP <status>").
    std::vector<std::string> fetchAvailableModels(std::stop_token stop = {}) const;

    ModelState currentModelState() const override;
    // The state becomes uninitialized; nothing is sent and later requests work as before.
    void unloadModel() override;

protected:
    std::optional<std::string> configuredEmbeddingModel() const override;

private:
    struct Private {};

public:
    LocalhostRunner(Private, WebAddress baseURL, bool isStrictLocalMode, std::string chatModel,
                    std::string embeddingModel, std::optional<std::string> apiKey,
                    std::shared_ptr<HttpSession> session);

private:
    HttpRequest makeRequest(std::string method, const WebAddress& url,
                            std::chrono::milliseconds timeout) const;
    void produceChat(AsyncStream<InferenceStreamChunk>::Continuation& out,
                     const std::vector<ChatMessage>& messages,
                     const std::vector<DocumentChunk>& contextChunks,
                     const InferenceParameters& parameters) const;

    const WebAddress m_baseURL;
    const bool m_isStrictLocalMode;
    const std::shared_ptr<HttpSession> m_session;
    mutable std::mutex m_lock;
    ModelState m_currentModelState;
    std::string m_chatModel;
    std::string m_embeddingModel;
    std::optional<std::string> m_apiKey;
};

} // namespace kestrova

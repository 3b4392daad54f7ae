// The back end for Anthropic's Messages API: streams answers and extended thinking over its
// typed server-sent events and lists the provider's models. It computes no embeddings, so the
// application's embeddings never leave the machine through it.
//
// Ownership: always held in a std::shared_ptr (create() is the only way to build one). A stream
// holds its runner until it ends, so a stream may outlive every other owner; destroying or
// cancelling the stream stops its producer and closes its connection at once.
//
// Thread rules: every member may be called from any thread; one mutex guards the model state,
// the model name and the key, and is held only for single reads and writes, never across a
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

class AnthropicRunner final : public InferenceService,
                              public std::enable_shared_from_this<AnthropicRunner> {
public:
    // The model state starts as ready with the absolute text of `baseURL`. A null `session`
    // means HttpSession::shared().
    static std::shared_ptr<AnthropicRunner> create(WebAddress baseURL,
                                                   std::optional<std::string> apiKey,
                                                   std::string chatModel, bool isStrictLocalMode,
                                                   std::shared_ptr<HttpSession> session);

    AnthropicRunner(const AnthropicRunner&) = delete;
    AnthropicRunner& operator=(const AnthropicRunner&) = delete;

    const WebAddress& baseURL() const { return m_baseURL; }
    bool isStrictLocalMode() const { return m_isStrictLocalMode; }
    const std::shared_ptr<HttpSession>& session() const { return m_session; }

    std::string chatModel() const;
    void setChatModel(std::string model);
    std::optional<std::string> apiKey() const;
    void setApiKey(std::optional<std::string> key);

    // Passes when the address is http or https with a host and, in Strict Local Mode, the host
    // is loopback. Throws EngineError "AnthropicRunner" code 1 (scheme; Strict Local Mode, which
    // quotes the host lower-cased) or 2 (no host). Does no input or output.
    void validateEndpoint() const;

    // POST <base>/messages with "stream": true; extended thinking for the models that have it
    // when thinking is on and the limit is at least 2048. Ends with finished and the last stop
    // reason the server named (stop when none). Errors: the endpoint check; code 3 for an
    // answer that is not HTTP; the status itself "Anthropic API error: HTTP <status>[: <excerpt>]";
    // code 500 "Anthropic error: <message>" for an error event; transport errors and
    // CancellationError as they come.
    AsyncStream<InferenceStreamChunk>
    streamChatWithThinking(const std::vector<ChatMessage>& messages,
                           const std::vector<DocumentChunk>& contextChunks,
                           const InferenceParameters& parameters) override;
    // The answer text alone; reasoning is dropped.
    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>& messages,
                                        const std::vector<DocumentChunk>& contextChunks,
                                        const InferenceParameters& parameters) override;

    // Always throws code 6; nothing is sent.
    std::vector<float> generateEmbedding(const std::string& text,
                                         std::stop_token stop = {}) override;

    // GET <base>/models: the "id" texts of "data" in server order. An unreadable body gives an
    // empty list; a status outside 200 to 299 throws with the status as its code.
    std::vector<std::string> fetchAvailableModels(std::stop_token stop = {}) const;

    ModelState currentModelState() const override;
    void unloadModel() override;

private:
    struct Private {};

public:
    AnthropicRunner(Private, WebAddress baseURL, std::optional<std::string> apiKey,
                    std::string chatModel, bool isStrictLocalMode,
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
    std::optional<std::string> m_apiKey;
};

} // namespace kestrova

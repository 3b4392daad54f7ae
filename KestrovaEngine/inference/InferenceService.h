// The one interface through which the system talks to a language-model back end.
//
// Streams start their work at once on a producer thread of their own and buffer without limit.
// A chunk stream that ends normally ends with exactly one finished element; a failing stream
// ends with the error and no finished element. Destroying or cancelling a stream stops its
// producer. Every failure of a stream operation, an endpoint refused by policy included,
// arrives as the error that ends the stream.
//
// Thread rules: implementations are shared between threads and guard their mutable state with
// one lock each; currentModelState(), unloadModel() and embeddingModelIdentifier() may be
// called from any thread.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceTypes.h"
#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/AsyncStream.h"

namespace kestrova {

class InferenceService {
public:
    virtual ~InferenceService() = default;

    // The answer text only.
    virtual AsyncStream<std::string> streamChat(const std::vector<ChatMessage>& messages,
                                                const std::vector<DocumentChunk>& contextChunks,
                                                const InferenceParameters& parameters) = 0;

    // Reasoning and answer fragments, then finished. The default wraps streamChat(): every
    // text piece becomes content, the end becomes finished(stop), a failure passes through.
    virtual AsyncStream<InferenceStreamChunk>
    streamChatWithThinking(const std::vector<ChatMessage>& messages,
                           const std::vector<DocumentChunk>& contextChunks,
                           const InferenceParameters& parameters);

    // Blocks the calling thread until the vector is there; throws on failure or when `stop`
    // is requested.
    virtual std::vector<float> generateEmbedding(const std::string& text, std::stop_token stop = {}) = 0;

    virtual ModelState currentModelState() const = 0;
    virtual void unloadModel() = 0;

    // The model whose vectors generateEmbedding() returns, trimmed; absent when blank or when
    // the back end makes none.
    std::optional<std::string> embeddingModelIdentifier() const;

protected:
    // The back end's embedding model as configured (read under its lock); absent by default.
    virtual std::optional<std::string> configuredEmbeddingModel() const { return std::nullopt; }
};

} // namespace kestrova

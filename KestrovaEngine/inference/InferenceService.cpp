/*
 * Supplies default behaviour on top of what an engine provides: a plain text stream is wrapped
 * into typed chunks, and the configured embedding model name is tidied.
 */
#include "KestrovaEngine/inference/InferenceService.h"

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

AsyncStream<InferenceStreamChunk>
InferenceService::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                         const std::vector<DocumentChunk>& contextChunks,
                                         const InferenceParameters& parameters) {
    using Chunks = AsyncStream<InferenceStreamChunk>;
    return Chunks::transformed<std::string>(
        streamChat(messages, contextChunks, parameters),
        [](std::string piece, Chunks::Output& out) {
            // Each piece becomes ordinary content, so this default yields no separate thinking
            // chunks.
            out.yield(InferenceStreamChunk::content(std::move(piece)));
        },
        [](Chunks::Output& out) {
            out.yield(InferenceStreamChunk::finished(StreamFinishReason::stop));
        });
}

std::optional<std::string> InferenceService::embeddingModelIdentifier() const {
    auto model = configuredEmbeddingModel();
    if (!model) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*model);
    // A name of white space alone counts as no model, so a returned identifier is never empty.
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace kestrova

#include "KestrovaEngine/inference/InferenceService.h"

#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova {

AsyncStream<InferenceStreamChunk>
InferenceService::streamChatWithThinking(const std::vector<ChatMessage>& messages,
                                         const std::vector<DocumentChunk>& contextChunks,
                                         const InferenceParameters& parameters) {
    auto text =
        std::make_shared<AsyncStream<std::string>>(streamChat(messages, contextChunks, parameters));
    return AsyncStream<InferenceStreamChunk>(
        [text](AsyncStream<InferenceStreamChunk>::Continuation& out) {
            while (auto piece = text->next(out.stopToken())) {
                if (out.isCancelled()) {
                    throw CancellationError();
                }
                out.yield(InferenceStreamChunk::content(std::move(*piece)));
            }
            out.yield(InferenceStreamChunk::finished(StreamFinishReason::stop));
        });
}

std::optional<std::string> InferenceService::embeddingModelIdentifier() const {
    auto model = configuredEmbeddingModel();
    if (!model) {
        return std::nullopt;
    }
    std::string trimmed = unicode::trim(*model);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return trimmed;
}

} // namespace kestrova

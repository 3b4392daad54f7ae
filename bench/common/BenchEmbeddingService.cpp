#include "bench/common/BenchEmbeddingService.h"

#include "KestrovaEngine/inference/LlamaMetalEngine.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "KestrovaEngine/platform/WebAddress.h"

namespace kestrova::bench {

// Built exactly as the application builds its embedding service. The local path never talks to
// the server, so no Ollama server needs to run.
std::shared_ptr<InferenceService> makeApplicationEmbeddingService() {
    return LlamaMetalEngine::create({.baseURL = *WebAddress::parse("http://127.0.0.1:11434"),
                                     .chatModel = "qwen2.5:7b",
                                     .embeddingModel = std::string(applicationEmbeddingModel),
                                     .embeddingDimension = applicationEmbeddingDimension,
                                     .session = HttpSession::shared(),
                                     .fallbackToExtractive = true});
}

std::string embeddingModelOf(const InferenceService& service) {
    return service.embeddingModelIdentifier().value_or(std::string(applicationEmbeddingModel));
}

} // namespace kestrova::bench

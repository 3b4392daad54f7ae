#include "bench/common/BenchEmbeddingService.h"

#include <stdexcept>
#include <string>

#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "KestrovaEngine/platform/NaturalLanguage.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::bench {
namespace {

// The embedded engine's local embedding path alone: chat is not offered, since the programs
// only embed. An empty trimmed text gives zeros without trying a path, as the engine does.
class LocalPathEmbeddingService final : public InferenceService {
public:
    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>&,
                                        const std::vector<DocumentChunk>&,
                                        const InferenceParameters&) override {
        return AsyncStream<std::string>::failed(
            std::make_exception_ptr(std::logic_error("the measuring service only embeds")));
    }

    std::vector<float> generateEmbedding(const std::string& text, std::stop_token) override {
        std::string trimmed = unicode::trim(text);
        if (trimmed.empty()) {
            return std::vector<float>(applicationEmbeddingDimension, 0.0f);
        }
        return embedding::localEmbedding(trimmed, applicationEmbeddingDimension,
                                         platformNaturalLanguage());
    }

    ModelState currentModelState() const override {
        return ModelState::ready(std::string(applicationEmbeddingModel));
    }
    void unloadModel() override {}

protected:
    std::optional<std::string> configuredEmbeddingModel() const override {
        return std::string(applicationEmbeddingModel);
    }
};

} // namespace

std::unique_ptr<InferenceService> makeApplicationEmbeddingService() {
    return std::make_unique<LocalPathEmbeddingService>();
}

std::string embeddingModelOf(const InferenceService& service) {
    return service.embeddingModelIdentifier().value_or(std::string(applicationEmbeddingModel));
}

} // namespace kestrova::bench

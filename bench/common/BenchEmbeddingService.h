// The embedding service the measuring programs import and search with: the one the application
// makes once, the embedded engine with the model "apple-nlembedding" and 384 dimensions, whose
// embeddings come from the on-device path.
// Thread rules: the returned service may be used by any number of threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "KestrovaEngine/inference/InferenceService.h"

namespace kestrova::bench {

inline constexpr std::string_view applicationEmbeddingModel = "apple-nlembedding";
inline constexpr int applicationEmbeddingDimension = 384;

std::shared_ptr<InferenceService> makeApplicationEmbeddingService();

// The model id stored with every chunk and used as the vector filter: the service's
// embeddingModelIdentifier, or "apple-nlembedding" when it has none (as the import does).
std::string embeddingModelOf(const InferenceService& service);

} // namespace kestrova::bench

// Re-embedding the chunks stored with another embedding model than the current one: vectors of
// two models cannot be compared, so vector search over older documents needs new ones.
// Thread rules: performReembedding runs on any thread and touches no application state.
#pragma once

#include <stop_token>
#include <string>

namespace kestrova {
class InferenceService;
class VectorStore;
} // namespace kestrova

namespace vantorel {

// Gives every chunk not on `targetModel` (or on it with no or an empty vector) a new vector,
// one document at a time, each document's changed chunks stored before the next. A document
// deleted meanwhile is skipped. The first other failure, or a stop (CancellationError), ends
// the run and is thrown; the documents finished before it stay re-embedded.
void performReembedding(kestrova::VectorStore& vectorStore, kestrova::InferenceService& embeddingService,
                        const std::string& targetModel, std::stop_token stop = {});

} // namespace vantorel

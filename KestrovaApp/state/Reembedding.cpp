/*
 * Works through the documents the store lists as mismatched: it embeds each one's outdated chunks
 * in memory, then writes them back in a single call. The stop is checked before each document,
 * before each chunk and before each save. Whatever was embedded for a document is lost if the run
 * ends before its save.
 */
#include "KestrovaApp/state/Reembedding.h"

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/VectorStore.h"

#include <vector>

namespace vantorel {

namespace {

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw kestrova::CancellationError();
    }
}

// The vector is tested for presence before its length is read, since a chunk may carry the target
// model's name and no vector.
bool isCurrent(const kestrova::DocumentChunk& chunk, const std::string& targetModel) {
    return chunk.embeddingModel == targetModel && chunk.embedding && !chunk.embedding->empty();
}

} // namespace

void performReembedding(kestrova::VectorStore& vectorStore, kestrova::InferenceService& embeddingService,
                        const std::string& targetModel, std::stop_token stop) {
    for (const auto& documentId : vectorStore.fetchDocumentIdsWithMismatchedEmbeddings(targetModel)) {
        throwIfStopped(stop);
        std::vector<kestrova::DocumentChunk> changed;
        for (auto& chunk : vectorStore.fetchChunks(documentId)) {
            throwIfStopped(stop);
            if (isCurrent(chunk, targetModel)) {
                continue;
            }
            chunk.embedding = embeddingService.generateEmbedding(chunk.textContent, stop);
            chunk.embeddingModel = targetModel;
            changed.push_back(std::move(chunk));
        }
        // Catches a stop that came during the last embedding, before anything is written.
        throwIfStopped(stop);
        if (changed.empty()) {
            continue;
        }
        try {
            vectorStore.saveChunks(changed);
        } catch (...) {
            // Deleted while its chunks were embedded: nothing left to upgrade.
            if (!vectorStore.fetchDocument(documentId)) {
                continue;
            }
            // The document still exists, so the original exception is passed on unchanged.
            throw;
        }
    }
}

} // namespace vantorel

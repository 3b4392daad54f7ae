// Ingesting one file on a worker: read, hash, parse into anchored chunks, bookmark, embed every
// chunk and store the document with its chunks and its attachment to the requesting session in
// one transaction (all or nothing).
// Thread rules: runs on a pool thread; touches only its arguments.
#pragma once

#include "KestrovaEngine/model/Document.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace kestrova {
class InferenceService;
}

namespace vantorel {

class StoreWriter;

struct IngestionOutcome {
    kestrova::Document document;
    std::optional<std::string> statusNotice;
    // Set when a PDF gave no text at all.
    std::optional<std::string> emptyExtractionError;
    // PDF pages whose text came from text recognition.
    std::int64_t ocrPageCount = 0;
    // The Matter was deleted before the document could be stored: nothing was stored.
    bool matterDeleted = false;
};

// Throws UnreadableFileError when the file cannot be read (nothing is parsed then), and the
// parser's, the embedding service's or the store's error; nothing of the file is stored then.
// Throws CancellationError when `stop` is requested.
// With `attachToSessionId`, the stored session of that id and Matter gets the document in the
// same transaction as the document itself.
IngestionOutcome performIngestion(const std::filesystem::path& file, const std::string& matterId,
                                  const std::optional<std::string>& attachToSessionId,
                                  kestrova::InferenceService& embeddingService, StoreWriter& writer,
                                  std::stop_token stop);

} // namespace vantorel

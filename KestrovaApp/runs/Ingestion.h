// Ingesting one file on a worker: read, hash, parse into anchored chunks, bookmark, embed every
// chunk and store the document with its chunks in one transaction (both or neither).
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
IngestionOutcome performIngestion(const std::filesystem::path& file, const std::string& matterId,
                                  kestrova::InferenceService& embeddingService, StoreWriter& writer,
                                  std::stop_token stop);

} // namespace vantorel

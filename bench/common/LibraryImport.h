// Imports parsed files into a library as the application's import does: the SHA-256 of the
// file's bytes, the Document record, every chunk embedded by the embedding service, then the
// document and its chunks saved through the VectorStore in one Matter (created when missing).
// The vectors wait for the save in an EmbeddingSpool beside the library, as an import of a large
// file keeps them out of memory.
// Thread rules: one thread calls importFile() at a time; the embedding inside it may use several.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/inference/InferenceService.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/storage/EmbeddingSpool.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

namespace kestrova::bench {

struct ImportTimings {
    std::string documentId;
    double embedMs = 0; // every chunk's vector
    double storeMs = 0; // the file's hash and bookmark, the document row and the chunk rows
};

class LibraryImport final {
public:
    // Opens (or creates) the database file and makes sure the Matter exists; a missing Matter is
    // created with its id as its name. Throws EngineError when the file cannot be opened.
    // `embedThreads` below 1 means one per core.
    LibraryImport(const std::filesystem::path& database, std::string matterId,
                  InferenceService& embeddingService, int embedThreads);
    ~LibraryImport();
    LibraryImport(const LibraryImport&) = delete;
    LibraryImport& operator=(const LibraryImport&) = delete;

    // A fresh document id, to be handed to the parser so the chunks carry it (and their ids).
    static std::string newDocumentId();

    // Stores the file as the document `documentId` with its parsed chunks. `pdfPageCount` is the
    // page count of a PDF; every other file counts its chunks as sections (at least 1). Throws
    // the first failing embedding (then nothing is stored) or the store's error.
    ImportTimings importFile(const std::filesystem::path& file, const std::string& documentId,
                             std::vector<DocumentChunk> chunks,
                             std::optional<std::int64_t> pdfPageCount);

    // Embeds the chunks and stores them with the document, which must carry their document id
    // and this Matter. Returns the embedding and the storing time.
    ImportTimings store(const Document& document, std::vector<DocumentChunk> chunks);

    const std::string& matterId() const { return m_matterId; }

private:
    void embedAll(std::vector<DocumentChunk>& chunks, const std::string& model,
                  EmbeddingSpool& vectors);

    std::string m_matterId;
    InferenceService& m_embeddingService;
    int m_embedThreads;
    std::filesystem::path m_folder; // the library's, where the vectors are spooled
    std::unique_ptr<SQLiteDatabase> m_database;
    std::unique_ptr<VectorStore> m_store;
};

} // namespace kestrova::bench

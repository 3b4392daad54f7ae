// Synthetic libraries for the storage benchmarks: documents of 1,000 chunks of about 500 tokens
// of legal-sounding prose (each document on one of eight subjects), each chunk with a random
// unit vector of 384 floats, written into a temporary database file that lives as long as the
// library.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/VectorStore.h"

namespace kestrova::bench {

inline constexpr std::size_t dimensions = 384;
inline constexpr int chunksPerDocument = 1000;
inline constexpr const char* embeddingModel = "bench-embedding";

class SyntheticLibrary {
public:
    // Builds `documents` documents of 1,000 chunks each; those of the first `vectorDocuments`
    // belong to the Matter "vector-matter", the rest to "general". Keeps the vectors of
    // "vector-matter" in one contiguous array, in the order they were saved.
    SyntheticLibrary(int documents, int vectorDocuments);
    ~SyntheticLibrary();

    VectorStore& store() { return *m_store; }
    SQLiteDatabase& database() { return *m_database; }
    const std::vector<float>& matterVectors() const { return m_matterVectors; }

    // A document of 1,000 chunks that is not in the library.
    std::vector<DocumentChunk> makeChunks(const std::string& documentId);
    std::vector<float> randomUnitVector();

private:
    // One passage on the subject `topic`.
    std::string paragraph(std::size_t topic);
    std::filesystem::path m_folder;
    std::unique_ptr<SQLiteDatabase> m_database;
    std::unique_ptr<VectorStore> m_store;
    std::vector<float> m_matterVectors;
    std::mt19937_64 m_random{20261231};
};

} // namespace kestrova::bench

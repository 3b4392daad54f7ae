/*
 * Reduces parsed chunks to plain strings and pairs, so that a failed assertion prints something
 * readable.
 */
#include "tests/support/ChunkSummary.h"

namespace kestrova::test {

std::vector<std::pair<std::string, std::string>>
badgesAndTexts(const std::vector<DocumentChunk>& chunks) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const DocumentChunk& chunk : chunks) {
        out.emplace_back(chunk.anchor.badgeTitle(), chunk.textContent);
    }
    return out;
}

std::string indexProblems(const std::vector<DocumentChunk>& chunks, const std::string& documentId) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const DocumentChunk& chunk = chunks[i];
        // The message carries only the index and id, so when both look right the chunk's
        // documentId is what differs.
        if (chunk.chunkIndex != static_cast<std::int64_t>(i) ||
            chunk.id != documentId + "_chunk_" + std::to_string(i) ||
            chunk.documentId != documentId) {
            return "chunk " + std::to_string(i) + " has index " + std::to_string(chunk.chunkIndex) +
                   " and id " + chunk.id;
        }
    }
    // An empty chunk list also ends here, as no problem.
    return {};
}

} // namespace kestrova::test

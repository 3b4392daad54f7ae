// What every package fuzz target checks about the chunks a parser returned: non-empty,
// trimmed, valid UTF-8 text, indices 0, 1, 2 ... with matching ids, each chunk's own estimate.
#pragma once

#include <cstdlib>
#include <vector>

#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/UnicodeText.h"

namespace kestrova::fuzz {

inline void checkChunks(const std::vector<DocumentChunk>& chunks, const std::string& documentId) {
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const DocumentChunk& c = chunks[k];
        const std::string& text = c.textContent;
        if (c.chunkIndex != static_cast<std::int64_t>(k) ||
            c.id != documentId + "_chunk_" + std::to_string(k) || text.empty() ||
            unicode::trim(text) != text || unicode::toUtf8(unicode::toUtf16(text)) != text ||
            c.tokenCount != SemanticChunker::estimateTokenCount(text)) {
            std::abort();
        }
    }
}

} // namespace kestrova::fuzz

// Handing a parsed document's anchored units of text to the chunker, as every package parser
// (Office and EPUB) does: join the pieces of a unit, trim it, chunk it with the document's
// running index, and stop between units when the import is cancelled. Stateless; any thread.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct TextUnits {
    // The pieces with the separator between each two (empty pieces included).
    static std::string joined(const std::vector<std::string>& pieces, std::string_view separator);

    // Trims one unit of text and, unless nothing is left, appends its chunks to `chunks`,
    // advancing the document's running chunk index.
    static void appendUnit(std::vector<DocumentChunk>& chunks, std::string_view text,
                           const SemanticAnchor& anchor, const std::string& documentId,
                           int targetTokens, int overlapTokens, std::int64_t& runningIndex);

    // Throws CancellationError when a stop was requested.
    static void checkStop(const std::stop_token& stop);
};

} // namespace kestrova

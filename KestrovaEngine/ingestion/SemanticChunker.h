// The system's one measure of text size (the token estimate) and the cutter that turns one
// anchored section of a document into overlapping chunks of about a target size.
// Thread rules: stateless; every function may run on any thread at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/SemanticAnchor.h"

namespace kestrova {

// A record without fields. Both operations are static, so they can be called on the type or on
// a value (`SemanticChunker().chunkText(...)`) with the same arguments and results.
struct SemanticChunker {
    // User-perceived characters (grapheme clusters) of the trimmed text divided by 4, rounded
    // up; 0 when nothing is left after trimming. Never fails. No model tokenizer is used
    // anywhere in the system: every size, budget and estimate is this number.
    static int estimateTokenCount(std::string_view text);

    // Cuts the text of one section into chunks of about `targetTokens`, neighbours sharing about
    // `overlapTokens`, every chunk carrying `anchor`. `startingIndex` is the document's running
    // chunk index: each chunk takes the current value and advances it by one, so the caller
    // passes the same variable for every section. A text within the target is one chunk,
    // verbatim after trimming; a blank text gives no chunks and leaves the index alone.
    // A target below 1 counts as 1; the overlap is clamped to 0 ... target - 1. Never fails.
    static std::vector<DocumentChunk> chunkText(std::string_view text,
                                                const std::string& documentId,
                                                const SemanticAnchor& anchor, int targetTokens,
                                                int overlapTokens, std::int64_t& startingIndex);

    bool operator==(const SemanticChunker&) const = default;
};

} // namespace kestrova

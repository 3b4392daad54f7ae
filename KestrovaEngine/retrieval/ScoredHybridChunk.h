// One passage of a hybrid retrieval with its fused score and its place in each ranking.
#pragma once

#include <optional>

#include "KestrovaEngine/model/DocumentChunk.h"

namespace kestrova {

struct ScoredHybridChunk {
    DocumentChunk chunk;
    float score = 0;
    std::optional<int> denseRank;  // 1-based in the vector ranking; absent when not a counted hit
    std::optional<int> sparseRank; // 1-based in the full-text ranking; absent when not a hit

    bool operator==(const ScoredHybridChunk&) const = default;
};

} // namespace kestrova

// Chunks collected in blocks and handed out as one vector of exactly their number. A vector
// grown chunk by chunk holds up to twice the room its chunks need and, each time it moves to a
// larger buffer, both buffers at once: for the 100,000 chunks of a 200 MB text that is tens of
// megabytes held for nothing while the whole text is still in memory. The large blocks the list
// fills are mappings of their own (see MappedPagesAllocator), so that each goes back to the
// system as its chunks move on.
// Thread rules: a value type; one thread uses a list at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/platform/MappedPagesAllocator.h"

namespace kestrova {

class ChunkList final {
public:
    void push_back(DocumentChunk chunk);
    // Takes over the chunks, in order after those already held.
    void append(std::vector<DocumentChunk>&& chunks);
    std::size_t size() const { return m_size; }

    // Every chunk in order, in a vector of exactly their number; each block is released once
    // its chunks have moved, so the list and the result never both hold all of them.
    std::vector<DocumentChunk> take() &&;

private:
    // Most lists hold a few chunks: their first block is small, and so comes from the heap.
    static constexpr std::size_t firstBlockSize = 64;
    static constexpr std::size_t blockSize = 1024;
    // A block the list fills itself, or a vector handed over whole (the other one empty).
    struct Block {
        std::vector<DocumentChunk, MappedPagesAllocator<DocumentChunk>> filled;
        std::vector<DocumentChunk> adopted;
    };
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
};

} // namespace kestrova

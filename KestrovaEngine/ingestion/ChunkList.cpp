/*
 * Gathers chunks into blocks whose buffers never grow, then moves them into one vector in the
 * order they came. Small batches are copied into the current block by moving each chunk, large
 * ones are kept as the vector they arrived in.
 */
#include "KestrovaEngine/ingestion/ChunkList.h"

#include <iterator>
#include <type_traits>

namespace kestrova {

void ChunkList::push_back(DocumentChunk chunk) {
    // After an adopted block, `filled` has size and capacity 0, so the test holds and a new block
    // starts, which keeps the order.
    if (m_blocks.empty() || m_blocks.back().filled.size() == m_blocks.back().filled.capacity()) {
        const std::size_t room = m_blocks.empty() ? firstBlockSize : blockSize;
        m_blocks.emplace_back().filled.reserve(room);
    }
    m_blocks.back().filled.push_back(std::move(chunk));
    ++m_size;
}

void ChunkList::append(std::vector<DocumentChunk>&& chunks) {
    if (chunks.size() >= blockSize) {
        // Large enough to be a block of its own, as it is.
        m_size += chunks.size();
        m_blocks.emplace_back().adopted = std::move(chunks);
        return;
    }
    for (DocumentChunk& chunk : chunks) {
        push_back(std::move(chunk));
    }
    chunks.clear();
}

std::vector<DocumentChunk> ChunkList::take() && {
    // A lone adopted vector is handed back without moving its chunks.
    if (m_blocks.size() == 1 && m_blocks.front().filled.empty()) {
        return std::move(m_blocks.front().adopted);
    }
    std::vector<DocumentChunk> all;
    all.reserve(m_size);
    auto move = [&all](auto& block) {
        all.insert(all.end(), std::make_move_iterator(block.begin()),
                   std::make_move_iterator(block.end()));
        // Swapping with an empty temporary frees the buffer, which clear() would keep.
        std::remove_reference_t<decltype(block)>().swap(block);
    };
    for (Block& block : m_blocks) {
        move(block.filled);
        move(block.adopted);
    }
    m_blocks.clear();
    m_size = 0;
    return all;
}

} // namespace kestrova

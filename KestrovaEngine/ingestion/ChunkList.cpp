#include "KestrovaEngine/ingestion/ChunkList.h"

#include <iterator>

namespace kestrova {

void ChunkList::push_back(DocumentChunk chunk) {
    if (m_blocks.empty() || m_blocks.back().size() == m_blocks.back().capacity()) {
        m_blocks.emplace_back().reserve(blockSize);
    }
    m_blocks.back().push_back(std::move(chunk));
    ++m_size;
}

void ChunkList::append(std::vector<DocumentChunk>&& chunks) {
    if (chunks.size() >= blockSize) {
        // Large enough to be a block of its own, as it is.
        m_size += chunks.size();
        m_blocks.push_back(std::move(chunks));
        return;
    }
    for (DocumentChunk& chunk : chunks) {
        push_back(std::move(chunk));
    }
    chunks.clear();
}

std::vector<DocumentChunk> ChunkList::take() && {
    if (m_blocks.size() == 1 && m_blocks.front().size() == m_blocks.front().capacity()) {
        return std::move(m_blocks.front());
    }
    std::vector<DocumentChunk> all;
    all.reserve(m_size);
    for (std::vector<DocumentChunk>& block : m_blocks) {
        all.insert(all.end(), std::make_move_iterator(block.begin()),
                   std::make_move_iterator(block.end()));
        std::vector<DocumentChunk>().swap(block);
    }
    m_blocks.clear();
    m_size = 0;
    return all;
}

} // namespace kestrova

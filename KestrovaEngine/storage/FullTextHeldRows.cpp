/*
 * The pieces from the read ahead are never edited: a removed row is masked by its rowid, and a new
 * row goes into a separate map. Lookups and full walks therefore combine the unmasked rows of the
 * pieces with the added ones.
 */
#include "KestrovaEngine/storage/FullTextHeldRows.h"

namespace kestrova {

FullTextHeldRows::FullTextHeldRows(std::vector<FullTextRowSlices::Rows> pieces)
    : m_pieces(std::move(pieces)) {
}

template <typename Found>
void FullTextHeldRows::forEachReadRowOf(const std::string& chunkId, Found&& found) const {
    for (const FullTextRowSlices::Rows& piece : m_pieces) {
        piece.forEachRowOf(chunkId, [&](std::int64_t rowid) {
            if (!m_removed.contains(rowid)) {
                found(rowid);
            }
        });
    }
}

std::vector<std::int64_t> FullTextHeldRows::rowsOfChunk(const std::string& chunkId) const {
    std::vector<std::int64_t> rowids;
    forEachReadRowOf(chunkId, [&](std::int64_t rowid) { rowids.push_back(rowid); });
    for (auto [it, end] = m_added.equal_range(chunkId); it != end; ++it) {
        rowids.push_back(it->second.first);
    }
    return rowids;
}

// Rows from the pieces can only be masked, while rows added later are erased outright.
void FullTextHeldRows::removeChunk(const std::string& chunkId) {
    std::vector<std::int64_t> read;
    forEachReadRowOf(chunkId, [&](std::int64_t rowid) { read.push_back(rowid); });
    m_removed.insert(read.begin(), read.end());
    m_added.erase(chunkId);
}

// The mask applies to the pieces alone, so a rowid that was removed and is then used again shows
// up with its new chunk. Adding the same row twice keeps two entries.
void FullTextHeldRows::add(std::int64_t rowid, const std::string& chunkId,
                           const std::string& documentId) {
    m_added.emplace(chunkId, std::pair{rowid, documentId});
}

void FullTextHeldRows::forEach(
    const std::function<void(std::int64_t, std::string_view, std::string_view)>& row) const {
    for (const FullTextRowSlices::Rows& piece : m_pieces) {
        piece.forEach([&](std::int64_t rowid, std::string_view chunk, std::string_view document) {
            if (!m_removed.contains(rowid)) {
                row(rowid, chunk, document);
            }
        });
    }
    // Added rows come after all pieces and in no set order.
    for (const auto& [chunk, added] : m_added) {
        row(added.first, chunk, added.second);
    }
}

} // namespace kestrova

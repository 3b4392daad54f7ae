#include "KestrovaEngine/storage/FullTextHeldRows.h"

#include <algorithm>

namespace kestrova {
namespace {

// Calls `row` with each row of a piece.
template <typename Row> void forEachRowOf(const FullTextRowSlices::Rows& piece, Row&& row) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < piece.rowids.size(); ++i) {
        const std::size_t chunkEnd = piece.ends[2 * i];
        const std::size_t documentEnd = piece.ends[2 * i + 1];
        const std::string_view ids(piece.ids);
        row(piece.rowids[i], ids.substr(start, chunkEnd - start),
            ids.substr(chunkEnd, documentEnd - chunkEnd));
        start = documentEnd;
    }
}

} // namespace

FullTextHeldRows::FullTextHeldRows(std::vector<FullTextRowSlices::Rows> pieces)
    : m_pieces(std::move(pieces)) {
}

template <typename Found> void FullTextHeldRows::forEachReadRowOf(const std::string& chunkId,
                                                                  Found&& found) const {
    const std::size_t hash = std::hash<std::string_view>()(chunkId);
    for (const FullTextRowSlices::Rows& piece : m_pieces) {
        auto it = std::lower_bound(piece.byChunk.begin(), piece.byChunk.end(),
                                   std::pair<std::size_t, std::uint32_t>{hash, 0});
        for (; it != piece.byChunk.end() && it->first == hash; ++it) {
            const std::size_t row = it->second;
            const std::size_t start = row == 0 ? 0 : piece.ends[2 * row - 1];
            const std::string_view chunk =
                std::string_view(piece.ids).substr(start, piece.ends[2 * row] - start);
            const std::int64_t rowid = piece.rowids[row];
            if (chunk == chunkId && !m_removed.contains(rowid)) {
                found(rowid);
            }
        }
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

void FullTextHeldRows::removeChunk(const std::string& chunkId) {
    std::vector<std::int64_t> read;
    forEachReadRowOf(chunkId, [&](std::int64_t rowid) { read.push_back(rowid); });
    m_removed.insert(read.begin(), read.end());
    m_added.erase(chunkId);
}

void FullTextHeldRows::add(std::int64_t rowid, const std::string& chunkId,
                           const std::string& documentId) {
    m_added.emplace(chunkId, std::pair{rowid, documentId});
}

void FullTextHeldRows::forEach(
    const std::function<void(std::int64_t, std::string_view, std::string_view)>& row) const {
    for (const FullTextRowSlices::Rows& piece : m_pieces) {
        forEachRowOf(piece, [&](std::int64_t rowid, std::string_view chunk,
                                std::string_view document) {
            if (!m_removed.contains(rowid)) {
                row(rowid, chunk, document);
            }
        });
    }
    for (const auto& [chunk, added] : m_added) {
        row(added.first, chunk, added.second);
    }
}

} // namespace kestrova

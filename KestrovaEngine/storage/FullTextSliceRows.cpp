/*
 * Packs a slice's rows into a few flat buffers: ids of differing length lie end to end in one
 * string, and a parallel vector of end offsets cuts them apart again. The builder appends row by
 * row; take() then copies the buffers out and sorts a hash index over the copy, which lookups by
 * chunk id search in halves.
 */
#include "KestrovaEngine/storage/FullTextSliceRows.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kestrova {
namespace {

// A vector holding exactly the elements of `from`, with no room beyond them.
template <typename T> std::vector<T> exactCopy(const std::vector<T>& from) {
    return std::vector<T>(from.begin(), from.end());
}

// An entry starts where the one before it ends: with ends {3, 7}, index 1 gives the 4 bytes from
// offset 3. The view points into `ids` and lasts only until that string changes.
std::string_view entry(const std::string& ids, const std::vector<std::uint32_t>& ends,
                       std::size_t index) {
    const std::size_t start = index == 0 ? 0 : ends[index - 1];
    return std::string_view(ids).substr(start, ends[index] - start);
}

} // namespace

bool FullTextSliceRows::Builder::add(std::int64_t rowid, std::string_view chunkId,
                                    std::string_view documentId) {
    // End offsets are 32-bit. Subtracting from the limit cannot wrap, as a sum could, and both
    // checks come before the first append, so a refused row leaves the parallel vectors in step.
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    if (chunkId.size() > most - m_chunkIds.size() ||
        documentId.size() > most - m_documentIds.size()) {
        return false;
    }
    m_rowids.push_back(rowid);
    m_chunkIds.append(chunkId);
    m_chunkEnds.push_back(static_cast<std::uint32_t>(m_chunkIds.size()));
    // A document's rows were written together: only a change of document adds its id.
    if (m_documentEnds.empty() ||
        entry(m_documentIds, m_documentEnds, m_documentEnds.size() - 1) != documentId) {
        m_documentIds.append(documentId);
        m_documentEnds.push_back(static_cast<std::uint32_t>(m_documentIds.size()));
    }
    // Documents A, A, B give 0, 0, 1; if A came back after B, it would be stored again as 2.
    m_documentOf.push_back(static_cast<std::uint32_t>(m_documentEnds.size() - 1));
    return true;
}

FullTextSliceRows FullTextSliceRows::Builder::take() {
    FullTextSliceRows piece;
    piece.m_rowids = exactCopy(m_rowids);
    piece.m_chunkIds = std::string(m_chunkIds.begin(), m_chunkIds.end());
    piece.m_chunkEnds = exactCopy(m_chunkEnds);
    piece.m_documentIds = std::string(m_documentIds.begin(), m_documentIds.end());
    piece.m_documentEnds = exactCopy(m_documentEnds);
    piece.m_documentOf = exactCopy(m_documentOf);
    piece.m_byChunk.reserve(piece.m_rowids.size());
    for (std::size_t row = 0; row < piece.m_rowids.size(); ++row) {
        piece.m_byChunk.emplace_back(hashOf(piece.chunkOf(row)), static_cast<std::uint32_t>(row));
    }
    // Pairs sort by hash, then row, so rows sharing a hash stay in rowid order if they were added
    // so.
    std::sort(piece.m_byChunk.begin(), piece.m_byChunk.end());
    for (auto* ends : {&m_chunkEnds, &m_documentEnds, &m_documentOf}) {
        ends->clear();
    }
    m_rowids.clear();
    m_chunkIds.clear();
    m_documentIds.clear();
    return piece;
}

std::uint32_t FullTextSliceRows::hashOf(std::string_view chunkId) {
    // Rows whose ids share the hash are told apart by their ids.
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(chunkId));
}

std::vector<FullTextSliceRows::HashedRow>::const_iterator
FullTextSliceRows::lowerBound(std::uint32_t hash) const {
    // Row 0 is the smallest second member, so this lands on the first pair with the hash, or where
    // it would stand.
    return std::lower_bound(m_byChunk.begin(), m_byChunk.end(), HashedRow{hash, 0});
}

std::string_view FullTextSliceRows::chunkOf(std::size_t row) const {
    return entry(m_chunkIds, m_chunkEnds, row);
}

std::string_view FullTextSliceRows::documentOf(std::size_t row) const {
    return entry(m_documentIds, m_documentEnds, m_documentOf[row]);
}

} // namespace kestrova

// The rows of the full-text row map that one slice of the read ahead gave (see
// FullTextRowSlices), held compactly until the map moves into its TEMP table: each row's rowid
// and chunk id, its document id as an index into the distinct ids of the slice (a document's
// rows lie together), and the rows under a 32-bit hash of their chunk ids, sorted, so that a
// chunk's rows are found without an index built on the save's path. About 70 bytes a row with
// the store's own ids: the rows of a large library are held while an import parses and stores
// its file beside them.
// Thread rules: a value; a Builder belongs to one reader at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

class FullTextSliceRows final {
public:
    // Collects a slice's rows in buffers that keep their room from slice to slice, then hands
    // them over in allocations of exactly their size: growing and shrinking the held buffers
    // themselves would leave free room scattered among them, as large as the rows again.
    class Builder final {
    public:
        // False, adding nothing, when the slice cannot hold the row: its ids would pass 4 GiB
        // (only a file made elsewhere could hold such ids; the map is then read with SQL).
        bool add(std::int64_t rowid, std::string_view chunkId, std::string_view documentId);
        // The rows added since the last take; the builder is then empty again.
        FullTextSliceRows take();

    private:
        std::vector<std::int64_t> m_rowids;
        std::string m_chunkIds;
        std::vector<std::uint32_t> m_chunkEnds;
        std::string m_documentIds;
        std::vector<std::uint32_t> m_documentEnds;
        std::vector<std::uint32_t> m_documentOf;
    };

    std::size_t size() const { return m_rowids.size(); }

    // Calls `row(rowid, chunkId, documentId)` for every row, in rowid order.
    template <typename Row> void forEach(Row&& row) const {
        for (std::size_t i = 0; i < m_rowids.size(); ++i) {
            row(m_rowids[i], chunkOf(i), documentOf(i));
        }
    }

    // Calls `found(rowid)` for every row of the chunk id.
    template <typename Found> void forEachRowOf(std::string_view chunkId, Found&& found) const {
        const std::uint32_t hash = hashOf(chunkId);
        auto it = lowerBound(hash);
        for (; it != m_byChunk.end() && it->first == hash; ++it) {
            if (chunkOf(it->second) == chunkId) {
                found(m_rowids[it->second]);
            }
        }
    }

private:
    using HashedRow = std::pair<std::uint32_t, std::uint32_t>; // chunk id's hash, row

    static std::uint32_t hashOf(std::string_view chunkId);
    std::vector<HashedRow>::const_iterator lowerBound(std::uint32_t hash) const;
    std::string_view chunkOf(std::size_t row) const;
    std::string_view documentOf(std::size_t row) const;

    std::vector<std::int64_t> m_rowids;
    std::string m_chunkIds;                 // one after the other,
    std::vector<std::uint32_t> m_chunkEnds; // each ending here
    std::string m_documentIds;              // the distinct ones, likewise
    std::vector<std::uint32_t> m_documentEnds;
    std::vector<std::uint32_t> m_documentOf; // each row's index into them
    std::vector<HashedRow> m_byChunk;
};

} // namespace kestrova

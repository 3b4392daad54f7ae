// The full-text row map held in memory as the read ahead gave it, with the rows that saves have
// removed and added since. A save finds a chunk's rows here through the hashes of chunk ids the
// readers sorted (see FullTextSliceRows), so the first import after opening a large library
// does not wait for 200,000 rows to be written into the TEMP table and indexed (a few hundred
// milliseconds on a loaded machine). Searches within documents and deletions query the map with
// SQL: the rows go into the table when they first do.
// Thread rules: a value the row map owns; used only under the database's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "KestrovaEngine/storage/FullTextRowSlices.h"

namespace kestrova {

class FullTextHeldRows final {
public:
    explicit FullTextHeldRows(std::vector<FullTextRowSlices::Rows> pieces);
    FullTextHeldRows(const FullTextHeldRows&) = delete;
    FullTextHeldRows& operator=(const FullTextHeldRows&) = delete;

    // The rowids of every row of the chunk id.
    std::vector<std::int64_t> rowsOfChunk(const std::string& chunkId) const;
    // Forgets every row of the chunk id.
    void removeChunk(const std::string& chunkId);
    void add(std::int64_t rowid, const std::string& chunkId, const std::string& documentId);
    // How many rows were removed or added since the read ahead.
    std::size_t changes() const { return m_removed.size() + m_added.size(); }
    // Every row held: rowid, chunk id, document id.
    void forEach(
        const std::function<void(std::int64_t, std::string_view, std::string_view)>& row) const;

private:
    // Calls `found` with the rowid of each row of the chunk id that the read ahead gave and no
    // save has removed.
    template <typename Found> void forEachReadRowOf(const std::string& chunkId, Found&& found) const;

    std::vector<FullTextRowSlices::Rows> m_pieces;
    std::unordered_set<std::int64_t> m_removed; // rows of m_pieces no longer in the table
    // Rows added since, by chunk id: rowid and document id.
    std::unordered_multimap<std::string, std::pair<std::int64_t, std::string>> m_added;
};

} // namespace kestrova

// The length in tokens of every full-text row, by rowid, kept in memory between searches: BM25
// weighs each row by its length, and FTS5 looks it up with one statement per row, which is most
// of the cost of ranking every row of a large library. 4 bytes per rowid up to the largest one
// (800 KB for 200,000 rows); not kept when the rowids are too sparse or too many. Valid for one
// state of the database only: every write of the full-text table drops it.
// Thread rules: not thread-safe; the store uses it only while it holds the database's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova {

class FullTextRowLengths final {
public:
    static constexpr std::uint32_t unknown = 0xffffffffu;
    // At most this many rowids are kept (64 MiB).
    static constexpr std::int64_t maximumRowids = 16 * 1024 * 1024;

    // The lengths at `version`, read from chunks_fts_docsize when they are not held; null when
    // the table keeps no lengths or they would not fit the bound.
    const std::vector<std::uint32_t>* at(SQLiteDatabase& database, const DatabaseVersion& version,
                                         const rows::Operation& op);
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        m_version.advance(before, now);
    }
    void clear();

private:
    DerivedVersion m_version;
    bool m_usable = false;
    std::vector<std::uint32_t> m_lengths; // by rowid; `unknown` where there is no row
};

} // namespace kestrova

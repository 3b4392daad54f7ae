/*
 * Loads the token count of each full-text row into one vector indexed by rowid and answers from it
 * while the database version stays the same. After a change it drops the vector, checks the rowid
 * range, then fills a new one in a single scan. A refusal is remembered for its version as well.
 */
#include "KestrovaEngine/storage/FullTextRowLengths.h"

#include <sqlite3.h>

#include "KestrovaEngine/storage/FullTextTable.h"

namespace kestrova {
namespace {

// The sum of the per-column token counts of a docsize record (varints), as FTS5 adds them for
// a whole row; `unknown` for a record that ends inside a varint.
std::uint32_t rowLength(const unsigned char* bytes, int size) {
    std::uint64_t total = 0;
    int at = 0;
    while (at < size) {
        std::uint64_t value = 0;
        if (!fulltext::readVarint(bytes, size, at, value)) {
            return FullTextRowLengths::unknown;
        }
        total += value;
    }
    // A total of 0xffffffff or more would collide with the marker or be cut to 32 bits, so it
    // becomes `unknown`. Column counts of 5, 120 and 3 give 128; an empty record gives 0.
    return total < FullTextRowLengths::unknown ? static_cast<std::uint32_t>(total)
                                               : FullTextRowLengths::unknown;
}

} // namespace

const std::vector<std::uint32_t>* FullTextRowLengths::at(SQLiteDatabase& database,
                                                         const DatabaseVersion& version,
                                                         const rows::Operation& op) {
    if (m_version.isCurrent(version)) {
        return m_usable ? &m_lengths : nullptr;
    }
    // Drops the version before reading, so an error thrown halfway leaves no partly filled vector
    // that passes for current.
    clear();
    std::optional<SQLiteDatabase::Statement> bounds;
    try {
        bounds.emplace(rows::prepareOrThrow(
            database, "SELECT count(*), max(id) FROM main.chunks_fts_docsize;", op));
    } catch (const std::exception&) {
        m_version.set(version); // a table without lengths: FTS5 works them out row by row
        return nullptr;
    }
    rows::stepRead(database, bounds->handle(), op);
    const std::int64_t count = sqlite3_column_int64(bounds->handle(), 0);
    const std::int64_t largest = sqlite3_column_int64(bounds->handle(), 1);
    bounds.reset();
    // With 100 rows the largest rowid may be 1224, and 1225 is refused as too sparse. An empty
    // table has a NULL maximum, read as 0, and yields one `unknown` entry.
    if (largest < 0 || largest >= maximumRowids || largest > 2 * count + 1024) {
        m_version.set(version);
        return nullptr;
    }
    m_lengths.assign(static_cast<std::size_t>(largest) + 1, unknown);
    SQLiteDatabase::Statement s =
        rows::prepareOrThrow(database, "SELECT id, sz FROM main.chunks_fts_docsize;", op);
    while (rows::stepRead(database, s.handle(), op)) {
        const std::int64_t rowid = sqlite3_column_int64(s.handle(), 0);
        // The check above bounds only the largest rowid; a negative one would index outside the
        // vector.
        if (rowid >= 0 && rowid <= largest) {
            m_lengths[static_cast<std::size_t>(rowid)] =
                rowLength(static_cast<const unsigned char*>(sqlite3_column_blob(s.handle(), 1)),
                          sqlite3_column_bytes(s.handle(), 1));
        }
    }
    m_usable = true;
    m_version.set(version);
    return &m_lengths;
}

void FullTextRowLengths::clear() {
    m_version.invalidate();
    m_usable = false;
    m_lengths.clear();
    m_lengths.shrink_to_fit();
}

} // namespace kestrova

// A connection-local index of the full-text table: the rowid, chunk id and document id of every
// row of chunks_fts, in a TEMP table that is never part of the file. FTS5 cannot look a row up
// by an unindexed column, so without it each chunk saved or deleted scans the whole full-text
// table; with it the rows of a chunk or a document are found by index and deleted by rowid.
// The map mirrors the file exactly: it is rebuilt from chunks_fts whenever the database may have
// changed behind it, and the store writes it in the same transactions as the rows it mirrors.
// The rows read ahead when the store opens stay in memory (FullTextHeldRows), where saves find
// and change them, until SQL first needs the table; a rollback drops them.
// Thread rules: use only while holding the database's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/FullTextHeldRows.h"
#include "KestrovaEngine/storage/FullTextRowSlices.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "KestrovaEngine/storage/StoredRows.h"

namespace kestrova {

class FullTextRowMap final {
public:
    explicit FullTextRowMap(SQLiteDatabase& database) : m_database(database) {}
    ~FullTextRowMap();
    FullTextRowMap(const FullTextRowMap&) = delete;
    FullTextRowMap& operator=(const FullTextRowMap&) = delete;

    // Starts reading the map's rows from the library file on read-only connections of its
    // own, off the caller's thread and without the database's lock, in slices (see
    // FullTextRowSlices): reading the content table of a large library is most of a rebuild,
    // and the first import or search would otherwise pay it. The first rebuild takes what was
    // read when the table is still as it was then, reading the slices nobody has begun itself,
    // and reads the table itself otherwise. Called by the store when it opens; does nothing
    // for a database without a file.
    void prefetch();

    // True when the map mirrors the file at `now`.
    bool isCurrent(const DatabaseVersion& now) const { return m_version.isCurrent(now); }
    // Reads the map anew from chunks_fts, inside the caller's transaction: from the content table
    // FTS5 keeps for it when the table is declared as the schema declares it, so that no chunk's
    // text is copied. The rows read ahead stay in memory (see FullTextHeldRows) until
    // ensureTable(); rows read now go into the TEMP table.
    void rebuild();
    // Makes the TEMP table hold the map, inside the caller's transaction: what SQL that reads
    // the map (a search within documents, a deletion) needs first.
    void ensureTable();
    bool hasTable() const { return !m_held; }
    // After a transaction in which the store kept the map in step with chunks_fts.
    void markCurrent(const DatabaseVersion& now) { m_version.set(now); }
    // Rows held in memory may hold the changes of a transaction rolled back: they go too.
    void invalidate() {
        m_version.invalidate();
        m_held.reset();
    }
    // After a write that cannot touch chunks_fts.
    void advance(const DatabaseVersion& before, const DatabaseVersion& now) {
        m_version.advance(before, now);
    }

    // True when chunks_fts is the schema's own table, with the content table FTS5 makes for it.
    static bool tableIsKnown(SQLiteDatabase& database);

    // True when the file holds no trigger other than the chunk trigger of the schema, with the
    // schema's own text: only then may the store do the trigger's work itself.
    bool fileTriggersAreKnown();

    // The full-text writes of one transaction; statements are compiled once and reused.
    class Writer final {
    public:
        explicit Writer(FullTextRowMap& map);
        // Deletes every full-text row of the chunk id (what "DELETE FROM chunks_fts WHERE
        // chunk_id = ?" deletes).
        // `beforeRemoving`, when given, sees each row's rowid while the row is still there.
        void removeChunkRows(const std::string& chunkId, const rows::Operation& op,
                             const std::function<void(std::int64_t)>& beforeRemoving = {});
        // Records the full-text row just inserted.
        void addRow(std::int64_t rowid, const std::string& chunkId, const std::string& documentId,
                    const rows::Operation& op);
        // Deletes the full-text rows selected by `selectRowids` (a query of map rowids with one
        // placeholder, bound to `value`), first building the map's index of document ids.
        void removeSelected(const std::string& selectRowids, const std::string& value,
                            const rows::Operation& op);

    private:
        // The statements on the TEMP table, compiled once the map is there.
        struct TableStatements {
            SQLiteDatabase::Statement selectByChunk;
            SQLiteDatabase::Statement deleteMapped;
            SQLiteDatabase::Statement insertMapped;
        };
        TableStatements& table();
        void removeRows(const std::vector<std::int64_t>& rowids, const rows::Operation& op);
        FullTextRowMap& m_map;
        SQLiteDatabase& m_database;
        SQLiteDatabase::Statement m_deleteFullText;
        std::optional<TableStatements> m_table;
    };

    // Map rowids of the rows that deleting a document removes: its own full-text rows and
    // those of the chunks that the cascade deletes (the trigger's work).
    static const std::string documentRowsQuery;
    // The same for every document of a Matter.
    static const std::string matterRowsQuery;

    // Turns the file's triggers off on this connection for its life, and on again after. The
    // file keeps them; TEMP triggers would still run.
    class TriggerSuspension final {
    public:
        explicit TriggerSuspension(SQLiteDatabase& database);
        ~TriggerSuspension();
        TriggerSuspension(const TriggerSuspension&) = delete;
        TriggerSuspension& operator=(const TriggerSuspension&) = delete;

    private:
        SQLiteDatabase& m_database;
    };

private:
    // The rows read ahead when they are still the table's; none when they are not (or there are
    // none) and the table must be read.
    std::optional<std::vector<FullTextRowSlices::Rows>> takePrefetched();

    // The rows saves change while they are held in memory before the map moves into the TEMP
    // table: beyond this, memory would grow with a large import.
    static constexpr std::size_t heldChangesBound = 4096;

    SQLiteDatabase& m_database;
    DerivedVersion m_version;
    std::unique_ptr<FullTextHeldRows> m_held; // the map, while the TEMP table does not hold it
    std::unique_ptr<FullTextRowSlices> m_readAhead; // until the first rebuild takes its rows
};

} // namespace kestrova

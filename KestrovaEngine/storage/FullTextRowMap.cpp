/*
 * Keeps, for one connection, which full-text rowid belongs to which chunk and document, either as
 * rows in memory or as a TEMP table. A rebuild takes the rows read ahead if the index state still
 * matches, and otherwise fills the table with a fresh SELECT. The writer works on whichever form
 * is current and moves the map into the table when SQL needs it or too many changes pile up; only
 * a rebuild or an invalidation ends that. Map and chunks_fts must change in the same transaction,
 * or lookups by chunk would miss rows.
 */
#include "KestrovaEngine/storage/FullTextRowMap.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "KestrovaEngine/storage/FullTextReaders.h"
#include "KestrovaEngine/storage/Schema.h"

namespace kestrova {
namespace {

constexpr rows::Operation rebuildOp{
    12, "Failed to prepare FTS delete statement: ", "Failed to delete old FTS entry: "};

// The text of a definition without case, white space, "IF NOT EXISTS" and a trigger's implied
// "FOR EACH ROW", so that the same definition written by another tool compares equal.
std::string normalizedSql(std::string_view sql) {
    // "CREATE TRIGGER IF NOT EXISTS T" becomes "createtriggert". Only the first occurrence of each
    // noise phrase is removed, and white space and case inside quoted text are lost too, so the
    // result serves for comparison and not for execution.
    std::string out;
    for (char c : sql) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    for (const std::string_view noise :
         {std::string_view("ifnotexists"), std::string_view("foreachrow")}) {
        if (const std::size_t at = out.find(noise); at != std::string::npos) {
            out.erase(at, noise.size());
        }
    }
    return out;
}

std::string schemaTriggerText() {
    const std::string_view script = schema::script;
    const std::size_t start = script.find("CREATE TRIGGER");
    // The search for "END;" passes over the semicolons inside the trigger body. Adding 3 keeps
    // "END" but not its semicolon, because sqlite_master stores definitions without the final one.
    const std::size_t end = script.find("END;", start);
    return normalizedSql(script.substr(start, end + 3 - start));
}

std::string schemaFullTextTableText() {
    const std::string_view script = schema::script;
    const std::size_t start = script.find("CREATE VIRTUAL TABLE");
    const std::size_t end = script.find(");", start);
    return normalizedSql(script.substr(start, end + 1 - start));
}

// True when chunks_fts is the schema's own table and FTS5 keeps its columns in the content
// table it makes for it: then that table holds exactly the full-text rows, and reading only
// its first two columns spares copying every chunk's text through the virtual table.
bool contentTableIsKnown(SQLiteDatabase& database) {
    static const std::string expected[] = {
        schemaFullTextTableText(),
        normalizedSql("CREATE TABLE 'chunks_fts_content'(id INTEGER PRIMARY KEY, c0, c1, c2)")};
    const char* names[] = {"chunks_fts", "chunks_fts_content"};
    for (int i = 0; i < 2; ++i) {
        SQLiteDatabase::Statement statement = rows::prepareOrThrow(
            database, "SELECT sql FROM main.sqlite_master WHERE name = ?;", rebuildOp);
        rows::Binder(statement.handle()).text(names[i]).check(database, rebuildOp);
        // A missing entry counts as unknown, just like a differing definition; callers then read
        // through the virtual table instead.
        if (!rows::stepRead(database, statement.handle(), rebuildOp) ||
            normalizedSql(rows::columnText(statement.handle(), 0)) != expected[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Must run while the document and its chunks are still in the file, since the second branch finds
// the chunk ids through them. Both uses of ?1 share one binding, and a row that meets both
// conditions is returned once.
const std::string FullTextRowMap::documentRowsQuery =
    "SELECT fts_rowid FROM temp.kestrova_fts_rows WHERE document_id = ?1 OR chunk_id IN "
    "(SELECT c.id FROM main.document_chunks c JOIN main.documents d ON d.id = c.document_id "
    "WHERE d.id = ?1);";

const std::string FullTextRowMap::matterRowsQuery =
    "SELECT fts_rowid FROM temp.kestrova_fts_rows WHERE document_id IN (SELECT id FROM "
    "main.documents WHERE matter_id = ?1) OR chunk_id IN (SELECT c.id FROM main.document_chunks c "
    "JOIN main.documents d ON d.id = c.document_id WHERE d.matter_id = ?1);";

FullTextRowMap::~FullTextRowMap() = default; // stops and joins the read ahead

// A second call while a read ahead is pending does nothing. For the reader count, 16 cores give 4,
// 6 give 3, and an undetectable count, reported as 0, still gives 1.
void FullTextRowMap::prefetch() {
    const char* file = sqlite3_db_filename(m_database.rawHandle(), "main");
    if (!file || !*file || m_readAhead) {
        return;
    }
    // Half the cores, at most four: the reading is spread without crowding out the machine.
    const unsigned readers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    m_readAhead = std::make_unique<FullTextRowSlices>(file, readers);
}

std::optional<std::vector<FullTextRowSlices::Rows>> FullTextRowMap::takePrefetched() {
    // Moving the pointer out empties the member whatever follows, so one read ahead serves at most
    // one rebuild and is destroyed on return.
    const std::unique_ptr<FullTextRowSlices> readAhead = std::move(m_readAhead);
    if (!readAhead || !contentTableIsKnown(m_database)) {
        return std::nullopt;
    }
    // Read on the store's own connection, so it includes writes made earlier in the current
    // transaction; finish() gets it to judge the rows by.
    const std::optional<std::string> state = fullTextIndexState(m_database.rawHandle());
    // The read ahead takes no lock: sharing its reading under ours is safe.
    return state ? readAhead->finish(*state) : std::nullopt;
}

// Does not mark the map as current: the caller does that with markCurrent(), and until then
// isCurrent() does not reflect the new rows.
void FullTextRowMap::rebuild() {
    m_held.reset();
    if (std::optional<std::vector<FullTextRowSlices::Rows>> pieces = takePrefetched()) {
        // A TEMP table from an earlier rebuild may still exist and be out of date. hasTable() is
        // false while rows are held, and ensureTable() drops the old table before filling a new
        // one.
        m_held = std::make_unique<FullTextHeldRows>(std::move(*pieces));
        return;
    }
    // The table changed since the read ahead (or was never read): read it now.
    // Columns without a declared type keep every value exactly as chunks_fts holds it, so
    // comparisons against the map behave as comparisons against the full-text table. The chunk
    // index is built after the rows are in, much faster for a large library; the document index
    // only when a deletion first needs it (an import never does).
    const std::string source = contentTableIsKnown(m_database)
                                   ? "SELECT id, c0, c1 FROM main.chunks_fts_content;"
                                   : "SELECT rowid, chunk_id, document_id FROM main.chunks_fts;";
    // Dropping the table also drops its indexes, including the one on document ids, which
    // removeSelected() creates again when needed.
    m_database.execute("DROP TABLE IF EXISTS temp.kestrova_fts_rows;"
                       "CREATE TEMP TABLE kestrova_fts_rows (fts_rowid INTEGER PRIMARY KEY, "
                       "chunk_id, document_id);"
                       "INSERT INTO temp.kestrova_fts_rows (fts_rowid, chunk_id, document_id) " +
                       source +
                       "CREATE INDEX temp.kestrova_fts_rows_chunk ON kestrova_fts_rows "
                       "(chunk_id);");
}

void FullTextRowMap::ensureTable() {
    if (!m_held) {
        return;
    }
    m_database.execute("DROP TABLE IF EXISTS temp.kestrova_fts_rows;"
                       "CREATE TEMP TABLE kestrova_fts_rows (fts_rowid INTEGER PRIMARY KEY, "
                       "chunk_id, document_id);");
    {
        SQLiteDatabase::Statement insert =
            rows::prepareOrThrow(m_database,
                                 "INSERT INTO temp.kestrova_fts_rows (fts_rowid, chunk_id, "
                                 "document_id) VALUES (?, ?, ?);",
                                 rebuildOp);
        m_held->forEach([&](std::int64_t rowid, std::string_view chunk, std::string_view document) {
            sqlite3_stmt* s = insert.handle();
            sqlite3_reset(s);
            sqlite3_bind_int64(s, 1, rowid);
            // SQLITE_STATIC spares a copy of the text; that works because the row is stepped
            // before this callback returns, while the views are still valid.
            sqlite3_bind_text64(s, 2, chunk.data(), chunk.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_text64(s, 3, document.data(), document.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
            rows::stepWrite(m_database, s, rebuildOp);
        });
    }
    m_database.execute(
        "CREATE INDEX temp.kestrova_fts_rows_chunk ON kestrova_fts_rows (chunk_id);");
    // Released last, so an error thrown above leaves the held rows in place as the map.
    m_held.reset();
}

bool FullTextRowMap::tableIsKnown(SQLiteDatabase& database) {
    return contentTableIsKnown(database);
}

bool FullTextRowMap::fileTriggersAreKnown() {
    static const std::string expected = schemaTriggerText();
    SQLiteDatabase::Statement statement = rows::prepareOrThrow(
        m_database, "SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger';", rebuildOp);
    int known = 0;
    while (rows::stepRead(m_database, statement.handle(), rebuildOp)) {
        if (rows::columnText(statement.handle(), 0) != schema::chunkDeleteTrigger ||
            normalizedSql(rows::columnText(statement.handle(), 1)) != expected) {
            return false;
        }
        ++known;
    }
    // A file without any trigger fails as well: the store may stand in for the trigger only where
    // exactly that one exists.
    return known == 1;
}

// Only the delete on chunks_fts is compiled here. The statements on the TEMP table wait for
// table(), as that table may not exist while rows are held in memory.
FullTextRowMap::Writer::Writer(FullTextRowMap& map)
    : m_map(map), m_database(map.m_database),
      m_deleteFullText(rows::prepareOrThrow(
          m_database, "DELETE FROM main.chunks_fts WHERE rowid = ?;", rebuildOp)) {
}

// The table has to exist before statements naming it can be compiled, hence ensureTable() first.
// With nothing held it returns at once, so repeated calls are cheap.
FullTextRowMap::Writer::TableStatements& FullTextRowMap::Writer::table() {
    m_map.ensureTable();
    if (!m_table) {
        m_table.emplace(TableStatements{
            rows::prepareOrThrow(m_database,
                                 "SELECT fts_rowid FROM temp.kestrova_fts_rows WHERE chunk_id = ?;",
                                 rebuildOp),
            rows::prepareOrThrow(m_database,
                                 "DELETE FROM temp.kestrova_fts_rows WHERE fts_rowid = ?;",
                                 rebuildOp),
            rows::prepareOrThrow(m_database,
                                 "INSERT INTO temp.kestrova_fts_rows (fts_rowid, chunk_id, "
                                 "document_id) VALUES (?, ?, ?);",
                                 rebuildOp)});
    }
    return *m_table;
}

void FullTextRowMap::Writer::removeRows(const std::vector<std::int64_t>& rowids,
                                        const rows::Operation& op) {
    // Held rows are forgotten by the caller; the table's go with the full-text rows.
    sqlite3_stmt* deleteMapped = m_map.m_held ? nullptr : table().deleteMapped.handle();
    for (const std::int64_t rowid : rowids) {
        // While rows are held in memory the second statement is null and skipped, so only
        // chunks_fts is written.
        for (sqlite3_stmt* s : {m_deleteFullText.handle(), deleteMapped}) {
            if (!s) {
                continue;
            }
            sqlite3_reset(s);
            rows::Binder(s).int64(rowid).check(m_database, op);
            rows::stepWrite(m_database, s, op);
        }
    }
}

void FullTextRowMap::Writer::removeChunkRows(
    const std::string& chunkId, const rows::Operation& op,
    const std::function<void(std::int64_t)>& beforeRemoving) {
    std::vector<std::int64_t> rowids;
    if (m_map.m_held) {
        rowids = m_map.m_held->rowsOfChunk(chunkId);
    } else {
        sqlite3_stmt* s = table().selectByChunk.handle();
        sqlite3_reset(s);
        rows::Binder(s).text(chunkId).check(m_database, op);
        while (rows::stepRead(m_database, s, op)) {
            rowids.push_back(sqlite3_column_int64(s, 0));
        }
        // Ends the select before removeRows() deletes from the table it was reading.
        sqlite3_reset(s);
    }
    // Runs for all rowids before the first delete, so the callback can still read each full-text
    // row.
    if (beforeRemoving) {
        for (const std::int64_t rowid : rowids) {
            beforeRemoving(rowid);
        }
    }
    removeRows(rowids, op);
    if (m_map.m_held) {
        m_map.m_held->removeChunk(chunkId);
    }
}

void FullTextRowMap::Writer::addRow(std::int64_t rowid, const std::string& chunkId,
                                    const std::string& documentId, const rows::Operation& op) {
    // Once changes() reaches 4096, the next row falls through to table(), which writes the held
    // rows out and drops them. That row and the later ones then go in by SQL.
    if (m_map.m_held && m_map.m_held->changes() < heldChangesBound) {
        m_map.m_held->add(rowid, chunkId, documentId);
        return;
    }
    sqlite3_stmt* s = table().insertMapped.handle();
    sqlite3_reset(s);
    rows::Binder(s).int64(rowid).text(chunkId).text(documentId).check(m_database, op);
    rows::stepWrite(m_database, s, op);
}

void FullTextRowMap::Writer::removeSelected(const std::string& selectRowids,
                                            const std::string& value, const rows::Operation& op) {
    // Called for its effect alone: held rows must be in the TEMP table before the index is built
    // and the query reads it.
    table();
    m_database.execute("CREATE INDEX IF NOT EXISTS temp.kestrova_fts_rows_document ON "
                       "kestrova_fts_rows (document_id);");
    // All rowids are collected and the select is finalized before anything is deleted, because
    // deleting from the map during the scan could change which rows it returns.
    std::vector<std::int64_t> rowids;
    {
        SQLiteDatabase::Statement select = rows::prepareOrThrow(m_database, selectRowids, op);
        rows::Binder(select.handle()).text(value).check(m_database, op);
        while (rows::stepRead(m_database, select.handle(), op)) {
            rowids.push_back(sqlite3_column_int64(select.handle(), 0));
        }
    }
    removeRows(rowids, op);
}

FullTextRowMap::TriggerSuspension::TriggerSuspension(SQLiteDatabase& database)
    : m_database(database) {
    sqlite3_db_config(m_database.rawHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

// Also runs when an exception unwinds the scope. It turns triggers on whatever the setting was
// before, so suspensions must not be nested: the inner one's end would end the outer one too.
FullTextRowMap::TriggerSuspension::~TriggerSuspension() {
    sqlite3_db_config(m_database.rawHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
}

} // namespace kestrova

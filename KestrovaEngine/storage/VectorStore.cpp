/*
 * Stores documents, chunks, matters and chats in one SQLite database and keeps the structures
 * derived from the full-text rows in step with it. Writes that leave chunks and full-text rows
 * alone run through writeBesideChunks, which carries those structures over to the new database
 * version. Writes that change them run through withFullTextRows, one transaction in which the row
 * map is updated with the tables. Both hold the database's lock from the first version read to the
 * last, so the versions they compare enclose their own write. Deleting documents also sets a flag
 * that the purge methods act on later.
 */
#include "KestrovaEngine/storage/VectorStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/EmbeddingSpool.h"
#include "KestrovaEngine/storage/FullTextRanker.h"
#include "KestrovaEngine/storage/FullTextRowLengths.h"
#include "KestrovaEngine/storage/FullTextRowMap.h"
#include "KestrovaEngine/storage/FullTextTable.h"
#include "KestrovaEngine/storage/FullTextTermCache.h"
#include "KestrovaEngine/storage/FullTextVocabulary.h"
#include "KestrovaEngine/storage/StoredRows.h"
#include "KestrovaEngine/storage/VectorCache.h"

namespace kestrova {

using rows::Binder;
using rows::Operation;

namespace {

// Each Operation joins an error code to two message prefixes, one for a statement that does not
// compile and one for a step that fails. The reads give the same text twice. Code 32, for
// deleteMatter, is built where it is used because its message quotes the statement.
constexpr Operation saveDocumentOp{
    10, "Failed to prepare saveDocument statement: ", "Failed to save document: "};
constexpr Operation chunkRowOp{11,
                               "Failed to prepare chunk statement: ", "Failed to insert chunk: "};
constexpr Operation oldFtsRowOp{
    12, "Failed to prepare FTS delete statement: ", "Failed to delete old FTS entry: "};
constexpr Operation newFtsRowOp{
    13, "Failed to prepare FTS insert statement: ", "Failed to insert FTS: "};
constexpr Operation documentFtsOp{
    14, "Failed to prepare FTS delete statement: ", "Failed to delete document FTS: "};
constexpr Operation documentRowOp{
    15, "Failed to prepare delete document statement: ", "Failed to delete document: "};
constexpr Operation fetchAllDocumentsOp{18, "Failed to prepare fetchAllDocuments statement: ",
                                        "Failed to prepare fetchAllDocuments statement: "};
constexpr Operation fetchDocumentOp{19, "Failed to prepare fetchDocument statement: ",
                                    "Failed to prepare fetchDocument statement: "};
constexpr Operation fetchChunksOp{
    20, "Failed to prepare fetchChunks statement: ", "Failed to prepare fetchChunks statement: "};
constexpr Operation saveSessionOp{
    21, "Failed to prepare saveChatSession: ", "Failed to saveChatSession: "};
constexpr Operation fetchSessionsOp{
    22, "Failed to prepare fetchChatSessions: ", "Failed to prepare fetchChatSessions: "};
constexpr Operation deleteSessionOp{
    23, "Failed to prepare deleteChatSession: ", "Failed to deleteChatSession: "};
constexpr Operation saveMessageOp{
    24, "Failed to prepare saveChatMessage: ", "Failed to saveChatMessage: "};
constexpr Operation fetchMessagesOp{
    25, "Failed to prepare fetchChatMessages: ", "Failed to prepare fetchChatMessages: "};
constexpr Operation mismatchedOp{
    26, "Failed to prepare fetchDocumentIdsWithMismatchedEmbeddings statement: ",
    "Failed to prepare fetchDocumentIdsWithMismatchedEmbeddings statement: "};
constexpr Operation saveMatterOp{30, "Failed to prepare saveMatter: ", "Failed to saveMatter: "};
constexpr Operation chunkCountOp{
    34, "Failed to prepare chunkCount statement: ", "Failed to prepare chunkCount statement: "};
constexpr Operation totalChunkCountOp{35, "Failed to prepare totalChunkCount statement: ",
                                      "Failed to prepare totalChunkCount statement: "};
constexpr Operation prepareSearchesOp{33, "Failed to prepare fullTextTermCounts statement: ",
                                      "Failed to prepare fullTextTermCounts statement: "};
constexpr Operation fetchMattersOp{
    31, "Failed to prepare fetchMatters: ", "Failed to prepare fetchMatters: "};

const std::string documentSelect =
    "SELECT " + std::string(rows::documentColumns) + " FROM documents";
const std::string chunkSelect =
    "SELECT " + std::string(rows::chunkColumns) + " FROM document_chunks c";

// Compiles, binds with `bind`, steps once and requires the end: the common single write.
template <typename Bind>
void runWrite(SQLiteDatabase& database, const std::string& sql, const Operation& op, Bind&& bind) {
    SQLiteDatabase::Statement statement = rows::prepareOrThrow(database, sql, op);
    Binder binder(statement.handle());
    bind(binder);
    // Checked before the step, because SQLite takes a parameter that was never bound as NULL and
    // would write the row that way.
    binder.check(database, op);
    rows::stepWrite(database, statement.handle(), op);
}

// Compiles, binds, and decodes every row with `read`.
template <typename Read, typename Bind>
auto runRead(SQLiteDatabase& database, const std::string& sql, const Operation& op, Bind&& bind,
             Read&& read) {
    // The call inside decltype is never evaluated; it only names the element type, so
    // rows::readDocument makes this a vector of Document. Every row is decoded before the function
    // returns, and no caller holds an open statement.
    std::vector<decltype(read(static_cast<sqlite3_stmt*>(nullptr)))> result;
    SQLiteDatabase::Statement statement = rows::prepareOrThrow(database, sql, op);
    Binder binder(statement.handle());
    bind(binder);
    binder.check(database, op);
    while (rows::stepRead(database, statement.handle(), op)) {
        result.push_back(read(statement.handle()));
    }
    return result;
}

void bindNothing(Binder&) {
}

// The one number a count statement returns.
template <typename Bind>
std::int64_t runCount(SQLiteDatabase& database, const std::string& sql, const Operation& op,
                      Bind&& bind) {
    std::vector<std::int64_t> count =
        runRead(database, sql, op, std::forward<Bind>(bind),
                [](sqlite3_stmt* s) -> std::int64_t { return sqlite3_column_int64(s, 0); });
    return count.empty() ? 0 : count.front();
}

// An upsert that keeps created_at; it never deletes the row, so no cascade reaches the chunks.
void writeDocumentRow(SQLiteDatabase& database, const Document& document) {
    // The eleven placeholders follow the column list, so rows::bindDocument has to bind in this
    // same order. Leaving created_at out of the update list is what keeps its first value when the
    // id exists already.
    runWrite(database,
             "INSERT INTO documents (id, title, file_path, file_type, security_bookmark, "
             "file_size_bytes, content_hash, total_pages_or_sections, matter_id, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
             "title = excluded.title, file_path = excluded.file_path, file_type = "
             "excluded.file_type, security_bookmark = excluded.security_bookmark, "
             "file_size_bytes = excluded.file_size_bytes, content_hash = excluded.content_hash, "
             "total_pages_or_sections = excluded.total_pages_or_sections, matter_id = "
             "excluded.matter_id, updated_at = excluded.updated_at;",
             saveDocumentOp, [&](Binder& b) { rows::bindDocument(b, document); });
}

// An upsert that keeps created_at.
void writeSessionRow(SQLiteDatabase& database, const ChatSession& session) {
    // Eight columns, which rows::bindSession must bind in this order. saveChatSession and
    // attachDocumentRow both write through here, so a change to the columns must also reach the
    // two SELECTs that feed rows::readSession.
    runWrite(database,
             "INSERT INTO chat_sessions (id, title, document_ids_json, model_identifier, "
             "is_local_mode_only, matter_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
             "?) ON CONFLICT(id) DO UPDATE SET title = excluded.title, document_ids_json = "
             "excluded.document_ids_json, model_identifier = excluded.model_identifier, "
             "is_local_mode_only = excluded.is_local_mode_only, matter_id = excluded.matter_id, "
             "updated_at = excluded.updated_at;",
             saveSessionOp, [&](Binder& b) { rows::bindSession(b, session); });
}

// Binds and steps a statement compiled once for many rows, then readies it for the next.
template <typename Bind>
void runReused(SQLiteDatabase& database, SQLiteDatabase::Statement& statement, const Operation& op,
               Bind&& bind) {
    Binder binder(statement.handle());
    bind(binder);
    binder.check(database, op);
    rows::stepWrite(database, statement.handle(), op);
    // Both calls are needed: a reset readies the statement to run again but keeps its bindings,
    // and a column left unbound for the next row would then take this row's value. When the step
    // throws, neither runs, so the statement must not be used again after a failure.
    sqlite3_reset(statement.handle());
    sqlite3_clear_bindings(statement.handle());
}

// While one save writes more than this many bytes of chunks, the connection's page caches are
// cut to a quarter: the main one would otherwise fill with the pages of the rows just written
// and hold them beside the chunks themselves, up to a third of a large file's size again, and
// the TEMP one with the full-text row map's pages, which grow with every chunk saved. The pages
// spill to the log and to SQLite's temporary file as the caches fill, as they must once full
// anyway. A setting of the connection, no write: it is set with SQLite's own call, leaving the
// store's versions as they are. The database's lock is held from the cut to the restore.
constexpr std::size_t largeSaveBytes = std::size_t{64} << 20;

// Works by scope: the constructor takes the lock, measures the save and may cut the caches, and
// the destructor puts them back. It has to be created before withFullTextRows is called, so that
// the restore comes after the commit or the rollback. The lock is recursive, which lets
// withFullTextRows take it again.
class PageCacheForSave final {
public:
    // `spooledBytes`: the vectors the chunks will take from a spool as they are written.
    PageCacheForSave(SQLiteDatabase& database, const std::vector<DocumentChunk>& chunks,
                     std::size_t spooledBytes = 0)
        : m_database(database), m_guard(database.lock()) {
        // Counts text and vector bytes only. A chunk whose vector waits in a spool has no
        // embedding yet and adds just its text here, its vector being part of spooledBytes.
        std::size_t bytes = spooledBytes;
        for (const DocumentChunk& c : chunks) {
            bytes += c.textContent.size() + (c.embedding ? c.embedding->size() * sizeof(float) : 0);
        }
        // The limit is 67,108,864 bytes, and a save of exactly that size is not cut. 20,000 chunks
        // with 2,000 bytes of text and 768 floats each come to 20,000 * 5,072 = 101,440,000 bytes,
        // so the caches are cut.
        if (bytes <= largeSaveBytes) {
            return;
        }
        for (Cut& cut : m_cuts) {
            sqlite3_stmt* s = nullptr;
            const std::string sql = "PRAGMA " + std::string(cut.schema) + ".cache_size;";
            if (sqlite3_prepare_v2(raw(), sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW) {
                cut.setting = sqlite3_column_int64(s, 0);
            }
            sqlite3_finalize(s);
            // SQLite counts a positive setting in pages and a negative one in KiB. Division keeps
            // the sign and so the unit: -2000 becomes -500. A setting that could not be read stays
            // empty, and then neither this line nor the destructor touches that cache.
            if (cut.setting) {
                apply(cut.schema, *cut.setting / 4);
            }
        }
    }
    // The body runs before the members are destroyed, so m_guard still holds the lock while the
    // old sizes go back.
    ~PageCacheForSave() {
        for (const Cut& cut : m_cuts) {
            if (cut.setting) {
                apply(cut.schema, *cut.setting);
            }
        }
    }
    PageCacheForSave(const PageCacheForSave&) = delete;
    PageCacheForSave& operator=(const PageCacheForSave&) = delete;

private:
    struct Cut {
        const char* schema;
        std::optional<std::int64_t> setting; // the cache size to restore, in SQLite's units
    };
    sqlite3* raw() const { return m_database.rawHandle(); }
    void apply(const char* schema, std::int64_t setting) const {
        const std::string sql =
            "PRAGMA " + std::string(schema) + ".cache_size = " + std::to_string(setting) + ";";
        sqlite3_exec(raw(), sql.c_str(), nullptr, nullptr, nullptr);
    }
    SQLiteDatabase& m_database;
    std::unique_lock<std::recursive_mutex> m_guard;
    Cut m_cuts[2] = {{"main", std::nullopt}, {"temp", std::nullopt}};
};

} // namespace

// An eighth of the memory, held between 256 MiB and 1 GiB: 1 GiB of memory gives 256 MiB, 4 GiB
// gives 512 MiB and 16 GiB gives 1 GiB.
std::size_t VectorStore::vectorCacheBytesFor(std::uint64_t physicalMemoryBytes) {
    constexpr std::uint64_t floor = 256ull * 1024 * 1024;
    constexpr std::uint64_t ceiling = 1024ull * 1024 * 1024;
    return static_cast<std::size_t>(std::clamp(physicalMemoryBytes / 8, floor, ceiling));
}

std::size_t VectorStore::defaultVectorCacheBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot tell. The size then counts as 0, which the clamp
    // turns into the 256 MiB floor.
    const std::uint64_t physical =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : 0;
    return vectorCacheBytesFor(physical);
}

// The store keeps a reference to the database and hands the same one to several of its helpers, so
// the database must outlive the store.
VectorStore::VectorStore(SQLiteDatabase& database, std::size_t vectorCacheBytes)
    : m_database(database), m_fullTextRows(std::make_unique<FullTextRowMap>(database)),
      m_vectorCache(std::make_unique<VectorCache>(vectorCacheBytes)),
      m_termCounts(std::make_unique<FullTextTermCache>()),
      m_ranker(std::make_unique<FullTextRanker>(database)),
      m_rowLengths(std::make_unique<FullTextRowLengths>()),
      m_vocabulary(std::make_unique<FullTextVocabulary>(database)) {
    m_fullTextRows->prefetch();
}

// Defined here because deleting through the unique_ptr members needs their complete types, which
// this file includes.
VectorStore::~VectorStore() = default;

// Runs a write that leaves chunks and full-text rows as they are. Such a write still moves the
// database version, which alone would make the derived structures look stale; advancing them from
// the version before to the version after saves reading them again. The caller vouches for what
// the write touches: one that changed chunks_fts here would leave wrong data marked as current.
template <typename Write> void VectorStore::writeBesideChunks(Touches touches, Write&& write) {
    std::unique_lock guard = m_database.lock();
    const std::optional<DatabaseVersion> before = DatabaseVersion::readable(m_database);
    auto after = [&] {
        const std::optional<DatabaseVersion> now = DatabaseVersion::readable(m_database);
        // Without both versions there is no telling what the structures match, so they are dropped
        // and will be read afresh.
        if (!before || !now) {
            m_fullTextRows->invalidate();
            m_vectorCache->clear();
            m_termCounts->clear();
            m_rowLengths->clear();
            m_vocabulary->invalidate();
            return;
        }
        m_fullTextRows->advance(*before, *now);
        m_termCounts->advance(*before, *now); // chunks_fts is not written here
        m_vocabulary->advance(*before, *now);
        m_rowLengths->advance(*before, *now);
        // Cached searches are keyed by matter among other filters, and saving a document can
        // change its matter_id. For Touches::documents the cache therefore keeps its old version,
        // and its next find drops the entries.
        if (touches == Touches::nothingSearched) {
            m_vectorCache->advance(*before, *now);
        }
    };
    try {
        write();
    } catch (...) {
        // A write that throws may still have moved the version, so the structures are brought up
        // to date before the exception goes on.
        after();
        throw;
    }
    after();
}

// Runs body in a transaction that may change chunks_fts. Body is told whether the file's triggers
// are the known ones, and returns whether it kept the row map in step with every full-text row it
// changed; on false the map is dropped. The vector cache is not advanced here, so its next find
// sees a new version and empties it.
template <typename Body>
void VectorStore::withFullTextRows(const rows::Operation& op, Body&& body, Counts counts) {
    std::unique_lock guard = m_database.lock();
    m_termCounts->clear(); // the counts of rows per word change with chunks_fts
    m_rowLengths->clear();
    const DatabaseVersion before = DatabaseVersion::current(m_database, op.code, op.prepareText);
    bool maintained = false;
    std::optional<FullTextVocabulary::Delta> counted;
    try {
        m_database.inTransaction([&] {
            // Checked again inside the transaction, whose snapshot is the state written: another
            // connection may have committed since.
            const bool foreignWrite =
                DatabaseVersion::current(m_database, op.code, op.prepareText).dataVersion !=
                before.dataVersion;
            // The map is only edited row by row from here on, so it has to match the tables before
            // body starts. Suppose dataVersion was 7 when `before` was read and is 8 inside the
            // transaction: another connection committed in between, and the map is rebuilt
            // although it matched `before`.
            if (!m_fullTextRows->isCurrent(before) || foreignWrite) {
                m_fullTextRows->rebuild();
            }
            // Word counts can be carried forward only from a vocabulary that matches the state
            // this transaction starts from. In other cases m_savedCounts stays null,
            // writeChunkRows skips the counting, and the vocabulary is invalidated at the end.
            if (counts == Counts::followed && !foreignWrite && m_vocabulary->isCurrent(before)) {
                counted.emplace();
                m_savedCounts = &*counted;
            }
            maintained = body(m_fullTextRows->fileTriggersAreKnown());
            m_savedCounts = nullptr;
        });
    } catch (...) {
        // m_savedCounts points at a local of this call, so it must be null again on both ways out,
        // before that local goes.
        m_savedCounts = nullptr;
        m_fullTextRows->invalidate(); // a rollback may also have taken back a rebuilt map
        m_vocabulary->invalidate();
        throw;
    }
    // Read after the commit and still under the lock, so it names the state this write left.
    const DatabaseVersion now = DatabaseVersion::current(m_database, op.code, op.prepareText);
    if (maintained) {
        m_fullTextRows->markCurrent(now);
    } else {
        m_fullTextRows->invalidate();
    }
    // Applied only once the transaction has succeeded; after a rollback the gathered changes go
    // away with this call and never reach the vocabulary.
    if (counted) {
        m_vocabulary->apply(*counted, before, now);
    } else {
        m_vocabulary->invalidate(); // read again when a search next needs it
    }
}

void VectorStore::saveDocument(const Document& document) {
    // Touches::documents rather than nothingSearched, because the row holds the matter that vector
    // searches filter by.
    writeBesideChunks(Touches::documents, [&] { writeDocumentRow(m_database, document); });
}

void VectorStore::deleteDocument(const std::string& id) {
    // With known triggers, the map removes the full-text rows and the documents row follows, with
    // the trigger off for both. Otherwise plain SQL scans chunks_fts and the trigger stays on.
    // Both ways delete the full-text rows first and share the one transaction, so a failure takes
    // back both deletes.
    withFullTextRows(documentFtsOp, [&](bool mapped) {
        if (mapped) {
            // The file's trigger is off for this transaction: the map finds the rows that the
            // full-text delete and the trigger would remove, by index instead of by scanning.
            FullTextRowMap::TriggerSuspension suspended(m_database);
            FullTextRowMap::Writer(*m_fullTextRows)
                .removeSelected(FullTextRowMap::documentRowsQuery, id, documentFtsOp);
            runWrite(m_database, "DELETE FROM documents WHERE id = ?;", documentRowOp,
                     [&](Binder& b) { b.text(id); });
            // Has to follow the documents delete directly, for it asks SQLite how many rows the
            // latest statement changed.
            noteDeletedDocuments();
            return true;
        }
        runWrite(m_database, "DELETE FROM chunks_fts WHERE document_id = ?;", documentFtsOp,
                 [&](Binder& b) { b.text(id); });
        runWrite(m_database, "DELETE FROM documents WHERE id = ?;", documentRowOp,
                 [&](Binder& b) { b.text(id); });
        noteDeletedDocuments();
        // The rows went without the map's knowledge, so false makes withFullTextRows invalidate
        // it.
        return false;
    });
}

std::vector<Document> VectorStore::fetchAllDocuments() {
    return runRead(m_database, documentSelect + " ORDER BY created_at DESC;", fetchAllDocumentsOp,
                   bindNothing, rows::readDocument);
}

std::optional<Document> VectorStore::fetchDocument(const std::string& id) {
    std::vector<Document> found = runRead(
        m_database, documentSelect + " WHERE id = ? LIMIT 1;", fetchDocumentOp,
        [&](Binder& b) { b.text(id); }, rows::readDocument);
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

void VectorStore::saveChunks(const std::vector<DocumentChunk>& chunks) {
    // An empty list returns before the lock, the transaction and the clearing of the derived
    // counts, so it costs nothing and moves no version.
    if (chunks.empty()) {
        return;
    }
    // Saving never deletes a chunk row through the trigger (a replaced row fires no delete
    // trigger), so the map serves whatever triggers the file holds.
    const PageCacheForSave pageCache(m_database, chunks);
    withFullTextRows(
        oldFtsRowOp,
        [&](bool) {
            writeChunkRows(chunks);
            return true;
        },
        Counts::followed);
}

void VectorStore::saveDocumentWithChunks(const Document& document,
                                         const std::vector<DocumentChunk>& chunks,
                                         const std::optional<std::string>& attachToSessionId) {
    // The caller's chunks are only read here: with no release list, each one keeps its text and
    // vector, and both are in memory until the save ends.
    saveDocumentAndChunks(document, chunks, nullptr, nullptr, attachToSessionId);
}

void VectorStore::saveDocumentWithChunks(const Document& document,
                                         std::vector<DocumentChunk>&& chunks,
                                         const std::optional<std::string>& attachToSessionId) {
    // Moving into a local leaves the caller's vector empty and lets the save free each chunk once
    // it is written. The same vector is then passed twice, as the list to read and as the list to
    // release, and writeChunkRows relies on the two being one.
    std::vector<DocumentChunk> owned = std::move(chunks);
    saveDocumentAndChunks(document, owned, &owned, nullptr, attachToSessionId);
}

void VectorStore::saveDocumentWithChunks(const Document& document,
                                         std::vector<DocumentChunk>&& chunks,
                                         const EmbeddingSpool& embeddings,
                                         const std::optional<std::string>& attachToSessionId) {
    std::vector<DocumentChunk> owned = std::move(chunks);
    // The spool is read by chunk index, so it needs at least as many places as there are chunks:
    // 10 chunks with 9 places are refused. The test comes before the transaction, when nothing is
    // written yet, though the caller's chunks have been taken by then.
    if (embeddings.size() < owned.size()) {
        throw EngineError(std::string(errorDomain), chunkRowOp.code,
                          "Failed to insert chunk: the embeddings have no room for every chunk");
    }
    saveDocumentAndChunks(document, owned, &owned, &embeddings, attachToSessionId);
}

void VectorStore::saveDocumentAndChunks(const Document& document,
                                        const std::vector<DocumentChunk>& chunks,
                                        std::vector<DocumentChunk>* release,
                                        const EmbeddingSpool* embeddings,
                                        const std::optional<std::string>& attachToSessionId) {
    // As in saveChunks; the document's and the session's upserts touch no full-text row.
    const PageCacheForSave pageCache(m_database, chunks, embeddings ? embeddings->bytes() : 0);
    // Document, chunks and session change go into one transaction, so a failure in any of them
    // leaves none behind. The document row is written first because the chunk rows name it by
    // document_id.
    withFullTextRows(
        oldFtsRowOp,
        [&](bool) {
            writeDocumentRow(m_database, document);
            writeChunkRows(chunks, release, embeddings);
            if (attachToSessionId) {
                attachDocumentRow(*attachToSessionId, document);
            }
            return true;
        },
        Counts::followed);
}

// Adds the document to a session's list, but only when the session belongs to the document's
// matter. An unknown session, or one of another matter, is left alone without an error, and the
// document and its chunks are saved all the same. It opens no transaction of its own and relies on
// the one its caller is in.
void VectorStore::attachDocumentRow(const std::string& sessionId, const Document& document) {
    std::vector<ChatSession> found = runRead(
        m_database,
        "SELECT id, title, document_ids_json, model_identifier, is_local_mode_only, matter_id, "
        "created_at, updated_at FROM chat_sessions WHERE id = ? AND matter_id = ?;",
        fetchSessionsOp, [&](Binder& b) { b.text(sessionId).text(document.matterId); },
        rows::readSession);
    if (found.empty()) {
        return;
    }
    ChatSession& session = found.front();
    auto& ids = session.documentIds;
    // A document saved again is already listed; the session then keeps its updated_at and so its
    // place among the sessions.
    if (std::find(ids.begin(), ids.end(), document.id) != ids.end()) {
        return;
    }
    ids.push_back(document.id);
    // fetchChatSessions sorts by this time, latest first, so attaching a document can move the
    // session up.
    session.updatedAt = document.updatedAt;
    writeSessionRow(m_database, session);
}

// For each chunk in turn: write its row, remove the full-text rows it had, insert the new one and
// record that in the map. It must run inside withFullTextRows, which has made the map current and
// may have set m_savedCounts. When release is given it must be the same vector as chunks, for
// vectors are loaded through one and read through the other.
void VectorStore::writeChunkRows(const std::vector<DocumentChunk>& chunks,
                                 std::vector<DocumentChunk>* release,
                                 const EmbeddingSpool* embeddings) {
    if (chunks.empty()) {
        return;
    }
    // REPLACE covers a chunk id that exists already: SQLite drops the old row and inserts a new
    // one. The full-text row is in another table and is not replaced with it, hence the separate
    // removal in the loop.
    SQLiteDatabase::Statement insertChunk = rows::prepareOrThrow(
        m_database,
        "INSERT OR REPLACE INTO document_chunks (id, document_id, chunk_index, text_content, "
        "token_count, anchor_type, page_number, heading_title, sheet_name, row_range, "
        "bounding_box_json, embedding, embedding_model, created_at) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?);",
        chunkRowOp);
    FullTextRowMap::Writer fullText(*m_fullTextRows);
    SQLiteDatabase::Statement insertFts = rows::prepareOrThrow(
        m_database,
        "INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES (?, ?, ?);",
        newFtsRowOp);
    // The word counts follow the rows written: a replaced row's words leave, the new row's come.
    std::optional<fulltext::TableTokenizer> tokenizer;
    std::optional<SQLiteDatabase::Statement> replacedText;
    // The tokenizer and the lookup are needed only when counts are being followed; countReplaced
    // uses both unchecked and is passed on only in that case.
    if (m_savedCounts) {
        tokenizer.emplace(m_database, oldFtsRowOp);
        replacedText.emplace(rows::prepareOrThrow(
            m_database, "SELECT text_content FROM main.chunks_fts WHERE rowid = ?;", oldFtsRowOp));
    }
    // Takes a replaced row's words out of the counts by reading its text back, so it has to run
    // while that full-text row still exists. Replacing the text "a b" with "a c" leaves a
    // unchanged in sum, b one lower and c one higher.
    auto countReplaced = [&](std::int64_t rowid) {
        sqlite3_stmt* s = replacedText->handle();
        // The previous call stopped at its first row, and SQLite refuses to bind to a statement
        // that is still running.
        sqlite3_reset(s);
        Binder(s).int64(rowid).check(m_database, oldFtsRowOp);
        if (rows::stepRead(m_database, s, oldFtsRowOp)) {
            FullTextVocabulary::count(*m_savedCounts, *tokenizer, rows::columnText(s, 0), -1);
        }
    };
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // A chunk that brings its own embedding keeps it; only a missing one is read from the
        // spool. Loading just before the write and releasing at the end of the turn means one
        // spooled vector is in memory at a time, not the whole file's.
        if (release && embeddings && !chunks[i].embedding) {
            (*release)[i].embedding = embeddings->read(i); // released with the chunk below
        }
        const DocumentChunk& chunk = chunks[i];
        runReused(m_database, insertChunk, chunkRowOp,
                  [&](Binder& b) { rows::bindChunk(b, chunk); });
        // The old rows must go before the new one is added to the map. In the other order, a
        // removal by chunk id would also find the row just written.
        fullText.removeChunkRows(chunk.id, oldFtsRowOp,
                                 m_savedCounts ? countReplaced
                                               : std::function<void(std::int64_t)>());
        runReused(m_database, insertFts, newFtsRowOp, [&](Binder& b) {
            b.text(chunk.id).text(chunk.documentId).text(chunk.textContent);
        });
        if (m_savedCounts) {
            FullTextVocabulary::count(*m_savedCounts, *tokenizer, chunk.textContent, +1);
        }
        // SQLite reports the rowid of the connection's latest insert, so nothing that inserts a
        // row may come between the full-text insert and this call.
        fullText.addRow(sqlite3_last_insert_rowid(m_database.rawHandle()), chunk.id,
                        chunk.documentId, newFtsRowOp);
        // Last in the turn, because `chunk` refers to this same element and would read as empty
        // from here on.
        if (release) {
            (*release)[i] = DocumentChunk(); // SQLite holds its own copy now
        }
    }
}

// Returns true at once when the vocabulary matches the database; otherwise asks for a load and
// reports whether it finished within the timeout.
bool VectorStore::prepareSearches(std::chrono::milliseconds timeout) {
    {
        // The inner block ends the lock before the wait, so other threads can use the database
        // while this one waits.
        std::unique_lock guard = m_database.lock();
        const DatabaseVersion now = currentFullTextRows(prepareSearchesOp);
        if (m_vocabulary->isCurrent(now)) {
            return true;
        }
        m_vocabulary->requestLoad();
    }
    return m_vocabulary->awaitLoaded(timeout);
}

std::vector<DocumentChunk> VectorStore::fetchChunks(const std::string& documentId) {
    return runRead(
        m_database, chunkSelect + " WHERE document_id = ? ORDER BY chunk_index ASC;", fetchChunksOp,
        [&](Binder& b) { b.text(documentId); }, rows::readChunk);
}

std::int64_t VectorStore::chunkCount(const std::string& documentId) {
    // Answered from the document-id index alone.
    return runCount(m_database, "SELECT count(*) FROM document_chunks WHERE document_id = ?;",
                    chunkCountOp, [&](Binder& b) { b.text(documentId); });
}

std::int64_t VectorStore::totalChunkCount() {
    return runCount(m_database, "SELECT count(*) FROM document_chunks;", totalChunkCountOp,
                    bindNothing);
}

std::vector<std::string>
VectorStore::fetchDocumentIdsWithMismatchedEmbeddings(const std::string& expectedModel) {
    // In SQL a comparison with NULL is not true, so chunks without a model name are not reported.
    // With "m2" expected, a document whose chunks have "m1", "m1" and NULL is listed once.
    std::vector<std::optional<std::string>> ids = runRead(
        m_database, "SELECT DISTINCT document_id FROM document_chunks WHERE embedding_model != ?;",
        mismatchedOp, [&](Binder& b) { b.text(expectedModel); },
        [](sqlite3_stmt* s) { return rows::columnOptionalText(s, 0); });
    std::vector<std::string> result;
    for (std::optional<std::string>& id : ids) {
        if (id) {
            result.push_back(std::move(*id));
        }
    }
    return result;
}

void VectorStore::saveMatter(const Matter& matter) {
    // No search reads a matter's name or dates, so even the vector cache stays valid.
    writeBesideChunks(Touches::nothingSearched, [&] {
        runWrite(
            m_database,
            "INSERT INTO matters (id, name, created_at, updated_at) VALUES (?, ?, ?, ?) ON "
            "CONFLICT(id) DO UPDATE SET name = excluded.name, updated_at = excluded.updated_at;",
            saveMatterOp, [&](Binder& b) {
                b.text(matter.id).text(matter.name).date(matter.createdAt).date(matter.updatedAt);
            });
    });
}

std::vector<Matter> VectorStore::fetchMatters() {
    // The CASE puts the id 'general' first whatever its age, and the rest follow from oldest to
    // newest. The literal stands apart from Matter::defaultId, so the two have to name the same id
    // for the built-in matter to lead.
    std::vector<Matter> matters = runRead(
        m_database,
        "SELECT id, name, created_at, updated_at FROM matters ORDER BY CASE WHEN id = 'general' "
        "THEN 0 ELSE 1 END, created_at ASC;",
        fetchMattersOp, bindNothing, rows::readMatter);
    bool hasBuiltIn = false;
    for (const Matter& matter : matters) {
        hasBuiltIn = hasBuiltIn || matter.id == Matter::defaultId;
    }
    // The built-in matter is always in the result. When the table has no row for it, one is added
    // to the list only, and nothing is written.
    if (!hasBuiltIn) {
        matters.insert(matters.begin(), Matter::defaultMatter());
    }
    return matters;
}

void VectorStore::deleteMatter(const std::string& id) {
    // The built-in matter cannot be deleted; the call returns without an error.
    if (id == Matter::defaultId) {
        return;
    }
    static const std::string fullTextDelete =
        "DELETE FROM chunks_fts WHERE document_id IN (SELECT id FROM documents WHERE matter_id = "
        "?);";
    withFullTextRows(documentFtsOp, [&](bool mapped) {
        // Declared outside the branch so that the trigger stays off until the deletes further down
        // have run. Inside the branch it would come back on before the documents go.
        std::optional<FullTextRowMap::TriggerSuspension> suspended;
        if (mapped) {
            // As in deleteDocument; a failure here is reported, for no trigger backs it up.
            suspended.emplace(m_database);
            const std::string text = "Failed to deleteMatter (" + fullTextDelete + "): ";
            FullTextRowMap::Writer(*m_fullTextRows)
                .removeSelected(FullTextRowMap::matterRowsQuery, id, Operation{32, text, text});
        } else if (std::optional<SQLiteDatabase::Statement> fts =
                       m_database.prepare(fullTextDelete)) {
            // Not checked: the trigger removes any full-text row of a chunk deleted below.
            Binder(fts->handle()).text(id);
            sqlite3_step(fts->handle());
        }
        static constexpr const char* documentsOfMatter =
            "DELETE FROM documents WHERE matter_id = ?;";
        // Documents come first in this list but after the full-text delete above, whose subquery
        // finds the matter's documents through their rows and would match nothing once they were
        // gone.
        for (const char* sql : {documentsOfMatter, "DELETE FROM chat_sessions WHERE matter_id = ?;",
                                "DELETE FROM matters WHERE id = ?;"}) {
            std::optional<SQLiteDatabase::Statement> statement = m_database.prepare(sql);
            if (!statement) {
                continue;
            }
            Binder(statement->handle()).text(id);
            // A delete returns no rows, so any result but SQLITE_DONE is a failure. The throw
            // rolls back the whole transaction, full-text rows included.
            if (sqlite3_step(statement->handle()) != SQLITE_DONE) {
                throw rows::storeError(m_database, 32,
                                       "Failed to deleteMatter (" + std::string(sql) + "): ");
            }
            // Compares pointers, not text, which works because the list holds this very constant;
            // a second copy of the literal might not compare equal. The note has to be taken
            // before the next statement replaces SQLite's change count.
            if (sql == documentsOfMatter) {
                noteDeletedDocuments();
            }
        }
        return mapped;
    });
}

void VectorStore::noteDeletedDocuments() {
    // The statement just run deleted the documents: their full-text rows went with them.
    if (sqlite3_changes(m_database.rawHandle()) > 0) {
        m_fullTextHoldsDeletedRows = true;
    }
}

// One slice of the purge: true means call again, false means the merge is finished and the log has
// been checkpointed. A failing merge throws with the flag still set, so a later call takes it up
// again.
bool VectorStore::purgeDeletedTextStep() {
    // About 2 MB of the index rewritten per step: a few tens of milliseconds.
    static constexpr int slicePages = 500;
    // Held over the merge and the checkpoint. writeBesideChunks locks again inside, which the
    // recursive lock allows.
    std::unique_lock guard = m_database.lock();
    if (m_fullTextHoldsDeletedRows) {
        bool merged = false;
        // A merge changes how the index is laid out, never a row: everything derived from the
        // rows stays valid.
        writeBesideChunks(Touches::nothingSearched, [&] {
            // A negative page count merges every segment into one, the delete markers with the
            // rows they mark, in slices; fewer than two changes means nothing was left to merge.
            const int before = sqlite3_total_changes(m_database.rawHandle());
            m_database.execute("INSERT INTO chunks_fts(chunks_fts, rank) VALUES('merge', -" +
                               std::to_string(slicePages) + ");");
            merged = sqlite3_total_changes(m_database.rawHandle()) - before >= 2;
        });
        // Returning here puts off the checkpoint until the last slice, so it runs once over the
        // finished index and not after each part.
        if (merged) {
            return true;
        }
        m_fullTextHoldsDeletedRows = false;
    }
    // Pages written back and the log emptied: no earlier image of a deleted page stays in it.
    sqlite3_wal_checkpoint_v2(m_database.rawHandle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                              nullptr);
    return false;
}

void VectorStore::purgeDeletedText() {
    // Each step takes the lock anew, so other threads get a turn between slices. With nothing
    // deleted, the loop ends after one step that only runs the checkpoint.
    while (purgeDeletedTextStep()) {
    }
}

void VectorStore::saveChatSession(const ChatSession& session) {
    writeBesideChunks(Touches::nothingSearched, [&] { writeSessionRow(m_database, session); });
}

std::vector<ChatSession> VectorStore::fetchChatSessions() {
    // Sessions with equal times are ordered by rowid, the later inserted first. The upsert keeps a
    // session's rowid, so saving it again does not change that order.
    return runRead(m_database,
                   "SELECT id, title, document_ids_json, model_identifier, is_local_mode_only, "
                   "matter_id, created_at, updated_at FROM chat_sessions ORDER BY updated_at DESC, "
                   "rowid DESC;",
                   fetchSessionsOp, bindNothing, rows::readSession);
}

void VectorStore::deleteChatSession(const std::string& id) {
    writeBesideChunks(Touches::nothingSearched, [&] {
        runWrite(m_database, "DELETE FROM chat_sessions WHERE id = ?;", deleteSessionOp,
                 [&](Binder& b) { b.text(id); });
    });
}

void VectorStore::saveChatMessage(const ChatMessage& message) {
    writeBesideChunks(Touches::nothingSearched, [&] {
        // Saving a message again replaces its content, thinking text and citations; its session,
        // role and created_at stay as first written. A reply can so be saved repeatedly as it
        // grows without moving in the conversation.
        runWrite(
            m_database,
            "INSERT INTO chat_messages (id, session_id, role, content, thinking_content, "
            "citations_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE "
            "SET content = excluded.content, thinking_content = excluded.thinking_content, "
            "citations_json = excluded.citations_json;",
            saveMessageOp, [&](Binder& b) { rows::bindMessage(b, message); });
    });
}

std::vector<ChatMessage> VectorStore::fetchChatMessages(const std::string& sessionId) {
    // Oldest first, with rowid settling equal times in the order of first insertion.
    return runRead(
        m_database,
        "SELECT id, session_id, role, content, thinking_content, citations_json, "
        "created_at FROM chat_messages WHERE session_id = ? ORDER BY created_at ASC, "
        "rowid ASC;",
        fetchMessagesOp, [&](Binder& b) { b.text(sessionId); }, rows::readMessage);
}

} // namespace kestrova

// The data-access layer over the one database: every statement that reads or writes a row of
// Matters, documents, chunks, the full-text index, chat sessions or chat messages lives here, as
// do the full-text and the vector search over the stored chunks.
// Thread rules: every member may be called from any thread. Statements hold the database's lock
// for their whole life and the three multi-statement writes (deleteDocument, saveChunks,
// deleteMatter) hold it for their whole transaction; the vector search holds it throughout.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KestrovaEngine/model/ChatMessage.h"
#include "KestrovaEngine/model/ChatSession.h"
#include "KestrovaEngine/model/Document.h"
#include "KestrovaEngine/model/DocumentChunk.h"
#include "KestrovaEngine/model/Matter.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"

namespace kestrova {

class EmbeddingSpool;
class FullTextRanker;
class FullTextRowLengths;
class FullTextRowMap;
class FullTextTermCache;
class FullTextVocabulary;
class VectorCache;
struct DatabaseVersion;
namespace rows {
struct Operation;
}
namespace fulltext {
class TableTokenizer;
}

class VectorStore final {
public:
    static constexpr std::string_view errorDomain = "VectorStore";

    // One vector-search hit: the chunk as stored (its vector included) and its cosine
    // similarity to the query, in 0 to 1.
    struct ScoredChunk {
        DocumentChunk chunk;
        float score = 0;
        bool operator==(const ScoredChunk&) const = default;
    };

    // The default bound of the vector cache: vectorCacheBytesFor this machine's physical memory.
    static std::size_t defaultVectorCacheBytes();
    // One eighth of `physicalMemoryBytes`, at least 256 MiB (the vectors of about 170,000 chunks
    // of 384 floats) and at most 1 GiB (about 690,000 such chunks); 256 MiB when the memory is
    // unknown (0). A large library keeps every vector in memory where the machine has room,
    // and the cache stays a small share of what the machine has.
    static std::size_t vectorCacheBytesFor(std::uint64_t physicalMemoryBytes);

    // Keeps `database`, which must outlive the store. `vectorCacheBytes` bounds the memory the
    // vector search may keep between searches; 0 turns the cache off.
    explicit VectorStore(SQLiteDatabase& database,
                         std::size_t vectorCacheBytes = defaultVectorCacheBytes());
    ~VectorStore();
    VectorStore(const VectorStore&) = delete;
    VectorStore& operator=(const VectorStore&) = delete;

    // Every operation throws EngineError: compile failures keep the domain "SQLiteDatabase"
    // (code 3); the store's own failures have the domain "VectorStore", the operation's code and
    // its "Failed to ..." text followed by SQLite's message. A read whose step fails raises its
    // error too, never a short list.

    // Inserts a document or updates every column but created_at. Code 10.
    void saveDocument(const Document& document);
    // Removes a document, its chunks and their full-text rows in one transaction; an unknown id
    // changes nothing. Codes 14 and 15.
    void deleteDocument(const std::string& id);
    // Every document, newest first. Code 18.
    std::vector<Document> fetchAllDocuments();
    // One document by id. Code 19.
    std::optional<Document> fetchDocument(const std::string& id);

    // Writes the chunks (replacing chunks of the same ids) and exactly one full-text row per
    // chunk, in one transaction; any failure rolls back the whole list. An empty list does
    // nothing. Codes 11, 12 and 13 (a value outside the 32-bit range fails with code 11).
    void saveChunks(const std::vector<DocumentChunk>& chunks);
    // Saves the document (as saveDocument) and its chunks (as saveChunks) in one transaction:
    // both or neither, so an import that fails on a chunk leaves no document without chunks.
    // An empty chunk list saves the document alone. With `attachToSessionId`, the stored session
    // of that id and of the document's Matter gets the document's id appended (when it lacks
    // it) and the document's updatedAt, in the same transaction: a crash never leaves an
    // imported document detached from the chat it was imported into. A session that is not
    // stored, or is of another Matter, is left alone. Codes 10 to 13, 21 and 22.
    void saveDocumentWithChunks(const Document& document, const std::vector<DocumentChunk>& chunks,
                                const std::optional<std::string>& attachToSessionId = std::nullopt);
    // The same, releasing each chunk (its text, vector and ids) once its rows are written, so
    // that an import of a large file does not hold its chunks and SQLite's pages of them at
    // once. The chunks are gone afterwards, also when the save fails.
    void saveDocumentWithChunks(const Document& document, std::vector<DocumentChunk>&& chunks,
                                const std::optional<std::string>& attachToSessionId = std::nullopt);
    // The same, a chunk that holds no vector getting the one `embeddings` holds for its place in
    // `chunks` (if any) just before its row is written: a large import keeps its vectors out of
    // memory until they are stored. `embeddings` must have room for every chunk. The spool's
    // failures keep their own domain.
    void saveDocumentWithChunks(const Document& document, std::vector<DocumentChunk>&& chunks,
                                const EmbeddingSpool& embeddings,
                                const std::optional<std::string>& attachToSessionId = std::nullopt);
    // A document's chunks by chunk index. Code 20.
    std::vector<DocumentChunk> fetchChunks(const std::string& documentId);
    // How many chunks a document has (0 for an unknown id), counted by the database without
    // reading a chunk. Code 34.
    std::int64_t chunkCount(const std::string& documentId);
    // How many chunks the whole library holds, every Matter's, counted the same way. Code 35.
    std::int64_t totalChunkCount();
    // Ids of the documents with at least one chunk of another embedding model. Code 26.
    std::vector<std::string>
    fetchDocumentIdsWithMismatchedEmbeddings(const std::string& expectedModel);

    // Inserts a Matter, or renames it. Code 30.
    void saveMatter(const Matter& matter);
    // Every Matter, the built-in one first (supplied when its row is missing). Code 31.
    std::vector<Matter> fetchMatters();
    // Removes a Matter with its documents, chunks, full-text rows, sessions and messages, in one
    // transaction. "general" does nothing. Code 32.
    void deleteMatter(const std::string& id);

    // Inserts a session or updates every column but created_at. Code 21.
    void saveChatSession(const ChatSession& session);
    // Every session, most recently updated first (ties: newest inserted first). Code 22.
    std::vector<ChatSession> fetchChatSessions();
    // Removes a session and its messages. Code 23.
    void deleteChatSession(const std::string& id);

    // What a delete leaves readable in the files until it is purged: FTS5 only adds delete
    // markers to its index, so a deleted chunk's words stay in the index segments until those
    // are merged with the markers, and the write-ahead log keeps the pages as they were until a
    // checkpoint (deleted rows themselves are overwritten with zeros: secure_delete is on).
    // One step of the purge: after a document or Matter was deleted, merges one slice of the
    // full-text index; once nothing is left to merge, checkpoints the write-ahead log and
    // truncates it. Returns whether another step is needed. Each step holds the database's lock
    // for one slice only, so searches and writes go on between steps. A merge that fails
    // throws code 2 of "SQLiteDatabase"; a checkpoint another connection blocks is left to the
    // next purge or to closing the database.
    bool purgeDeletedTextStep();
    // Every step, until the purge is complete.
    void purgeDeletedText();
    // Inserts a message, or updates its content, thinking text and citations. Code 24.
    void saveChatMessage(const ChatMessage& message);
    // A session's messages, oldest first (ties: insertion order). Code 25.
    std::vector<ChatMessage> fetchChatMessages(const std::string& sessionId);

    // Full-text search: `query` is an FTS5 query expression, bound as given. An empty
    // `documentIds` applies no document filter; a `matterId` that is absent or blank applies no
    // Matter filter (otherwise its trimmed value is compared). At most `limit` chunks, best BM25
    // match first. A malformed query expression fails at its first step with code 16.
    std::vector<DocumentChunk> searchFTS(const std::string& query,
                                         const std::vector<std::string>& documentIds,
                                         const std::optional<std::string>& matterId, int limit);

    // Exactly what searchFTS gives for the query `"w1" OR "w2" OR ...` of the words (each quoted
    // as an FTS5 string), found faster: only the rows of the listed documents (or of the Matter)
    // are ranked, with FTS5's own BM25 figures, the counts of rows per word kept between
    // searches until the full-text table changes. Same failures as searchFTS.
    // That query: each word in double quotes (a double quote doubled), joined with " OR ".
    static std::string fullTextWordsQuery(const std::vector<std::string>& words);
    std::vector<DocumentChunk> searchFullTextWords(const std::vector<std::string>& words,
                                                   const std::vector<std::string>& documentIds,
                                                   const std::optional<std::string>& matterId,
                                                   int limit);

    // What the full-text ranking weighs each word of a question by: the rows of the full-text
    // table and, per word, how many rows hold it.
    struct FullTextTermCounts {
        std::int64_t rowCount = 0;
        // Per word, in order: the rows holding the one token the table's tokenizer makes of it
        // (0 when no row does), counted up to half of rowCount rounded up: from there on BM25
        // weighs a word the same; absent when the word makes no token or more than one.
        std::vector<std::optional<std::int64_t>> rowsHoldingWord;
    };

    // Counts over the whole full-text table, Matters and documents alike: the figures BM25
    // ranking computes a word's weight from. The words are tokenized as a quoted word of a
    // query is. Read through a TEMP vocabulary table of this connection, never stored in the
    // file. Code 33.
    FullTextTermCounts fullTextTermCounts(const std::vector<std::string>& words);

    // Both full-text searches above count rows per word from a table of every word's count,
    // read once per library in the background (on a read-only connection of its own) when a
    // search first needs it, and kept in step with the chunks this store saves; until then,
    // and after a deletion or another connection's write until it is read again, each word is
    // counted by the index, as before. The searches within documents and every save also use
    // the full-text row map, whose rows are read ahead when the store opens.
    // This builds the row map now and starts reading the word counts, waiting up to `timeout`
    // for them; true when they are in place. For measurements and tests that must see a
    // library as it is once it has been open for a while. Code 33.
    bool prepareSearches(std::chrono::milliseconds timeout);

    // Vector search: an exact scan of the stored vectors of the query's length that pass the
    // filters (an absent or empty `embeddingModel` applies no model filter), scored by cosine
    // similarity; hits below 0 are dropped; at most `limit` hits, best first, equal scores in
    // the order the rows are read. An empty query or a limit of 0 or less gives no hits without
    // touching the database. Code 17.
    std::vector<ScoredChunk> searchVector(const std::vector<float>& queryEmbedding,
                                          const std::vector<std::string>& documentIds,
                                          const std::optional<std::string>& embeddingModel,
                                          const std::optional<std::string>& matterId, int limit);

    // Reads the vectors that a vector search with these filters scores into memory now, when
    // they are not there yet and fit the store's bound, so that the first such search does not
    // wait for them: what a search of a chat's documents reads first on a large library. The
    // vectors stay only while nothing they depend on changes. Code 17.
    void prepareVectorSearch(const std::vector<std::string>& documentIds,
                             const std::optional<std::string>& embeddingModel,
                             const std::optional<std::string>& matterId);

private:
    // What a single-statement write may change besides its own table: the documents (which the
    // vector search joins) or nothing that either search reads.
    enum class Touches { documents, nothingSearched };
    // Runs a write that never touches chunks_fts (nor document_chunks) under one hold of the
    // lock, so the full-text row map (and, for nothingSearched, the vector cache) stay valid.
    template <typename Write> void writeBesideChunks(Touches touches, Write&& write);

    // Runs one of the writes of chunks_fts in a transaction with the full-text row map current.
    // `body(triggersKnown)` may let the map do the file trigger's work only when triggersKnown
    // is true; it returns whether it kept the map in step with chunks_fts.
    // `counts`: whether the body counts the rows it writes into m_savedCounts (the saves do) or
    // the table of word counts is dropped (every other write of chunks_fts).
    enum class Counts { followed, dropped };
    template <typename Body>
    void withFullTextRows(const rows::Operation& op, Body&& body, Counts counts = Counts::dropped);
    // After the statement that deleted document rows: the purge has index segments to merge.
    void noteDeletedDocuments();
    // The document, its chunks and the session's attachment, inside one transaction.
    // `release` and `embeddings` as writeChunkRows takes them.
    void saveDocumentAndChunks(const Document& document, const std::vector<DocumentChunk>& chunks,
                               std::vector<DocumentChunk>* release,
                               const EmbeddingSpool* embeddings,
                               const std::optional<std::string>& attachToSessionId);
    // The chunk rows and their full-text rows, inside withFullTextRows' transaction.
    // `release`: each chunk is emptied once written (see saveDocumentWithChunks); it is the
    // same list as `chunks`. `embeddings` (only with `release`): where a chunk without a vector
    // finds its own.
    void writeChunkRows(const std::vector<DocumentChunk>& chunks,
                        std::vector<DocumentChunk>* release = nullptr,
                        const EmbeddingSpool* embeddings = nullptr);
    // The stored session's attachment of the document, inside saveDocumentWithChunks'.
    void attachDocumentRow(const std::string& sessionId, const Document& document);

    // The rows of chunks_fts that hold `word` (unquoted) as fullTextPhraseRows counts them, from
    // the table of every word's count when it is current. Under the database's lock.
    std::int64_t fullTextWordRows(const std::string& word, fulltext::TableTokenizer& tokenizer,
                                  std::int64_t tableRows, const DatabaseVersion& version);
    // The rows of chunks_fts that match `phrase` (an FTS5 string) on its own, counted up to half
    // of `tableRows` rounded up (all when that is 0), from the count cache when it holds them at
    // `version`. Under the database's lock.
    std::int64_t fullTextPhraseRows(const std::string& phrase, std::int64_t tableRows,
                                    const DatabaseVersion& version);
    // The full-text row map at the current version and in its TEMP table, read anew when it is
    // not; the map's own writes leave every other derived structure valid. Returns that version.
    DatabaseVersion currentFullTextRows(const rows::Operation& op);

    SQLiteDatabase& m_database;
    std::unique_ptr<FullTextRowMap> m_fullTextRows;   // used only under the database's lock
    std::unique_ptr<VectorCache> m_vectorCache;       // used only under the database's lock
    std::unique_ptr<FullTextTermCache> m_termCounts;  // used only under the database's lock
    std::unique_ptr<FullTextRanker> m_ranker;         // used only under the database's lock
    std::unique_ptr<FullTextRowLengths> m_rowLengths; // used only under the database's lock
    std::unique_ptr<FullTextVocabulary> m_vocabulary; // counted only under the database's lock
    // The count changes of the chunk rows written by the open save transaction, or null when
    // the counts do not follow it. Under the database's lock.
    std::unordered_map<std::string, std::int64_t>* m_savedCounts = nullptr;
    bool m_fullTextHoldsDeletedRows = false; // used only under the database's lock
};

} // namespace kestrova

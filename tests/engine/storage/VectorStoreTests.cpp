/*
 * Runs VectorStore against a real SQLite file and checks what it stores, reads back, deletes and
 * reports on failure. Rows go in through the store's save methods, or through raw SQL where a test
 * needs values it spells out by hand. Results come back through the fetch and search methods, or
 * through queryInt and queryRows when the table contents themselves matter, as with the full-text
 * rows that must match the chunks. The store and the raw SQL share one connection, so both see the
 * same state. Chunks, and sessions with messages, are saved after the document or session they
 * belong to.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "KestrovaEngine/platform/EngineError.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// GoogleTest builds a new fixture object for each test, so no rows or cached state carry over from
// one test to the next.
class VectorStoreTest : public ::testing::Test {
protected:
    // Declaration order matters: members are built top to bottom and destroyed in reverse. The
    // directory must exist before the database opens its file, and the database must outlive the
    // store that refers to it.
    TempDir dir;
    SQLiteDatabase db{dir.file("vantorel.sqlite").string()};
    VectorStore store{db};
};

} // namespace

// A second save under the same id updates the row in place. The title and updatedAt follow the new
// value, while the createdAt of 999 is ignored and the first save's 100 stays.
TEST_F(VectorStoreTest, SavingADocumentAgainKeepsItsCreationDate) {
    Document d = makeDocument("d1", "case-7", 100);
    d.securityBookmark = Bytes{1, 2, 3};
    store.saveDocument(d);
    Document changed = d;
    changed.title = "New title";
    changed.createdAt = Date{999};
    changed.updatedAt = Date{500};
    store.saveDocument(changed);

    std::optional<Document> read = store.fetchDocument("d1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, "New title");
    EXPECT_EQ(read->createdAt, Date{100});
    EXPECT_EQ(read->updatedAt, Date{500});
    EXPECT_EQ(read->securityBookmark, (Bytes{1, 2, 3}));
    EXPECT_EQ(read->matterId, "case-7");
    EXPECT_FALSE(store.fetchDocument("nope"));
}

TEST_F(VectorStoreTest, DocumentRowsReadBackWithTheirDefaults) {
    // An engaged but empty bookmark has no stored form of its own: it reads back as no bookmark at
    // all, checked on all[1] below.
    Document emptyBookmark = makeDocument("d1", "general", 1);
    emptyBookmark.securityBookmark = Bytes{};
    store.saveDocument(emptyBookmark);
    store.saveDocument(makeDocument("d2", "general", 2));
    // A matter id of nothing but spaces and a tab counts as missing, so the read falls back to
    // "general".
    db.execute("UPDATE documents SET matter_id = '  \t' WHERE id = 'd2';");
    // This row leaves out the matter and bookmark columns and sets both dates to NULL, which must
    // read as Date{0}. The size of 5000000000 does not fit in 32 bits, so it would come back wrong
    // if any step narrowed it.
    db.execute("INSERT INTO documents (id, title, file_path, file_type, file_size_bytes, "
               "content_hash, total_pages_or_sections, created_at, updated_at) VALUES "
               "('d3', '', '', '', 5000000000, '', 0, NULL, NULL);");

    std::vector<Document> all = store.fetchAllDocuments();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, "d2"); // newest first; NULL dates sort last
    EXPECT_EQ(all[0].matterId, "general");
    EXPECT_EQ(all[1].id, "d1");
    EXPECT_FALSE(all[1].securityBookmark.has_value());
    EXPECT_EQ(all[2].id, "d3");
    EXPECT_EQ(all[2].fileSizeBytes, 5000000000);
    EXPECT_EQ(all[2].createdAt, Date{0});
}

TEST_F(VectorStoreTest, ChunksRoundTripWithEveryAnchorAndVector) {
    store.saveDocument(makeDocument("d1"));
    // The values run from -7.0 to 88.75 in steps of 0.25, all exact in binary, so the whole-chunk
    // comparison after the round trip can demand equality.
    std::vector<float> vector(384);
    for (std::size_t i = 0; i < vector.size(); ++i) {
        vector[i] = static_cast<float>(i) * 0.25f - 7.0f;
    }
    std::vector<DocumentChunk> chunks = {
        makeChunk("d1", 0, "page with box", vector),
        makeChunk("d1", 1, "heading", std::vector<float>{}),
        makeChunk("d1", 2, "sheet", std::nullopt),
        makeChunk("d1", 3, "plain page", std::vector<float>{1.5f}),
    };
    // The anchors are replaced after building because makeChunk gives each chunk a plain page
    // anchor. Chunk 3 keeps that one, so a page with and without a box are both covered.
    chunks[0].anchor = SemanticAnchor::page(4, SemanticAnchor::NormalizedRect{0.1, 0.2, 0.3, 0.4});
    chunks[1].anchor = SemanticAnchor::heading("Scope of Work");
    chunks[2].anchor = SemanticAnchor::sheetRow("Q1", "2-40");
    store.saveChunks(chunks);

    std::vector<DocumentChunk> read = store.fetchChunks("d1");
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], chunks[0]);
    EXPECT_EQ(read[2], chunks[2]);
    EXPECT_EQ(read[3], chunks[3]);
    // An empty vector is stored as NULL and reads back as none.
    EXPECT_FALSE(read[1].embedding.has_value());
    // Putting the empty vector back removes the one expected difference, so the comparison can
    // still cover every other field of the chunk.
    read[1].embedding = std::vector<float>{};
    EXPECT_EQ(read[1], chunks[1]);
    // Embeddings take four bytes per float with no header: 384 floats give 1536 bytes and one
    // float gives 4.
    EXPECT_EQ(queryRows(db, "SELECT length(embedding) FROM document_chunks ORDER BY chunk_index;"),
              (std::vector<std::string>{"1536", "NULL", "NULL", "4"}));
}

TEST_F(VectorStoreTest, ChunkRowsWrittenByHandDecodeLeniently) {
    store.saveDocument(makeDocument("d1"));
    // The text fields are SQL literals pasted unchanged into the INSERT below, so strings carry
    // their own quotes and NULL stays a bare word.
    struct Case {
        const char* anchorType;
        const char* page;
        const char* box;
        const char* embedding;
        SemanticAnchor anchor;
        bool hasVector;
    };
    // Unusable values fall back instead of raising. An unknown anchor type becomes page 1 even
    // though its page_number is 7, a NULL page becomes 0, and a box that is not JSON or lacks
    // fields is dropped. Blobs of 1, 5 and 0 bytes do not hold a whole, nonzero number of
    // four-byte floats, so they yield no vector.
    const std::vector<Case> cases = {
        {"'slide'", "7", "NULL", "NULL", SemanticAnchor::page(1), false},
        {"'page'", "3", "'not json'", "x'0000803f'", SemanticAnchor::page(3), true},
        {"'page'", "NULL", "'{\"x\":1}'", "x'00'", SemanticAnchor::page(0), false},
        {"'heading'", "2", "NULL", "x'0000803f00'", SemanticAnchor::heading(""), false},
        {"'sheet_row'", "NULL", "NULL", "x''", SemanticAnchor::sheetRow("", ""), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        db.execute("INSERT INTO document_chunks (id, document_id, chunk_index, text_content, "
                   "token_count, anchor_type, page_number, bounding_box_json, embedding, "
                   "embedding_model) VALUES ('c" +
                   std::to_string(i) + "', 'd1', " + std::to_string(i) + ", 't', 1, " +
                   c.anchorType + ", " + c.page + ", " + c.box + ", " + c.embedding + ", 'm');");
    }
    std::vector<DocumentChunk> read = store.fetchChunks("d1");
    ASSERT_EQ(read.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(read[i].anchor, cases[i].anchor) << i;
        EXPECT_EQ(read[i].embedding.has_value(), cases[i].hasVector) << i;
    }
    // The four-byte blob is read as a little-endian float, which gives exactly 1.0.
    EXPECT_EQ(read[1].embedding, std::vector<float>{1.0f});
}

TEST_F(VectorStoreTest, SavingChunksAgainLeavesOneRowAndOneFullTextRowEach) {
    store.saveDocument(makeDocument("d1"));
    // makeChunk derives the id from document and index, so the second save hits the same two ids.
    // Its replaced text must also reach chunks_fts, where a stale or second row would show in the
    // query below.
    store.saveChunks({makeChunk("d1", 0, "first text"), makeChunk("d1", 1, "second text")});
    DocumentChunk replaced = makeChunk("d1", 0, "replaced words");
    replaced.createdAt = Date{9000};
    store.saveChunks({replaced, makeChunk("d1", 1, "second text")});

    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 2);
    EXPECT_EQ(
        queryRows(db, "SELECT chunk_id, document_id, text_content FROM chunks_fts ORDER BY "
                      "chunk_id;"),
        (std::vector<std::string>{"d1_chunk_0|d1|replaced words", "d1_chunk_1|d1|second text"}));
    // Unlike a document, a chunk saved again takes the new createdAt.
    EXPECT_EQ(store.fetchChunks("d1")[0].createdAt, Date{9000});
    // An empty list is accepted; the test would fail here if it threw.
    store.saveChunks({});
}

TEST_F(VectorStoreTest, AFailingChunkRollsBackTheWholeList) {
    store.saveDocument(makeDocument("d1"));
    struct Case {
        DocumentChunk bad;
        std::string description;
    };
    DocumentChunk orphan = makeChunk("missing-document", 0, "orphan");
    DocumentChunk tooLarge = makeChunk("d1", 1, "large");
    // 1 << 31 is 2147483648, one above the largest signed 32-bit value. The shift is done on a
    // 64-bit operand so that the number itself does not overflow.
    tooLarge.chunkIndex = std::int64_t{1} << 31;
    const std::vector<Case> cases = {
        {orphan, "Failed to insert chunk: FOREIGN KEY constraint failed"},
        {tooLarge, "Failed to insert chunk: integer value out of the 32-bit range"},
    };
    for (const Case& c : cases) {
        // The good chunk comes first, so it has been handled by the time the bad one fails. Zero
        // rows in both tables then proves that the earlier work was undone, not merely that the
        // bad chunk was refused.
        EngineError e = errorOf([&] { store.saveChunks({makeChunk("d1", 0, "good"), c.bad}); });
        EXPECT_EQ(e.domain(), "VectorStore");
        EXPECT_EQ(e.code(), 11);
        EXPECT_EQ(e.description(), c.description);
        EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 0);
        EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts;"), 0);
    }
}

TEST_F(VectorStoreTest, DeletingADocumentRemovesItsChunksAndFullTextRowsOnly) {
    store.saveDocument(makeDocument("d1"));
    store.saveDocument(makeDocument("d2"));
    store.saveChunks(
        {makeChunk("d1", 0, "one"), makeChunk("d1", 1, "two"), makeChunk("d2", 0, "three")});
    store.deleteDocument("d1");
    // Deleting an unknown id must pass without an error and leave d2 alone.
    store.deleteDocument("never-existed");
    EXPECT_FALSE(store.fetchDocument("d1"));
    EXPECT_TRUE(store.fetchChunks("d1").empty());
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM chunks_fts;"),
              (std::vector<std::string>{"d2_chunk_0"}));
    EXPECT_EQ(store.fetchChunks("d2").size(), 1u);
}

TEST_F(VectorStoreTest, MismatchedEmbeddingsListEachDocumentOnce) {
    for (const char* id : {"d1", "d2", "d3"}) {
        store.saveDocument(makeDocument(id));
    }
    // d1 has two chunks of another model yet may appear only once. In d3 one chunk fits, but the
    // other has no vector and an empty model, and one such chunk is enough to list the document.
    // d2 fits entirely and stays out.
    store.saveChunks({makeChunk("d1", 0, "a", std::nullopt, "old"),
                      makeChunk("d1", 1, "b", std::nullopt, "old"),
                      makeChunk("d2", 0, "c", std::vector<float>{1}, "current"),
                      makeChunk("d3", 0, "d", std::vector<float>{1}, "current"),
                      makeChunk("d3", 1, "e", std::nullopt, "")});
    std::vector<std::string> ids = store.fetchDocumentIdsWithMismatchedEmbeddings("current");
    // Sorted because the test relies on no particular order of the returned ids.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"d1", "d3"}));
}

TEST_F(VectorStoreTest, MattersKeepTheBuiltInOneFirst) {
    store.saveMatter(Matter("b", "Beta", Date{20}, Date{20}));
    store.saveMatter(Matter("a", "Alpha", Date{10}, Date{10}));
    // The built-in matter is saved last and with the latest creation date, so neither insertion
    // order nor date would put it first. It reads back with createdAt 0 instead of 50, while its
    // updatedAt of 60 is kept.
    store.saveMatter(Matter("general", "My Workspace", Date{50}, Date{60}));
    std::vector<Matter> matters = store.fetchMatters();
    ASSERT_EQ(matters.size(), 3u);
    EXPECT_EQ(matters[0], Matter("general", "My Workspace", Date{0}, Date{60}));
    EXPECT_EQ(matters[1].id, "a");
    EXPECT_EQ(matters[2].id, "b");

    // With its row gone, the built-in matter is still returned, supplied by the read itself: the
    // table count stays at 2, so fetching writes nothing.
    db.execute("DELETE FROM matters WHERE id = 'general';");
    matters = store.fetchMatters();
    ASSERT_EQ(matters.size(), 3u);
    EXPECT_EQ(matters[0], Matter::defaultMatter());
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM matters;"), 2);
}

TEST_F(VectorStoreTest, DeletingAMatterRemovesAllItHoldsAndNothingElse) {
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    // Each document gets a chunk, a session and a message of its own, so every table holds rows
    // both inside and outside the matter to be deleted. Spelling out std::pair once fixes the
    // element type for the other braces.
    for (const auto& [doc, matter] : {std::pair{"d1", "case"}, {"d2", "case"}, {"d3", "general"}}) {
        store.saveDocument(makeDocument(doc, matter));
        store.saveChunks({makeChunk(doc, 0, std::string("text of ") + doc)});
        ChatSession session(std::string("s-") + doc, "t", {doc}, "m", true, matter, Date{1},
                            Date{1});
        store.saveChatSession(session);
        store.saveChatMessage(ChatMessage(std::string("m-") + doc, session.id,
                                          ChatMessage::Role::user, "q", std::nullopt, {}, Date{1}));
    }
    // Deleting the built-in matter has no effect: all three documents remain, including d3, which
    // belongs to it.
    store.deleteMatter("general");
    EXPECT_EQ(store.fetchAllDocuments().size(), 3u);

    store.deleteMatter("case");
    EXPECT_EQ(queryRows(db, "SELECT id FROM documents;"), (std::vector<std::string>{"d3"}));
    EXPECT_EQ(queryRows(db, "SELECT id FROM document_chunks;"),
              (std::vector<std::string>{"d3_chunk_0"}));
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM chunks_fts;"),
              (std::vector<std::string>{"d3_chunk_0"}));
    EXPECT_EQ(queryRows(db, "SELECT id FROM chat_sessions;"), (std::vector<std::string>{"s-d3"}));
    EXPECT_EQ(queryRows(db, "SELECT id FROM chat_messages;"), (std::vector<std::string>{"m-d3"}));
    // The built-in row is there although this test never saves it.
    EXPECT_EQ(queryRows(db, "SELECT id FROM matters;"), (std::vector<std::string>{"general"}));
}

TEST_F(VectorStoreTest, SessionsAndMessagesKeepTheirOrderAndDefaults) {
    store.saveChatSession(
        ChatSession("s1", "First", {"a", "b"}, "m", false, "case", Date{5}, Date{10}));
    store.saveChatSession(ChatSession("s2", "Second", {}, "m", true, "general", Date{6}, Date{10}));
    store.saveChatSession(ChatSession("s0", "Older", {}, "m", true, "general", Date{1}, Date{3}));
    // Valid JSON of the wrong element type and text that is no JSON at all both read as an empty
    // document list. The blank matter id again becomes "general".
    db.execute("UPDATE chat_sessions SET document_ids_json = '[1, 2]' WHERE id = 's2';");
    db.execute(
        "UPDATE chat_sessions SET document_ids_json = 'nope', matter_id = ' ' WHERE id = 's0';");

    std::vector<ChatSession> sessions = store.fetchChatSessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].id, "s2"); // equal updated_at: newest inserted first
    EXPECT_TRUE(sessions[0].documentIds.empty());
    EXPECT_EQ(sessions[1],
              ChatSession("s1", "First", {"a", "b"}, "m", false, "case", Date{5}, Date{10}));
    EXPECT_TRUE(sessions[2].documentIds.empty());
    EXPECT_EQ(sessions[2].matterId, "general");

    CitedAnchor cite(1, "a", "Doc", SemanticAnchor::heading("Scope"), "snippet");
    ChatMessage answer("m2", "s1", ChatMessage::Role::assistant, "", std::nullopt, {}, Date{7});
    store.saveChatMessage(
        ChatMessage("m1", "s1", ChatMessage::Role::user, "q", std::nullopt, {}, Date{7}));
    store.saveChatMessage(answer);
    // This reuses the id m2 with a different session, role and date. Only the content, the
    // thinking text and the citations may change; the row stays in s1 as an assistant message
    // dated 7, as for an answer saved empty and completed later.
    ChatMessage finished("m2", "other-session", ChatMessage::Role::user, "full answer",
                         std::string("thinking"), {cite}, Date{99});
    store.saveChatMessage(finished);
    // An unknown role reads as user and unreadable citations as none, so one odd row does not make
    // the whole conversation unreadable.
    db.execute(
        "INSERT INTO chat_messages (id, session_id, role, content, citations_json, created_at) "
        "VALUES ('m3', 's1', 'robot', 'x', 'not json', 8);");

    std::vector<ChatMessage> messages = store.fetchChatMessages("s1");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].id, "m1"); // equal created_at: insertion order
    EXPECT_EQ(messages[1], ChatMessage("m2", "s1", ChatMessage::Role::assistant, "full answer",
                                       std::string("thinking"), {cite}, Date{7}));
    EXPECT_EQ(messages[2].role, ChatMessage::Role::user);
    EXPECT_TRUE(messages[2].citations.empty());

    store.deleteChatSession("s1");
    EXPECT_TRUE(store.fetchChatMessages("s1").empty());
    // Counting the whole table also shows that m2 never moved to "other-session", where it would
    // have outlived s1.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chat_messages;"), 0);
}

// A read whose step fails must report it instead of returning a short list as if complete.
TEST_F(VectorStoreTest, EveryReadRaisesItsOwnErrorWhenAStepFails) {
    // All rows must be saved before the progress handler is installed, since it would interrupt
    // these writes as well.
    store.saveDocument(makeDocument("d1"));
    store.saveChunks({makeChunk("d1", 0, "text", std::vector<float>{1, 0})});
    store.saveChatSession(ChatSession("s1", "t", {}, "m", true, "general", Date{1}, Date{1}));
    struct Case {
        std::int64_t code;
        std::string text;
        std::function<void()> read;
    };
    // Each read has its own code and message prefix, so a report identifies the failing call. The
    // vector query has two components, like the stored embedding.
    const std::vector<Case> cases = {
        {18, "Failed to prepare fetchAllDocuments statement: ", [&] { store.fetchAllDocuments(); }},
        {19, "Failed to prepare fetchDocument statement: ", [&] { store.fetchDocument("d1"); }},
        {20, "Failed to prepare fetchChunks statement: ", [&] { store.fetchChunks("d1"); }},
        {22, "Failed to prepare fetchChatSessions: ", [&] { store.fetchChatSessions(); }},
        {25, "Failed to prepare fetchChatMessages: ", [&] { store.fetchChatMessages("s1"); }},
        {26, "Failed to prepare fetchDocumentIdsWithMismatchedEmbeddings statement: ",
         [&] { store.fetchDocumentIdsWithMismatchedEmbeddings("x"); }},
        {31, "Failed to prepare fetchMatters: ", [&] { store.fetchMatters(); }},
        {16,
         "Failed to prepare searchFTS statement: ", [&] { store.searchFTS("text", {}, {}, 5); }},
        {17, "Failed to prepare searchVector statement: ",
         [&] {
             store.searchVector({1, 0}, {}, std::nullopt, std::nullopt, 5);
         }},
    };
    // Interrupting every statement as soon as it runs makes each step fail.
    sqlite3_progress_handler(
        db.rawHandle(), 1, [](void*) { return 1; }, nullptr);
    // A nonzero return from the handler makes SQLite stop with its message "interrupted", which
    // must follow the read's own prefix.
    for (const Case& c : cases) {
        EngineError e = errorOf(c.read);
        EXPECT_EQ(e.domain(), "VectorStore") << c.text;
        EXPECT_EQ(e.code(), c.code) << c.text;
        EXPECT_EQ(e.description(), c.text + "interrupted");
    }
    // The handler stays on the connection until removed, so it has to go before the last fetch,
    // which shows that the store still works after the failures.
    sqlite3_progress_handler(db.rawHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(store.fetchAllDocuments().size(), 1u);
}

// Imports, deletions, chat writes and searches from several threads at once leave the file
// consistent: every chunk has exactly one full-text row and nothing is left of deleted documents.
TEST_F(VectorStoreTest, ConcurrentWritersAndSearchersKeepTheFileConsistent) {
    constexpr int rounds = 15;
    // Both writers run this same code; their prefixes keep the ids apart, as in a0 and b0. Rounds
    // 0, 3, 6, 9 and 12 delete their document again, leaving 10 of 15 per writer.
    auto writer = [&](const std::string& prefix) {
        for (int round = 0; round < rounds; ++round) {
            const std::string id = prefix + std::to_string(round);
            store.saveDocument(makeDocument(id));
            std::vector<DocumentChunk> chunks;
            for (int i = 0; i < 8; ++i) {
                chunks.push_back(makeChunk(id, i, "words for round " + std::to_string(round),
                                           std::vector<float>{1, float(i), float(round)}));
            }
            store.saveChunks(chunks);
            if (round % 3 == 0) {
                store.deleteDocument(id);
            }
        }
    };
    std::atomic<bool> done{false};
    std::thread searcher([&] {
        while (!done) {
            for (const VectorStore::ScoredChunk& hit :
                 store.searchVector({1, 1, 1}, {}, std::nullopt, std::nullopt, 5)) {
                // A hit seen in the middle of the writes must still carry its complete vector.
                EXPECT_EQ(hit.chunk.embedding->size(), 3u);
            }
            store.searchFTS("round", {}, std::nullopt, 5);
        }
    });
    std::thread chats([&] {
        // The ids cycle through s0 to s3, so after four rounds the saves update existing sessions
        // while the writers work.
        for (int i = 0; !done; ++i) {
            store.saveChatSession(ChatSession("s" + std::to_string(i % 4), "t", {}, "m", true,
                                              "general", Date{double(i)}, Date{double(i)}));
        }
    });
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    // The writers are joined before the flag is set, because the other two threads loop until they
    // see it; joining those first would wait forever. All four must end before the locals they
    // capture by reference go away.
    a.join();
    b.join();
    done = true;
    searcher.join();
    chats.join();

    // Two writers with 10 surviving documents of 8 chunks each give 160 rows.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 2 * 10 * 8);
    // Comparing the sorted lists, not just their counts, exposes a missing, doubled or left-over
    // full-text row.
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM chunks_fts ORDER BY chunk_id;"),
              queryRows(db, "SELECT id FROM document_chunks ORDER BY id;"));
    // A store created after the writes carries nothing over from them, so equal answers show that
    // the long-used store has not drifted from the file.
    VectorStore fresh(db, 0);
    EXPECT_EQ(store.searchVector({1, 1, 1}, {}, std::nullopt, std::nullopt, 50),
              fresh.searchVector({1, 1, 1}, {}, std::nullopt, std::nullopt, 50));
}

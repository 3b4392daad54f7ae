/*
 * Runs saveDocumentWithChunks against a new SQLite file for each test and checks that the
 * document, its chunks, their full-text rows and an optional chat attachment are stored together
 * or not at all. Results are read back through the store's fetch methods and through plain SQL on
 * the same connection, which also shows rows the store would not return. Failures are provoked by
 * an oversized token count in a chunk that follows a good one. The spool test repeats a save with
 * vectors moved out of the chunks and compares the stored bytes.
 */
#include <gtest/gtest.h>

#include "KestrovaEngine/storage/EmbeddingSpool.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Member order matters: the store uses db and db opens a file inside dir. Members are destroyed in
// reverse, so the connection closes before the folder object goes.
class DocumentWithChunksTest : public ::testing::Test {
protected:
    TempDir dir;
    SQLiteDatabase db{dir.file("vantorel.sqlite").string()};
    VectorStore store{db};
};

} // namespace

TEST_F(DocumentWithChunksTest, SavesTheDocumentAndItsChunksTogether) {
    store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "indemnity clause"),
                                                      makeChunk("d1", 1, "governing law")});
    store.saveDocumentWithChunks(makeDocument("d2"), {});

    EXPECT_EQ(store.fetchDocument("d1"), makeDocument("d1"));
    EXPECT_EQ(store.fetchChunks("d1"),
              (std::vector<DocumentChunk>{makeChunk("d1", 0, "indemnity clause"),
                                          makeChunk("d1", 1, "governing law")}));
    // The word occurs in the first chunk only, so one hit shows that the full-text rows were
    // written per chunk.
    EXPECT_EQ(store.searchFTS("indemnity", {}, std::nullopt, 5).size(), 1u);
    // A document without text is still stored, with no chunks.
    EXPECT_TRUE(store.fetchDocument("d2"));
    EXPECT_TRUE(store.fetchChunks("d2").empty());
}

TEST_F(DocumentWithChunksTest, AChunkFailureLeavesNoDocumentRow) {
    DocumentChunk tooLarge = makeChunk("d1", 1, "large");
    // 2^31 is 2147483648, one more than a signed 32-bit integer can hold. The 64-bit operand keeps
    // the shifted value positive.
    tooLarge.tokenCount = std::int64_t{1} << 31;
    EngineError e = errorOf([&] {
        store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "good"), tooLarge});
    });
    EXPECT_EQ(e.domain(), "VectorStore");
    EXPECT_EQ(e.code(), 11);
    EXPECT_FALSE(store.fetchDocument("d1"));
    // Counting whole tables also catches rows left behind under an id that no document has.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 0);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts;"), 0);

    // Saving it again over an earlier version keeps the earlier version whole.
    store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "first version")});
    Document renamed = makeDocument("d1");
    renamed.title = "Second version";
    // Title and chunk text both differ from the stored version, so a partly applied save would
    // show in the document, the chunk or the full-text row checked below.
    errorOf([&] {
        store.saveDocumentWithChunks(renamed, {makeChunk("d1", 0, "second version"), tooLarge});
    });
    EXPECT_EQ(store.fetchDocument("d1")->title, "Title d1");
    EXPECT_EQ(store.fetchChunks("d1"),
              (std::vector<DocumentChunk>{makeChunk("d1", 0, "first version")}));
    EXPECT_EQ(queryRows(db, "SELECT text_content FROM chunks_fts;"),
              (std::vector<std::string>{"first version"}));
}

// The attachment to the chat the document was imported into is part of the document's own
// transaction: a crash after it leaves both stored, a failed chunk leaves neither.
TEST_F(DocumentWithChunksTest, TheAttachmentToItsSessionIsStoredWithTheDocument) {
    store.saveMatter(Matter("m2", "Other", Date{1}, Date{1}));
    store.saveChatSession(
        ChatSession("s1", "Chat", {"earlier"}, "model", false, "general", Date{10}, Date{10}));
    store.saveChatSession(
        ChatSession("s2", "Other chat", {}, "model", false, "m2", Date{10}, Date{10}));
    // The placeholder keeps a session that was not found apart from one with an empty list, which
    // is what s2 is expected to have.
    auto documentIds = [&](const std::string& sessionId) {
        for (const ChatSession& session : store.fetchChatSessions()) {
            if (session.id == sessionId) {
                return session.documentIds;
            }
        }
        return std::vector<std::string>{"<no session>"};
    };

    store.saveDocumentWithChunks(makeDocument("d1", "general", 300), {makeChunk("d1", 0, "a")},
                                 std::string("s1"));
    EXPECT_EQ(documentIds("s1"), (std::vector<std::string>{"earlier", "d1"}));
    // Taking the front relies on s1 being listed first. Both sessions began with the date 10, and
    // only s1 has been attached to since.
    ChatSession attached = store.fetchChatSessions().front();
    EXPECT_EQ(attached.id, "s1");
    // The attachment moves updatedAt from 10 to the 300 passed to makeDocument, while the creation
    // date and title stay as they were.
    EXPECT_EQ(attached.updatedAt, Date{300});
    EXPECT_EQ(attached.createdAt, Date{10});
    EXPECT_EQ(attached.title, "Chat");

    // Saved again (a new version of the same document): attached once.
    store.saveDocumentWithChunks(makeDocument("d1", "general", 300), {makeChunk("d1", 0, "b")},
                                 std::string("s1"));
    EXPECT_EQ(documentIds("s1"), (std::vector<std::string>{"earlier", "d1"}));

    // A session of another Matter and a session that is not stored are left alone.
    store.saveDocumentWithChunks(makeDocument("d2"), {}, std::string("s2"));
    store.saveDocumentWithChunks(makeDocument("d3"), {}, std::string("gone"));
    EXPECT_EQ(documentIds("s2"), std::vector<std::string>{});
    EXPECT_TRUE(store.fetchDocument("d2"));
    // Still two sessions: naming an unknown one neither fails the save nor creates a row for it.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chat_sessions;"), 2);

    // This failing save names s1, so a list without d4 shows that the attachment is undone along
    // with the document.
    DocumentChunk tooLarge = makeChunk("d4", 1, "large");
    tooLarge.tokenCount = std::int64_t{1} << 31;
    errorOf([&] {
        store.saveDocumentWithChunks(makeDocument("d4"), {makeChunk("d4", 0, "good"), tooLarge},
                                     std::string("s1"));
    });
    EXPECT_FALSE(store.fetchDocument("d4"));
    EXPECT_EQ(documentIds("s1"), (std::vector<std::string>{"earlier", "d1"}));
}

TEST_F(DocumentWithChunksTest, HandedOverChunksAreStoredWholeAndNotKept) {
    const std::vector<DocumentChunk> expected = {makeChunk("d1", 0, "indemnity clause"),
                                                 makeChunk("d1", 1, "governing law")};
    std::vector<DocumentChunk> handedOver = expected;
    store.saveDocumentWithChunks(makeDocument("d1"), std::move(handedOver));
    // std::move by itself changes nothing. The vector is empty only because the call really moved
    // its contents out; a callee that merely read it would leave both chunks here.
    EXPECT_TRUE(handedOver.empty()); // NOLINT(bugprone-use-after-move): the store took them
    EXPECT_EQ(store.fetchChunks("d1"), expected);
    // Ordering by rowid shows that the full-text rows were inserted in chunk order.
    EXPECT_EQ(queryRows(db, "SELECT text_content FROM chunks_fts ORDER BY rowid;"),
              (std::vector<std::string>{"indemnity clause", "governing law"}));
}

// Vectors kept in a spool until the save are stored exactly as vectors held in the chunks; a
// chunk that holds its own keeps it, and a failure stores nothing.
TEST_F(DocumentWithChunksTest, SpooledVectorsAreStoredAsHeldOnes) {
    // Values that a lossy path would alter: a negative zero, a subnormal, one close to the largest
    // float, and one with no exact binary form.
    const std::vector<float> awkward = {-0.0f, 1.0e-40f, 3.4e38f, 0.1f};
    const std::vector<DocumentChunk> held = {
        makeChunk("d1", 0, "indemnity clause", awkward),
        makeChunk("d1", 1, "governing law", std::vector<float>{0.5f, 0.25f}),
        makeChunk("d1", 2, "no vector")};
    store.saveDocumentWithChunks(makeDocument("d1"), std::vector<DocumentChunk>(held));
    // The hex text compares the stored bytes. Comparing floats would miss a lost sign, since -0.0f
    // equals 0.0f.
    const std::vector<std::string> heldRows =
        queryRows(db, "SELECT id, hex(embedding), embedding_model FROM document_chunks "
                      "ORDER BY chunk_index;");

    std::vector<DocumentChunk> spooled = held;
    // A spool slot belongs to the chunk at the same position in the vector, so there is one slot
    // per chunk.
    EmbeddingSpool vectors(dir.path(), spooled.size());
    vectors.put(0, awkward);
    // With its own vector gone, chunk 0 can match the earlier row only if the save reads slot 0.
    spooled[0].embedding.reset();
    vectors.put(1, {9.0f}); // the chunk's own vector wins
    vectors.put(2, {});     // an empty vector is stored as none, as a held one is
    store.saveDocumentWithChunks(makeDocument("d1"), std::move(spooled), vectors);
    EXPECT_EQ(queryRows(db, "SELECT id, hex(embedding), embedding_model FROM document_chunks "
                            "ORDER BY chunk_index;"),
              heldRows);
    EXPECT_EQ(store.fetchChunks("d1"), (std::vector<DocumentChunk>{
                                           held[0], held[1], makeChunk("d1", 2, "no vector")}));
    // Three rows rather than six: the second save replaced the full-text rows of the first.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts;"), 3);

    DocumentChunk tooLarge = makeChunk("d2", 1, "large");
    tooLarge.tokenCount = std::int64_t{1} << 31;
    // Two slots fit the two chunks, so the token count is what fails here, not the size of the
    // spool.
    EmbeddingSpool failing(dir.path(), 2);
    failing.put(0, awkward);
    errorOf([&] {
        store.saveDocumentWithChunks(makeDocument("d2"), {makeChunk("d2", 0, "good"), tooLarge},
                                     failing);
    });
    EXPECT_FALSE(store.fetchDocument("d2"));
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 3);

    // One slot for two chunks leaves chunk 1 without a position in the spool. The save reports
    // this as the store's own error and keeps no document row.
    EmbeddingSpool tooSmall(dir.path(), 1);
    EngineError e = errorOf([&] {
        store.saveDocumentWithChunks(makeDocument("d3"),
                                     {makeChunk("d3", 0, "a"), makeChunk("d3", 1, "b")}, tooSmall);
    });
    EXPECT_EQ(e.domain(), "VectorStore");
    EXPECT_FALSE(store.fetchDocument("d3"));
}

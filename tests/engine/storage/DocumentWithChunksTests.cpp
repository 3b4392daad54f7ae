#include <gtest/gtest.h>

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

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
    EXPECT_EQ(store.searchFTS("indemnity", {}, std::nullopt, 5).size(), 1u);
    // A document without text is still stored, with no chunks.
    EXPECT_TRUE(store.fetchDocument("d2"));
    EXPECT_TRUE(store.fetchChunks("d2").empty());
}

TEST_F(DocumentWithChunksTest, AChunkFailureLeavesNoDocumentRow) {
    DocumentChunk tooLarge = makeChunk("d1", 1, "large");
    tooLarge.tokenCount = std::int64_t{1} << 31;
    EngineError e = errorOf([&] {
        store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "good"), tooLarge});
    });
    EXPECT_EQ(e.domain(), "VectorStore");
    EXPECT_EQ(e.code(), 11);
    EXPECT_FALSE(store.fetchDocument("d1"));
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM document_chunks;"), 0);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM chunks_fts;"), 0);

    // Saving it again over an earlier version keeps the earlier version whole.
    store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "first version")});
    Document renamed = makeDocument("d1");
    renamed.title = "Second version";
    errorOf([&] {
        store.saveDocumentWithChunks(renamed, {makeChunk("d1", 0, "second version"), tooLarge});
    });
    EXPECT_EQ(store.fetchDocument("d1")->title, "Title d1");
    EXPECT_EQ(store.fetchChunks("d1"),
              (std::vector<DocumentChunk>{makeChunk("d1", 0, "first version")}));
    EXPECT_EQ(queryRows(db, "SELECT text_content FROM chunks_fts;"),
              (std::vector<std::string>{"first version"}));
}

TEST_F(DocumentWithChunksTest, HandedOverChunksAreStoredWholeAndNotKept) {
    const std::vector<DocumentChunk> expected = {makeChunk("d1", 0, "indemnity clause"),
                                                 makeChunk("d1", 1, "governing law")};
    std::vector<DocumentChunk> handedOver = expected;
    store.saveDocumentWithChunks(makeDocument("d1"), std::move(handedOver));
    EXPECT_TRUE(handedOver.empty()); // NOLINT(bugprone-use-after-move): the store took them
    EXPECT_EQ(store.fetchChunks("d1"), expected);
    EXPECT_EQ(queryRows(db, "SELECT text_content FROM chunks_fts ORDER BY rowid;"),
              (std::vector<std::string>{"indemnity clause", "governing law"}));
}

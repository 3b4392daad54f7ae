#include <gtest/gtest.h>

#include "KestrovaEngine/storage/FullTextReaders.h"
#include "KestrovaEngine/storage/FullTextRowSlices.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// The map's rows read ahead in slices by reader threads and by the save that needs them, which
// takes every slice nobody has begun: whoever reads which slice, the rows are the table's.
class FullTextRowSlicesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("vantorel.sqlite").string();
    SQLiteDatabase db{path};
    VectorStore store{db};

    void SetUp() override {
        for (int d = 0; d < 6; ++d) {
            const std::string id = "d" + std::to_string(d);
            std::vector<DocumentChunk> chunks;
            for (int i = 0; i < 40; ++i) {
                chunks.push_back(makeChunk(id, i, "text " + std::to_string(i)));
            }
            store.saveDocumentWithChunks(makeDocument(id), std::move(chunks));
        }
        store.deleteDocument("d2"); // a gap in the rowids
    }

    std::vector<std::string> tableRows() {
        return queryRows(db, "SELECT rowid, chunk_id, document_id FROM chunks_fts ORDER BY rowid;");
    }

    // finish() inside a transaction of the store's connection, as a save calls it; the rows
    // as "rowid|chunk|document", or {"none"}.
    std::vector<std::string> finishedRows(FullTextRowSlices& pieces) {
        std::vector<std::string> rows;
        db.inTransaction([&] {
            std::optional<std::vector<FullTextRowSlices::Rows>> read =
                pieces.finish(*fullTextIndexState(db.rawHandle()));
            if (!read) {
                rows = {"none"};
                return;
            }
            for (const FullTextRowSlices::Rows& piece : *read) {
                piece.forEach(
                    [&](std::int64_t rowid, std::string_view chunk, std::string_view document) {
                        rows.push_back(std::to_string(rowid) + "|" + std::string(chunk) + "|" +
                                       std::string(document));
                    });
            }
        });
        return rows;
    }
};

} // namespace

TEST_F(FullTextRowSlicesTest, EveryRowOnceInOrderWhoeverReadsTheSlices) {
    const std::vector<std::string> expected = tableRows();
    ASSERT_EQ(expected.size(), 200u);
    // From one slice for all to one slice a row, so that the save takes slices of its own
    // beside readers still at work.
    for (const auto& [readers, slice] : {std::pair{1u, std::int64_t{8192}},
                                         {4u, std::int64_t{1}},
                                         {2u, std::int64_t{7}},
                                         {4u, std::int64_t{50}}}) {
        FullTextRowSlices pieces(path, readers, slice);
        EXPECT_EQ(finishedRows(pieces), expected) << readers << " readers, slices of " << slice;
    }
}

// A save whose table is in another state than the readers saw, a value the copy cannot keep as
// it is, an empty table and a file that cannot be read.
TEST_F(FullTextRowSlicesTest, ServesOnlyTheTableItRead) {
    {
        FullTextRowSlices pieces(path, 2, 16);
        std::optional<std::vector<FullTextRowSlices::Rows>> read;
        db.inTransaction([&] { read = pieces.finish("another state"); });
        EXPECT_FALSE(read);
    }
    db.execute("INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES (7, 'd0', "
               "'a number for an id');");
    for (const unsigned readers : {1u, 3u}) {
        FullTextRowSlices pieces(path, readers, 16);
        EXPECT_EQ(finishedRows(pieces), std::vector<std::string>{"none"}) << readers;
    }

    db.execute("DELETE FROM documents;"); // the trigger takes the chunks' full-text rows
    db.execute("DELETE FROM chunks_fts;");
    FullTextRowSlices empty(path, 3, 4);
    EXPECT_EQ(finishedRows(empty), std::vector<std::string>{});

    FullTextRowSlices missing(dir.file("gone.sqlite").string(), 2, 4);
    EXPECT_EQ(finishedRows(missing), std::vector<std::string>{"none"});
}

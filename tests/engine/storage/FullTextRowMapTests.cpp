#include <chrono>

#include <gtest/gtest.h>

#include "KestrovaEngine/platform/EngineError.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Saving and deleting find full-text rows through a connection-local map instead of scanning
// the full-text table. These tests hold the results to those of the plain statements.
class FullTextRowsTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("vantorel.sqlite").string();
    SQLiteDatabase db{path};
    VectorStore store{db};

    std::vector<std::string> fullTextRows() {
        return queryRows(db, "SELECT chunk_id, document_id, text_content FROM chunks_fts ORDER BY "
                             "chunk_id, document_id, text_content;");
    }
    std::vector<std::string> fileSchema() {
        return queryRows(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master ORDER BY "
                             "type, name;");
    }
    // The map must hold exactly the rows of the full-text table, whenever it is in use; rows
    // it holds in memory are put into its table first, as a search would.
    void expectMapMirrorsFile() { expectMapMirrorsFile(db, store); }
    static void expectMapMirrorsFile(SQLiteDatabase& db, VectorStore& store) {
        store.prepareSearches(std::chrono::milliseconds(0));
        const std::vector<std::string> file =
            queryRows(db, "SELECT rowid, chunk_id, document_id FROM chunks_fts ORDER BY rowid;");
        const std::vector<std::string> map =
            queryRows(db, "SELECT fts_rowid, chunk_id, document_id FROM temp.kestrova_fts_rows "
                          "ORDER BY fts_rowid;");
        EXPECT_EQ(map, file);
    }
    void seed() {
        store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
        for (const auto& [doc, matter] :
             {std::pair{"d1", "case"}, {"d2", "case"}, {"d3", "general"}}) {
            store.saveDocument(makeDocument(doc, matter));
            store.saveChunks({makeChunk(doc, 0, std::string("zero of ") + doc),
                              makeChunk(doc, 1, std::string("one of ") + doc)});
        }
    }
};

} // namespace

TEST_F(FullTextRowsTest, TheMapFollowsEverySaveDeleteAndRollback) {
    const std::vector<std::string> schemaBefore = fileSchema();
    seed();
    expectMapMirrorsFile();
    store.saveChunks({makeChunk("d1", 0, "zero again"), makeChunk("d1", 2, "two of d1")});
    expectMapMirrorsFile();
    EXPECT_THROW(store.saveChunks({makeChunk("d2", 0, "lost"), makeChunk("missing", 0, "x")}),
                 EngineError);
    store.saveChunks({makeChunk("d2", 1, "one of d2, saved again")});
    expectMapMirrorsFile();
    store.deleteDocument("d1");
    expectMapMirrorsFile();
    store.deleteMatter("case");
    expectMapMirrorsFile();
    EXPECT_EQ(fullTextRows(),
              (std::vector<std::string>{"d3_chunk_0|d3|zero of d3", "d3_chunk_1|d3|one of d3"}));
    // Nothing of the map reaches the file, and the file's trigger still works afterwards.
    EXPECT_EQ(fileSchema(), schemaBefore);
    db.execute("DELETE FROM document_chunks WHERE id = 'd3_chunk_1';");
    EXPECT_EQ(fullTextRows(), (std::vector<std::string>{"d3_chunk_0|d3|zero of d3"}));
}

TEST_F(FullTextRowsTest, WritesBehindTheStoresBackAreNoticed) {
    seed();
    // Another connection on the same file, and a raw script on this one.
    {
        SQLiteDatabase other(path);
        other.execute("INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES "
                      "('d2_chunk_0', 'd2', 'stray copy');");
    }
    store.saveChunks({makeChunk("d2", 0, "fresh")});
    expectMapMirrorsFile();
    db.execute("INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES "
               "('d3_chunk_1', 'elsewhere', 'stray');");
    store.deleteDocument("d3");
    expectMapMirrorsFile();
    EXPECT_EQ(fullTextRows(),
              (std::vector<std::string>{"d1_chunk_0|d1|zero of d1", "d1_chunk_1|d1|one of d1",
                                        "d2_chunk_0|d2|fresh", "d2_chunk_1|d2|one of d2"}));
}

// A file written by another program: full-text rowids in no relation to the chunk rows, a
// full-text row filed under another document id, and rows of chunks that no longer exist.
TEST_F(FullTextRowsTest, AFileFromElsewhereIsCleanedAsThePlainStatementsWould) {
    db.execute(R"(
INSERT INTO matters (id, name) VALUES ('case', 'Case');
INSERT INTO documents (id, title, file_path, file_type, file_size_bytes, content_hash,
  total_pages_or_sections, matter_id) VALUES ('d1', 't', 'p', 'pdf', 1, 'h', 1, 'case'),
  ('d2', 't', 'p', 'pdf', 1, 'h', 1, 'general');
INSERT INTO document_chunks (id, document_id, chunk_index, text_content, token_count, anchor_type,
  embedding_model) VALUES ('a', 'd1', 0, 'alpha', 1, 'page', 'm'), ('b', 'd1', 1, 'beta', 1, 'page', 'm'),
  ('c', 'd2', 0, 'gamma', 1, 'page', 'm');
INSERT INTO chunks_fts (rowid, chunk_id, document_id, text_content) VALUES
  (900, 'c', 'd2', 'gamma'), (17, 'b', 'misfiled', 'beta'), (5, 'a', 'd1', 'alpha'),
  (40, 'gone', 'd1', 'orphan'), (41, 'a', 'd1', 'alpha twice');
)");
    store.deleteDocument("d1");
    EXPECT_EQ(fullTextRows(), (std::vector<std::string>{"c|d2|gamma"}));
    expectMapMirrorsFile();

    db.execute(R"(
INSERT INTO documents (id, title, file_path, file_type, file_size_bytes, content_hash,
  total_pages_or_sections, matter_id) VALUES ('d3', 't', 'p', 'pdf', 1, 'h', 1, 'case');
INSERT INTO document_chunks (id, document_id, chunk_index, text_content, token_count, anchor_type,
  embedding_model) VALUES ('e', 'd3', 0, 'eta', 1, 'page', 'm');
INSERT INTO chunks_fts (rowid, chunk_id, document_id, text_content) VALUES (3, 'e', 'nowhere', 'eta');
)");
    store.deleteMatter("case");
    EXPECT_EQ(fullTextRows(), (std::vector<std::string>{"c|d2|gamma"}));
    expectMapMirrorsFile();
}

// The map reads the columns FTS5 keeps for the schema's own full-text table; a table declared
// in another way (here its columns in another order) is read through the table itself.
TEST(FullTextRowsOfAnotherDeclaration, AreReadThroughTheFullTextTable) {
    TempDir dir;
    const std::string path = dir.file("vantorel.sqlite").string();
    {
        SQLiteDatabase raw(":memory:");
        raw.execute("ATTACH DATABASE '" + path +
                    "' AS other;"
                    "CREATE VIRTUAL TABLE other.chunks_fts USING fts5(text_content, "
                    "chunk_id UNINDEXED, document_id UNINDEXED, tokenize='porter unicode61');"
                    "DETACH DATABASE other;");
    }
    SQLiteDatabase db(path);
    VectorStore store(db);
    store.saveDocument(makeDocument("d1"));
    store.saveDocument(makeDocument("d2"));
    store.saveChunks({makeChunk("d1", 0, "alpha"), makeChunk("d1", 1, "beta")});
    store.saveChunks({makeChunk("d2", 0, "gamma")});
    SQLiteDatabase second(path);
    VectorStore fresh(second); // its map is built from the file
    fresh.saveChunks({makeChunk("d1", 1, "beta again")});
    fresh.deleteDocument("d2");
    EXPECT_EQ(queryRows(second, "SELECT chunk_id, document_id, text_content FROM chunks_fts "
                                "ORDER BY chunk_id;"),
              (std::vector<std::string>{"d1_chunk_0|d1|alpha", "d1_chunk_1|d1|beta again"}));
    EXPECT_EQ(
        queryRows(second, "SELECT fts_rowid, chunk_id, document_id FROM temp.kestrova_fts_rows "
                          "ORDER BY fts_rowid;"),
        queryRows(second, "SELECT rowid, chunk_id, document_id FROM chunks_fts ORDER BY rowid;"));
}

// A trigger the store does not know may do anything; then the file's triggers keep running.
TEST_F(FullTextRowsTest, UnknownTriggersKeepThePlainStatements) {
    seed();
    db.execute("CREATE TABLE audit (chunk_id TEXT);"
               "CREATE TRIGGER audit_chunks AFTER DELETE ON document_chunks BEGIN "
               "INSERT INTO audit VALUES (OLD.id); END;");
    store.deleteDocument("d1");
    store.deleteMatter("case");
    EXPECT_EQ(queryRows(db, "SELECT chunk_id FROM audit ORDER BY chunk_id;"),
              (std::vector<std::string>{"d1_chunk_0", "d1_chunk_1", "d2_chunk_0", "d2_chunk_1"}));
    EXPECT_EQ(fullTextRows(),
              (std::vector<std::string>{"d3_chunk_0|d3|zero of d3", "d3_chunk_1|d3|one of d3"}));
    store.saveChunks({makeChunk("d3", 0, "new zero")});
    expectMapMirrorsFile();
}

// The store does the trigger's work by index; the trigger itself (a scan of the full-text table
// for each chunk) must not run for the store's own deletes of a file in the schema's format.
TEST_F(FullTextRowsTest, TheStoreDoesTheTriggersWorkWithoutRunningIt) {
    seed();
    int triggerRuns = 0;
    sqlite3_trace_v2(
        db.rawHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
            if (std::string(static_cast<const char*>(text)).find("-- TRIGGER") == 0) {
                ++*static_cast<int*>(context);
            }
            return 0;
        },
        &triggerRuns);
    store.deleteDocument("d1");
    store.deleteMatter("case");
    EXPECT_EQ(triggerRuns, 0);
    db.execute("DELETE FROM document_chunks WHERE id = 'd3_chunk_0';");
    EXPECT_EQ(triggerRuns, 1);
    sqlite3_trace_v2(db.rawHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(fullTextRows(), (std::vector<std::string>{"d3_chunk_1|d3|one of d3"}));
}

// A store opened on a library reads its map's rows ahead on a connection of its own; its first
// rebuild may use them only while the table is as they were read. Another connection writes
// here before the first rebuild (whether before or after the read ahead, the map must mirror
// the file).
TEST_F(FullTextRowsTest, TheMapReadAheadAtOpeningServesOnlyTheTableItWasReadFrom) {
    seed();
    for (const bool writtenMeanwhile : {false, true}) {
        SQLiteDatabase reopened(path);
        VectorStore later(reopened);
        if (writtenMeanwhile) {
            store.saveChunks({makeChunk("d3", 2, "written meanwhile")});
        }
        later.saveChunks({makeChunk("d2", 0, "replaced by the later store")});
        later.prepareSearches(std::chrono::milliseconds(0));
        EXPECT_EQ(queryRows(reopened, "SELECT fts_rowid, chunk_id, document_id FROM "
                                      "temp.kestrova_fts_rows ORDER BY fts_rowid;"),
                  queryRows(reopened, "SELECT rowid, chunk_id, document_id FROM chunks_fts ORDER "
                                      "BY rowid;"))
            << (writtenMeanwhile ? "written meanwhile" : "unchanged");
        EXPECT_EQ(queryRows(reopened, "SELECT text_content FROM chunks_fts WHERE chunk_id = "
                                      "'d2_chunk_0';"),
                  (std::vector<std::string>{"replaced by the later store"}));
    }
}

// A store opened on a library keeps the rows read ahead in memory, and its saves find and change
// them there without writing the map's table; the table, once something needs it, holds exactly
// the file's rows. A failed save drops what memory held; a save of many chunks moves the map
// into its table on the way.
TEST_F(FullTextRowsTest, SavesOnTheRowsReadAheadLeaveTheIndexAsTheTableWould) {
    seed();
    SQLiteDatabase reopened(path);
    VectorStore later(reopened);
    auto mapTables = [&] {
        return queryInt(reopened,
                        "SELECT count(*) FROM temp.sqlite_master WHERE name = 'kestrova_fts_rows';");
    };
    later.saveChunks({makeChunk("d1", 0, "zero again"), makeChunk("d1", 2, "two of d1")});
    later.saveChunks({makeChunk("d1", 0, "zero a third time"), makeChunk("d1", 2, "two again")});
    EXPECT_EQ(mapTables(), 0) << "the saves wrote no table";
    EXPECT_EQ(queryRows(reopened, "SELECT chunk_id, text_content FROM chunks_fts WHERE "
                                  "document_id = 'd1' ORDER BY chunk_id;"),
              (std::vector<std::string>{"d1_chunk_0|zero a third time", "d1_chunk_1|one of d1",
                                        "d1_chunk_2|two again"}));
    expectMapMirrorsFile(reopened, later);

    for (const bool failsFirst : {false, true}) {
        SQLiteDatabase again(path);
        VectorStore opened(again);
        if (failsFirst) {
            EXPECT_THROW(
                opened.saveChunks({makeChunk("d2", 0, "lost"), makeChunk("missing", 0, "x")}),
                EngineError);
        }
        std::vector<DocumentChunk> many;
        for (int i = 0; i < 5000; ++i) {
            many.push_back(makeChunk("d2", i, "row " + std::to_string(i)));
        }
        opened.saveChunks(many);
        opened.saveChunks({makeChunk("d2", 4999, "the last, replaced")});
        EXPECT_EQ(queryInt(again, "SELECT count(*) FROM chunks_fts WHERE document_id = 'd2';"),
                  5000);
        EXPECT_EQ(queryRows(again, "SELECT text_content FROM chunks_fts WHERE chunk_id IN "
                                   "('d2_chunk_0', 'd2_chunk_4999') ORDER BY rowid;"),
                  (std::vector<std::string>{"row 0", "the last, replaced"}));
        expectMapMirrorsFile(again, opened);
        opened.deleteDocument("d2");
        EXPECT_EQ(queryInt(again, "SELECT count(*) FROM chunks_fts WHERE document_id = 'd2';"), 0);
        expectMapMirrorsFile(again, opened);
        seed();
    }
}

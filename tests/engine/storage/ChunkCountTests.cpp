/*
 * Checks chunk counts for one document and for the whole library against a real database file. The
 * counts have to follow replacement and deletion, and a query that fails has to surface as an
 * error, because a 0 would look like an empty library.
 */
#include <gtest/gtest.h>

#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

TEST(ChunkCounts, CountPerDocumentAndForTheWholeLibrary) {
    TempDir dir;
    SQLiteDatabase db(dir.file("vantorel.sqlite").string());
    VectorStore store(db);
    EXPECT_EQ(store.totalChunkCount(), 0);
    store.saveMatter(Matter("m2", "Other", Date{1}, Date{1}));
    store.saveDocumentWithChunks(
        makeDocument("d1"),
        {makeChunk("d1", 0, "a"), makeChunk("d1", 1, "b"), makeChunk("d1", 2, "c")});
    store.saveDocumentWithChunks(makeDocument("d2", "m2"), {makeChunk("d2", 0, "d")});
    // A document without chunks and an unknown id both count 0, so the count cannot tell whether a
    // document exists.
    store.saveDocumentWithChunks(makeDocument("empty"), {});
    store.saveChunks({makeChunk("d1", 0, "a replaced")}); // same id: still one chunk

    EXPECT_EQ(store.chunkCount("d1"), 3);
    EXPECT_EQ(store.chunkCount("d2"), 1);
    EXPECT_EQ(store.chunkCount("empty"), 0);
    EXPECT_EQ(store.chunkCount("unknown"), 0);
    EXPECT_EQ(store.totalChunkCount(), 4);
    // Deleting the Matter takes d2 and its one chunk with it, so the total drops from 4 to 3.
    store.deleteMatter("m2");
    EXPECT_EQ(store.totalChunkCount(), 3);
}

TEST(ChunkCounts, AFailedCountIsAnErrorNotZero) {
    TempDir dir;
    SQLiteDatabase db(dir.file("vantorel.sqlite").string());
    VectorStore store(db);
    // Saved before the handler is installed, since the write would be interrupted too. With one
    // chunk stored, 0 would be a wrong answer.
    store.saveDocumentWithChunks(makeDocument("d1"), {makeChunk("d1", 0, "a")});
    // Interrupting every statement as soon as it runs makes each step fail.
    sqlite3_progress_handler(
        db.rawHandle(), 1, [](void*) { return 1; }, nullptr);
    EngineError one = errorOf([&] { store.chunkCount("d1"); });
    EngineError all = errorOf([&] { store.totalChunkCount(); });
    // Removes the handler so that later statements on this connection can run again.
    sqlite3_progress_handler(db.rawHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(one.domain(), "VectorStore");
    // Each count has its own code, 34 and 35, which tells a caller which of the two failed.
    EXPECT_EQ(one.code(), 34);
    EXPECT_EQ(one.description(), "Failed to prepare chunkCount statement: interrupted");
    EXPECT_EQ(all.code(), 35);
    EXPECT_EQ(all.description(), "Failed to prepare totalChunkCount statement: interrupted");
}

/*
 * Tests full-text and vector search of a VectorStore over a real SQLite file, along with the
 * cosine similarity that scores the vectors. Small tests spell out the expected chunk ids in rank
 * order; larger ones compare the store with a second one on the same connection whose cache bound
 * is 0, or with a plain scan written in SQL. Documents are saved before their chunks, since a
 * chunk that names a missing document makes the save throw. The SQLite trace and progress hooks
 * belong to the connection, so they see the statements of every store on it and are cleared before
 * the test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "KestrovaEngine/platform/EngineError.h"
#include "KestrovaEngine/storage/AcceleratedMath.h"
#include "KestrovaEngine/storage/StoredRows.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Declaration order matters: db opens a file inside dir and store works on db, so they are built
// in this order and destroyed in the reverse one. GoogleTest makes a new fixture for each test, so
// no rows carry over between tests.
class SearchTest : public ::testing::Test {
protected:
    TempDir dir;
    SQLiteDatabase db{dir.file("vantorel.sqlite").string()};
    VectorStore store{db};

    // Keeps the order of the chunks, so comparing the result checks the ranking as well as which
    // chunks were found.
    std::vector<std::string> ids(const std::vector<DocumentChunk>& chunks) {
        std::vector<std::string> out;
        for (const DocumentChunk& c : chunks) {
            out.push_back(c.id);
        }
        return out;
    }
    // Drops the scores; tests that depend on them read the score of a hit or compare whole hits.
    std::vector<std::string> ids(const std::vector<VectorStore::ScoredChunk>& hits) {
        std::vector<std::string> out;
        for (const VectorStore::ScoredChunk& h : hits) {
            out.push_back(h.chunk.id);
        }
        return out;
    }
};

} // namespace

TEST(AcceleratedMath, CosineSimilarityOfSmallVectors) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> a, b;
        float expected;
    };
    // Unequal lengths, empty or zero vectors and sums that are not finite all give 0 instead of an
    // error. For {3, 4} and {6, 8} the dot product is 18 + 32 = 50 and the lengths are 5 and 10,
    // so the result is 50 / 50 = 1.
    const std::vector<Case> cases = {
        {{1, 0}, {1, 0}, 1},   {{1, 0}, {0, 1}, 0},
        {{1, 0}, {-1, 0}, -1}, {{1, 2}, {1, 2, 3}, 0},
        {{0, 0}, {1, 1}, 0},   {{}, {}, 0},
        {{3, 4}, {6, 8}, 1},   {{inf, 1}, {1, 1}, 0},
        {{nan, 1}, {1, 1}, 0}, {{1e30f, 1e30f}, {1e30f, 1e30f}, 0}, // the sums of squares overflow
    };
    for (const Case& c : cases) {
        // The comparison is exact. A NaN equals nothing, so a NaN that leaked out of the infinite,
        // NaN or overflowing cases would fail here too.
        EXPECT_EQ(AcceleratedMath::cosineSimilarity(c.a, c.b), c.expected)
            << c.a.size() << " " << c.b.size();
    }
    // Longer than one block of partial sums, with a remainder: equal to a plain double sum.
    std::vector<float> a(37), b(37);
    double dot = 0, sa = 0, sb = 0;
    for (int i = 0; i < 37; ++i) {
        // The values run through -2..2 and 0..2, so positive and negative products mix. Small
        // whole numbers add up exactly in float and in double (sa ends at 75, sb at 60), which
        // leaves only the square roots and the division to round; EXPECT_FLOAT_EQ allows for that.
        a[i] = static_cast<float>(i % 5) - 2;
        b[i] = static_cast<float>(i % 3);
        dot += a[i] * b[i];
        sa += a[i] * a[i];
        sb += b[i] * b[i];
    }
    EXPECT_FLOAT_EQ(AcceleratedMath::cosineSimilarity(a, b),
                    static_cast<float>(dot / (std::sqrt(sa) * std::sqrt(sb))));
}

TEST_F(SearchTest, FullTextSearchRanksAndFilters) {
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    store.saveDocument(makeDocument("d1", "case"));
    store.saveDocument(makeDocument("d2", "case"));
    store.saveDocument(makeDocument("d3", "general"));
    // As the expected results show, chunk ids are built from the document id and the index: chunk
    // 1 of d1 is "d1_chunk_1".
    store.saveChunks({makeChunk("d1", 0, "The indemnification clause survives termination."),
                      makeChunk("d1", 1, "Indemnification, indemnification and indemnify again."),
                      makeChunk("d1", 2, "Nothing relevant here at all."),
                      makeChunk("d2", 0, "The tenant shall indemnify the landlord."),
                      makeChunk("d3", 0, "Indemnification in another matter.")});

    // BM25: more occurrences first, then the shorter text.
    EXPECT_EQ(ids(store.searchFTS("indemnification", {}, std::nullopt, 10)),
              (std::vector<std::string>{"d1_chunk_1", "d3_chunk_0", "d1_chunk_0"}));
    // The porter stemmer matches "indemnify" and "indemnification" alike.
    EXPECT_EQ(ids(store.searchFTS("indemnify", {}, std::nullopt, 1)),
              (std::vector<std::string>{"d1_chunk_1"}));
    // The Matter is trimmed before it is compared, so this filters by "case" and leaves out d3,
    // which belongs to "general".
    EXPECT_EQ(ids(store.searchFTS("indemnification", {}, std::string("  case\n"), 10)),
              (std::vector<std::string>{"d1_chunk_1", "d1_chunk_0"}));
    // A Matter of blanks alone filters nothing, so only the document list applies. Of the two
    // listed documents only d2 holds the word "indemnify" itself; the "Indemnification" of d3 is
    // not returned for it.
    EXPECT_EQ(ids(store.searchFTS("indemnify", {"d2", "d3"}, std::string(" "), 10)),
              (std::vector<std::string>{"d2_chunk_0"}));
    // d2 passes both filters, but its one chunk holds only the form "indemnify". No match gives an
    // empty result, not an error.
    EXPECT_TRUE(store.searchFTS("indemnification", {"d2"}, std::string("case"), 10).empty());
    // Compares the hit as a DocumentChunk instead of by id, so the search must fill in the chunk
    // as fetchChunks does.
    EXPECT_EQ(store.searchFTS("indemnification", {}, std::nullopt, 10)[0],
              store.fetchChunks("d1")[1]);
}

// The query text is read as full-text query syntax and is not quoted for the caller: a question
// mark, an apostrophe, a comma or an unclosed quote is a syntax error there. Callers with free
// text must turn it into a valid query first.
TEST_F(SearchTest, AMalformedQueryFailsWithTheFullTextCode) {
    store.saveDocument(makeDocument("d1"));
    store.saveChunks({makeChunk("d1", 0, "What is the notice period?")});
    for (const char* query : {"what is the notice period?", "tenant's duty", "a, b", "\"open"}) {
        try {
            store.searchFTS(query, {}, std::nullopt, 5);
            // Reached only when the search did not throw.
            ADD_FAILURE() << query;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.domain(), "VectorStore");
            EXPECT_EQ(e.code(), 16) << query;
            // rfind with position 0 can match only at the start, so this is a prefix test; what
            // follows the prefix is left open.
            EXPECT_EQ(e.description().rfind("Failed to prepare searchFTS statement: ", 0), 0u);
        }
    }
    // The same store still answers after four failed searches. Two bare words form a valid query
    // that asks for both of them.
    EXPECT_EQ(store.searchFTS("notice period", {}, std::nullopt, 5).size(), 1u);
}

TEST_F(SearchTest, VectorSearchScoresFiltersAndKeepsRowOrderForTies) {
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    store.saveDocument(makeDocument("d1", "case"));
    store.saveDocument(makeDocument("d2", "general"));
    // Against the query {1, 0} these score 1, -1, 0, nothing, nothing, about 0.71, 1 and 1. Length
    // does not count, only direction, so {2, 0} and {5, 0} tie with {1, 0}. A chunk without a
    // vector or with a vector of another length is not scored at all.
    store.saveChunks({
        makeChunk("d1", 0, "same", std::vector<float>{2, 0}),
        makeChunk("d1", 1, "opposite", std::vector<float>{-1, 0}),
        makeChunk("d1", 2, "zero", std::vector<float>{0, 0}),
        makeChunk("d1", 3, "none", std::nullopt),
        makeChunk("d1", 4, "longer", std::vector<float>{1, 0, 0}),
        makeChunk("d1", 5, "diagonal", std::vector<float>{1, 1}),
        makeChunk("d2", 0, "same too", std::vector<float>{5, 0}),
        makeChunk("d2", 1, "other model", std::vector<float>{1, 0}, "other-model"),
    });
    std::vector<VectorStore::ScoredChunk> hits =
        store.searchVector({1, 0}, {}, std::nullopt, std::nullopt, 10);
    // The three chunks that score 1 come in row order, then the diagonal, then the zero vector.
    // The opposite vector is missing although the limit of 10 has room for it, because scores
    // below 0 are dropped.
    EXPECT_EQ(ids(hits), (std::vector<std::string>{"d1_chunk_0", "d2_chunk_0", "d2_chunk_1",
                                                   "d1_chunk_5", "d1_chunk_2"}));
    EXPECT_EQ(hits[0].score, 1.0f);
    // Zero is still a hit: the cut lies below 0, not at it.
    EXPECT_EQ(hits[4].score, 0.0f);
    EXPECT_EQ(hits[0].chunk, store.fetchChunks("d1")[0]);

    // The model filter takes out d2_chunk_1, and the limit of 2 then cuts off the lower scores.
    EXPECT_EQ(ids(store.searchVector({1, 0}, {}, std::string("test-model"), std::nullopt, 2)),
              (std::vector<std::string>{"d1_chunk_0", "d2_chunk_0"}));
    // The Matter is trimmed here as in the full-text search, so only rows of d1 remain.
    EXPECT_EQ(ids(store.searchVector({1, 0}, {}, std::string(""), std::string(" case "), 10)),
              (std::vector<std::string>{"d1_chunk_0", "d1_chunk_5", "d1_chunk_2"}));
    // A Matter of only a tab filters nothing, so both rows of d2 come back though no Matter of
    // that name exists.
    EXPECT_EQ(ids(store.searchVector({1, 0}, {"d2"}, std::nullopt, std::string("\t"), 10)),
              (std::vector<std::string>{"d2_chunk_0", "d2_chunk_1"}));
    // A query with three components finds the one stored vector of three components and skips the
    // shorter ones.
    EXPECT_EQ(ids(store.searchVector({1, 0, 0}, {}, std::nullopt, std::nullopt, 10)),
              (std::vector<std::string>{"d1_chunk_4"}));
}

TEST_F(SearchTest, AnEmptyQueryOrNoLimitNeverTouchesTheDatabase) {
    // Any statement would fail while every step is interrupted.
    sqlite3_progress_handler(
        db.rawHandle(), 1, [](void*) { return 1; }, nullptr);
    EXPECT_TRUE(store.searchVector({}, {}, std::nullopt, std::nullopt, 5).empty());
    // The vector here is not empty, so it is the limit of 0, and below it the negative one, that
    // must end the search early.
    EXPECT_TRUE(store.searchVector({1}, {}, std::nullopt, std::nullopt, 0).empty());
    EXPECT_TRUE(store.searchVector({1}, {}, std::nullopt, std::nullopt, -3).empty());
    // A step count of 0 removes the handler; left in place it would also interrupt statements run
    // while the fixture is torn down.
    sqlite3_progress_handler(db.rawHandle(), 0, nullptr, nullptr);
}

// The kept vectors must never change a result: after every kind of write the cached store
// answers exactly as a store that reads every row anew.
TEST_F(SearchTest, CachedSearchesAnswerExactlyAsUncachedOnesAcrossWrites) {
    // With a bound of 0 this store keeps no vectors, so each of its searches shows what the file
    // holds now. It shares the connection with store and therefore sees the same rows.
    VectorStore uncached(db, 0);
    // A fixed seed repeats the same vectors on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    auto vector = [&] {
        std::vector<float> v(16);
        for (float& x : v) {
            x = normal(random);
        }
        return v;
    };
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    // Odd documents go to "case" and even ones to "general", so the Matter filter below selects
    // half of the 240 chunks.
    for (int d = 0; d < 6; ++d) {
        const std::string id = "d" + std::to_string(d);
        store.saveDocument(makeDocument(id, d % 2 ? "case" : "general"));
        std::vector<DocumentChunk> chunks;
        for (int i = 0; i < 40; ++i) {
            chunks.push_back(makeChunk(id, i, "text", vector()));
        }
        chunks[3].embedding = chunks[2].embedding; // ties
        store.saveChunks(chunks);
    }
    const std::vector<float> query = vector();
    // Runs each of three filters, none, a Matter and a document list, through both stores. Whole
    // hits are compared, so a wrong score or a wrong order among ties fails as well as a wrong id;
    // step names the write that came before.
    auto compare = [&](const char* step) {
        for (const auto& [docs, matter] :
             {std::pair<std::vector<std::string>, std::optional<std::string>>{{}, std::nullopt},
              {{}, std::string("case")},
              {{"d0", "d3", "d4"}, std::nullopt}}) {
            // The first pass may have to read the vectors after a write, and the second can use
            // what the first one kept. Both must give the same answer.
            for (int repeat = 0; repeat < 2; ++repeat) {
                EXPECT_EQ(store.searchVector(query, docs, std::string("test-model"), matter, 7),
                          uncached.searchVector(query, docs, std::string("test-model"), matter, 7))
                    << step;
            }
        }
    };
    compare("initial");
    // Replaces a stored chunk by one whose vector is the query itself. It now has the highest
    // possible score, so a cache that still held the old vector would give a visibly different
    // result.
    DocumentChunk moved = makeChunk("d0", 5, "text", query);
    store.saveChunks({moved});
    compare("after saving chunks");
    store.deleteDocument("d3");
    compare("after deleting a document");
    // d0 was in "general". No vector changes here, but the search filtered by "case" must now take
    // in the rows of d0.
    Document rematter = makeDocument("d0", "case");
    store.saveDocument(rematter);
    compare("after moving a document to another Matter");
    // The first chunk is valid and would rank at the top, the second names a document that does
    // not exist. The save must fail as a whole, and neither the file nor the cache may keep the
    // first chunk.
    EXPECT_THROW(store.saveChunks({makeChunk("d1", 0, "x", query), makeChunk("nope", 0, "x")}),
                 EngineError);
    compare("after a rolled-back save");
    store.deleteMatter("case");
    compare("after deleting a Matter");
    // This write goes past the store's own methods, so the cache has to learn of it from the
    // database. It takes the vectors from the first ten chunks of each remaining document.
    db.execute("UPDATE document_chunks SET embedding = NULL WHERE chunk_index < 10;");
    compare("after a raw script");
    {
        // A separate connection to the same file, closed at the end of this block. Its write is
        // not made through db, so the cached store must also detect changes that come from outside
        // its own connection.
        SQLiteDatabase other(dir.file("vantorel.sqlite").string());
        VectorStore(other).deleteDocument("d2");
    }
    compare("after a write by another connection");
}

TEST_F(SearchTest, ALargeCacheScoredInPartsAnswersAsOneUncachedPass) {
    // Enough vectors for the cache to be scored on several threads; a few shapes, so that ties
    // fall across the parts, some pointing away from the query, some of another length.
    VectorStore uncached(db, 0);
    const std::vector<std::vector<float>> shapes = {
        {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}, {1, 1}, {2, 1, 0}, {0, 0, 0}};
    // Three documents of 15000 chunks make 45000 vectors.
    for (const char* doc : {"d1", "d2", "d3"}) {
        store.saveDocument(makeDocument(doc));
        std::vector<DocumentChunk> chunks;
        for (int i = 0; i < 15000; ++i) {
            chunks.push_back(makeChunk(doc, i, "t", shapes[(i * 7 + doc[1]) % shapes.size()]));
        }
        store.saveChunks(chunks);
    }
    const std::vector<float> query = {2, 1, 0};
    // A limit of 1 or 20 cuts through a run of equal scores, where the parts must be merged in row
    // order. 50000 is more than the 45000 rows, so there the limit cuts nothing.
    for (int limit : {1, 20, 50000}) {
        const auto expected = uncached.searchVector(query, {}, std::nullopt, std::nullopt, limit);
        store.searchVector(query, {}, std::nullopt, std::nullopt, 1); // fills the cache
        EXPECT_EQ(store.searchVector(query, {}, std::nullopt, std::nullopt, limit), expected)
            << limit;
    }
}

namespace {

// Counts the statements that read candidate vectors from the file.
int* traceVectorReads(SQLiteDatabase& db) {
    // Static because SQLite takes a plain function pointer: the lambda cannot capture, and the
    // returned pointer must outlive this call. There is one counter for all callers, set back to 0
    // on each call, so only one trace can be in use at a time.
    static int reads = 0;
    reads = 0;
    // SQLITE_TRACE_STMT reports a statement when it starts to run and passes its SQL as the last
    // argument. A prepared statement that is run twice therefore counts twice.
    sqlite3_trace_v2(
        db.rawHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void*, void*, void* text) {
            // Only text that starts this way counts. The prefix has to match the SQL the store
            // uses to read vectors; if that SQL is changed, this must follow or the counts stay at
            // 0.
            if (std::string(static_cast<const char*>(text)).find("SELECT c.rowid, c.embedding") ==
                0) {
                ++reads;
            }
            return 0;
        },
        nullptr);
    return &reads;
}

} // namespace

TEST_F(SearchTest, ARepeatedSearchReadsNoVectorsUntilSomethingSearchedChanges) {
    store.saveDocument(makeDocument("d1"));
    store.saveChunks({makeChunk("d1", 0, "a", std::vector<float>{1, 0}),
                      makeChunk("d1", 1, "b", std::vector<float>{0, 1})});
    // Tracing starts after the saves, and the first search is expected to read the vectors once.
    int* reads = traceVectorReads(db);
    auto search = [&] { return store.searchVector({1, 0}, {}, std::nullopt, std::nullopt, 5); };
    const std::vector<VectorStore::ScoredChunk> first = search();
    EXPECT_EQ(search(), first);
    // The second search came from memory: one read for two searches.
    EXPECT_EQ(*reads, 1);

    // Chat writes cannot change a vector search and keep the vectors...
    store.saveChatSession(ChatSession("s1", "t", {}, "m", true, "general", Date{1}, Date{1}));
    store.saveChatMessage(
        ChatMessage("m1", "s1", ChatMessage::Role::user, "q", std::nullopt, {}, Date{1}));
    store.saveMatter(Matter("other", "Other", Date{1}, Date{1}));
    EXPECT_EQ(search(), first);
    EXPECT_EQ(*reads, 1);
    // ...a document write drops them.
    store.saveDocument(makeDocument("d1", "other"));
    // The document moved to another Matter, but this search has no Matter filter, so its hits stay
    // the same and only the read count shows that the vectors were dropped.
    EXPECT_EQ(search(), first);
    EXPECT_EQ(*reads, 2);

    // A store whose bound is smaller than the vectors reads them on every search.
    VectorStore tiny(db, 16);
    EXPECT_EQ(tiny.searchVector({1, 0}, {}, std::nullopt, std::nullopt, 5), first);
    EXPECT_EQ(tiny.searchVector({1, 0}, {}, std::nullopt, std::nullopt, 5), first);
    // Two reads from before plus one for each search of the tiny store.
    EXPECT_EQ(*reads, 4);
    // An empty mask and a null callback turn the trace off.
    sqlite3_trace_v2(db.rawHandle(), 0, nullptr, nullptr);
}

// A chat's vectors read ahead answer its first search from memory, exactly as a store reading
// them anew, and only a search with the same filters; a write drops them as any cached vectors.
TEST_F(SearchTest, VectorsReadAheadAnswerTheFirstSearchWithTheSameFilters) {
    VectorStore uncached(db, 0);
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    store.saveDocument(makeDocument("d1", "case"));
    store.saveDocument(makeDocument("d2", "case"));
    store.saveDocument(makeDocument("d3", "general"));
    store.saveChunks({makeChunk("d1", 0, "a", std::vector<float>{1, 0}),
                      makeChunk("d2", 0, "tie", std::vector<float>{1, 0}),
                      makeChunk("d2", 1, "b", std::vector<float>{1, 1}),
                      makeChunk("d3", 0, "c", std::vector<float>{0, 1}),
                      makeChunk("d3", 1, "other model", std::vector<float>{1, 0}, "other-model")});
    // The list is deliberately not in id order, as the filters are later compared with the same
    // documents in another order. The first chunks of d1 and d2 tie, so the hits also depend on
    // row order.
    const std::vector<std::string> chat = {"d2", "d1"};
    const std::optional<std::string> model = std::string("test-model");
    const std::optional<std::string> matter = std::string("case");
    int* reads = traceVectorReads(db);
    store.prepareVectorSearch(chat, model, matter);
    store.prepareVectorSearch(chat, model, matter); // already there: read once
    EXPECT_EQ(*reads, 1);
    EXPECT_EQ(store.searchVector({1, 0}, chat, model, matter, 5),
              uncached.searchVector({1, 0}, chat, model, matter, 5));
    EXPECT_EQ(*reads, 2); // the uncached store's own read

    struct Case {
        const char* name;
        std::vector<std::string> documents;
        std::optional<std::string> model;
        std::optional<std::string> matter;
    };
    // Each case differs from the prepared search in one filter. The document list counts as
    // different even when only its order changes.
    for (const Case& c : {Case{"other documents", {"d1"}, model, matter},
                          Case{"another order", {"d1", "d2"}, model, matter},
                          Case{"no model", chat, std::nullopt, matter},
                          Case{"no Matter", chat, model, std::nullopt}}) {
        const int before = *reads;
        EXPECT_EQ(store.searchVector({1, 0}, c.documents, c.model, c.matter, 5),
                  uncached.searchVector({1, 0}, c.documents, c.model, c.matter, 5))
            << c.name;
        // One read by each store. Had the store answered from the vectors read ahead, the count
        // would have risen by only 1.
        EXPECT_EQ(*reads, before + 2) << c.name;
    }

    // Reads the vectors ahead again, so that the write below has something to drop. The new chunk
    // {2, 0} scores 1 and would be missing from an answer given from the old vectors.
    store.prepareVectorSearch(chat, model, matter);
    store.saveChunks({makeChunk("d1", 1, "new", std::vector<float>{2, 0})});
    const int before = *reads;
    EXPECT_EQ(store.searchVector({1, 0}, chat, model, matter, 5),
              uncached.searchVector({1, 0}, chat, model, matter, 5));
    EXPECT_EQ(*reads, before + 2);
    sqlite3_trace_v2(db.rawHandle(), 0, nullptr, nullptr);
}

// The default bound grows with the machine so that a large library's vectors stay in memory,
// but never past its ceiling, and an unknown memory size falls back to the floor.
TEST(VectorCacheBound, IsAnEighthOfMemoryBetweenItsFloorAndCeiling) {
    constexpr std::uint64_t mib = 1024ull * 1024;
    // The bound is memory / 8, held between 256 and 1024 MiB. 1024 MiB gives 128 and is raised to
    // 256, 3072 gives 384 as it is, and 8193 gives just over 1024 and is cut to 1024. 2048 and
    // 8192 land exactly on the two ends.
    const struct {
        std::uint64_t memory;
        std::uint64_t bound;
    } cases[] = {
        {0, 256 * mib},
        {1024 * mib, 256 * mib},
        {2048 * mib, 256 * mib},
        {3072 * mib, 384 * mib},
        {8192 * mib, 1024 * mib},
        {8193 * mib, 1024 * mib},
        {256 * 1024 * mib, 1024 * mib},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VectorStore::vectorCacheBytesFor(c.memory), c.bound) << c.memory / mib << " MiB";
    }
    const std::size_t actual = VectorStore::defaultVectorCacheBytes();
    // The real value depends on the machine running the test, so only its range can be checked.
    EXPECT_GE(actual, 256 * mib);
    EXPECT_LE(actual, 1024 * mib);
}

// The vector search reads only rowids and vectors and loads the winners afterwards; its hits
// must be exactly those of reading every full row with the search's own FROM, JOIN and WHERE,
// scoring each and sorting stably.
TEST_F(SearchTest, HitsEqualThoseOfScoringEveryFullRowInStatementOrder) {
    store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
    const std::vector<std::vector<float>> shapes = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0, 0}};
    // Documents saved out of id order, chunks sharing vectors across documents: many ties.
    for (const char* doc : {"d5", "d1", "d4", "d2", "d3"}) {
        // By string comparison d1 and d2 go to "case" and the other three to "general".
        store.saveDocument(makeDocument(doc, std::string(doc) < "d3" ? "case" : "general"));
        std::vector<DocumentChunk> chunks;
        for (int i = 0; i < 12; ++i) {
            // Chunks 0, 5 and 10 of each document carry the other model, so a model filter leaves
            // 9 of its 12 chunks.
            chunks.push_back(makeChunk(doc, i, "t", shapes[(i + doc[1]) % shapes.size()],
                                       i % 5 == 0 ? "other-model" : "test-model"));
        }
        store.saveChunks(chunks);
    }
    const std::vector<float> query = {2, 1, 0};
    // The slow but plain version of the search. The caller passes the JOIN and WHERE text so that
    // SQLite can visit the rows in the same order as for the search itself, which decides the
    // order of ties.
    auto reference = [&](const std::string& join, const std::string& where,
                         const std::vector<std::string>& values, int limit) {
        std::optional<SQLiteDatabase::Statement> s =
            db.prepare("SELECT " + std::string(rows::chunkColumns) + " FROM document_chunks c " +
                       join + " WHERE c.embedding IS NOT NULL" + where + ";");
        // SQL parameters are numbered from 1, hence i + 1. The values must be listed in the order
        // of the question marks in where.
        for (std::size_t i = 0; i < values.size(); ++i) {
            sqlite3_bind_text(s->handle(), static_cast<int>(i + 1), values[i].c_str(), -1,
                              SQLITE_TRANSIENT);
        }
        std::vector<VectorStore::ScoredChunk> hits;
        for (DocumentChunk& chunk : rows::readChunks(db, s->handle(), {17, "", ""})) {
            if (!chunk.embedding || chunk.embedding->size() != query.size()) {
                continue;
            }
            const float score = AcceleratedMath::cosineSimilarity(query, *chunk.embedding);
            // Drops the shape {-1, 0, 0}, which scores about -0.89 against {2, 1, 0}.
            if (score >= 0) {
                hits.push_back({std::move(chunk), score});
            }
        }
        // A stable sort leaves equal scores in the order the statement returned them; std::sort
        // could mix them.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const auto& a, const auto& b) { return a.score > b.score; });
        // Without the min, a limit above the number of hits would make resize append empty hits.
        hits.resize(std::min<std::size_t>(hits.size(), static_cast<std::size_t>(limit)));
        return hits;
    };
    const std::string join = "JOIN documents d ON d.id = c.document_id";
    // Unfiltered, 15 of the 60 rows share the top score, so 3 and 7 both cut inside a tie, while
    // 100 returns every hit.
    for (int limit : {3, 7, 100}) {
        EXPECT_EQ(store.searchVector(query, {}, std::nullopt, std::nullopt, limit),
                  reference("", "", {}, limit));
        // The Matter is a column of documents, so only searches that filter by it need the join.
        EXPECT_EQ(
            store.searchVector(query, {}, std::string("test-model"), std::string("case"), limit),
            reference(join, " AND c.embedding_model = ? AND d.matter_id = ?",
                      {"test-model", "case"}, limit));
        EXPECT_EQ(store.searchVector(query, {"d4", "d1", "d3"}, std::nullopt, std::nullopt, limit),
                  reference("", " AND c.document_id IN (?,?,?)", {"d4", "d1", "d3"}, limit));
        // With all three filters only d5 can match, since d2 belongs to "case".
        EXPECT_EQ(store.searchVector(query, {"d5", "d2"}, std::string("test-model"),
                                     std::string("general"), limit),
                  reference(join,
                            " AND c.embedding_model = ? AND d.matter_id = ? AND c.document_id "
                            "IN (?,?)",
                            {"test-model", "general", "d5", "d2"}, limit));
    }
}

TEST_F(SearchTest, TermCountsAreTheRowsHoldingEachWordAsTheTableTokenizesIt) {
    // An empty table: no row count, every one-token word held by no row.
    VectorStore::FullTextTermCounts empty = store.fullTextTermCounts({"agreement"});
    EXPECT_EQ(empty.rowCount, 0);
    // Zero and no value differ: 0 means the word is a proper single token that no row holds.
    EXPECT_EQ(empty.rowsHoldingWord, (std::vector<std::optional<std::int64_t>>{0}));

    store.saveDocument(makeDocument("d1"));
    store.saveDocument(makeDocument("d2"));
    store.saveChunks({makeChunk("d1", 0, "The Agreements bind the parties."),
                      makeChunk("d1", 1, "This agreement, agreed and AGREEMENT again."),
                      makeChunk("d1", 2, "Notices in writing."),
                      makeChunk("d2", 0, "A café's agreement.")});
    store.saveChunks({makeChunk("d1", 2, "Notice in writing, replaced.")}); // same id: one row

    struct Case {
        std::string word;
        // No value means the word is not exactly one token; "co-op", for example, is split in two.
        std::optional<std::int64_t> rows;
    };
    const Case cases[] = {
        {"agreement", 2},  // stemmed and case-folded as the index is; 3 of 4 rows hold it, but
        {"AGREEMENTS", 2}, // from half the rows on every count weighs the same: counted up to 2
        {"agreed", 1},     // its own stem
        {"cafe", 1},       // diacritics removed
        {"notices", 1},    // the replaced row counts once
        {"lease", 0},      // held by no row
        {"co-op", std::nullopt},
        {"", std::nullopt},
    };
    // Built in the order of cases, because the counts come back by position and are matched to the
    // cases by index.
    std::vector<std::string> words;
    for (const Case& c : cases) {
        words.push_back(c.word);
    }
    const std::uint64_t generation = db.writeGeneration();
    VectorStore::FullTextTermCounts counts = store.fullTextTermCounts(words);
    EXPECT_EQ(counts.rowCount, 4);
    // An ASSERT, since the loop below indexes the counts and must not run if there are too few.
    ASSERT_EQ(counts.rowsHoldingWord.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(counts.rowsHoldingWord[i], cases[i].rows) << words[i];
    }
    // Reading the counts writes nothing, so the vector cache stays valid.
    store.fullTextTermCounts(words);
    // The write generation must not have moved since before the first count.
    EXPECT_EQ(db.writeGeneration(), generation);
    // sqlite_schema lists the objects of the main database file; counting must leave none there
    // whose name begins with kestrova.
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'kestrova%';"), 0);

    store.deleteDocument("d2");
    EXPECT_EQ(store.fullTextTermCounts({"agreement"}).rowCount, 3);
    // Chunks 0 and 1 of d1 still hold the word, 2 of the 3 remaining rows.
    EXPECT_EQ(store.fullTextTermCounts({"agreement"}).rowsHoldingWord.front(), 2);
}

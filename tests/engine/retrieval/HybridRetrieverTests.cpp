#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>

#include "KestrovaEngine/retrieval/HybridRetriever.h"
#include "KestrovaEngine/storage/SQLiteDatabase.h"
#include "tests/support/TempDir.h"

using namespace kestrova;

namespace {

// An embedding service whose vector for a text comes from a function; counts its calls.
class FakeEmbedder final : public InferenceService {
public:
    std::function<std::vector<float>(const std::string&)> embed = [](const std::string&) {
        return std::vector<float>{1, 0, 0};
    };
    mutable int calls = 0;
    // When set, each embedding counts it down and then waits until its caller stops it.
    std::latch* holdUntilStopped = nullptr;

    AsyncStream<std::string> streamChat(const std::vector<ChatMessage>&,
                                        const std::vector<DocumentChunk>&,
                                        const InferenceParameters&) override {
        return AsyncStream<std::string>([](auto&) {});
    }
    std::vector<float> generateEmbedding(const std::string& text, std::stop_token stop) override {
        ++calls;
        if (holdUntilStopped) {
            holdUntilStopped->count_down();
            std::mutex mutex;
            std::condition_variable_any stopped;
            std::unique_lock lock(mutex);
            stopped.wait(lock, stop, [] { return false; });
            throw CancellationError();
        }
        return embed(text);
    }
    ModelState currentModelState() const override { return ModelState::ready("fake"); }
    void unloadModel() override {}
};

// A real database file with documents in two Matters.
class HybridRetrieverTest : public ::testing::Test {
protected:
    HybridRetrieverTest() : database(dir.file("vantorel.sqlite").string()), store(database) {
        store.saveMatter(Matter("m2", "Other", {}, {}));
    }

    void addDocument(const std::string& id, const std::string& matter = "general") {
        store.saveDocument(Document(id, "Title " + id, "/f/" + id, "txt", std::nullopt, 1,
                                    std::string(64, 'a'), 1, matter, {}, {}));
    }

    void addChunk(const std::string& documentId, int index, const std::string& text,
                  std::optional<std::vector<float>> vector = std::nullopt,
                  const std::string& model = "model-a") {
        store.saveChunks(
            {DocumentChunk(documentId + "_chunk_" + std::to_string(index), documentId, index, text,
                           1, SemanticAnchor::page(1), std::move(vector), model, Date{})});
    }

    std::vector<std::string> ids(const std::vector<ScoredHybridChunk>& results) {
        std::vector<std::string> out;
        for (const auto& r : results) {
            out.push_back(r.chunk.id);
        }
        return out;
    }

    std::vector<ScoredHybridChunk> search(const std::string& query, int topK = 5,
                                          std::vector<std::string> documentIds = {},
                                          std::optional<std::string> model = std::nullopt,
                                          std::optional<std::string> matter = std::nullopt) {
        return HybridRetriever(store, embedder, 60)
            .retrieveScored(query, documentIds, topK, model, matter);
    }

    test::TempDir dir;
    SQLiteDatabase database;
    VectorStore store;
    FakeEmbedder embedder;
};

} // namespace

TEST(HybridRetrieverFusion, ScoresAndLimits) {
    struct Case {
        std::optional<int> dense;
        std::optional<int> sparse;
        float k;
        float expected;
    };
    std::vector<Case> cases = {
        {1, 1, 60, 2.0f / 61},
        {std::nullopt, 1, 60, 1.0f / 61},
        {3, std::nullopt, 60, 1.0f / 63},
        {2, 5, 60, 1.0f / 65 + 1.0f / 62},
        {0, -1, 60, 0},
        {std::nullopt, std::nullopt, 60, 0},
        {1, 1, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(HybridRetriever::reciprocalRankFusion(c.dense, c.sparse, c.k), c.expected);
    }
    EXPECT_GT(HybridRetriever::reciprocalRankFusion(1, 1, 60),
              HybridRetriever::reciprocalRankFusion(1, std::nullopt, 60));
    std::vector<std::pair<int, int>> limits = {
        {1, 20}, {3, 20}, {5, 20}, {8, 32}, {1 << 30, std::numeric_limits<int>::max()}};
    for (const auto& [topK, limit] : limits) {
        EXPECT_EQ(HybridRetriever::candidateLimit(topK), limit) << topK;
    }
}

TEST(HybridRetrieverFusion, FallbackQueryKeepsTheWordsThatMatter) {
    struct Case {
        std::string question;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"What is the notice period?", "\"notice\" OR \"period\""},
        {"Can the tenant's sub-lease end early;", "\"tenant\" OR \"s\" OR \"sub\" OR \"lease\" OR "
                                                  "\"end\" OR \"early\""},
        {"What is it?", "\"What\" OR \"is\" OR \"it\""},
        {"Zahlungsfrist für Miete", "\"Zahlungsfrist\" OR \"für\" OR \"Miete\""},
        {"\"quoted\" AND (x OR y)", "\"quoted\" OR \"x\" OR \"y\""},
        {"?!; --", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HybridRetriever::fullTextFallbackQuery(c.question), c.expected) << c.question;
    }
}

TEST_F(HybridRetrieverTest, NaturalQuestionsFindTheirPassages) {
    addDocument("lease");
    addChunk("lease", 0, "The notice period for termination is sixty days.");
    addChunk("lease", 1, "Rent is payable monthly in advance.");
    addChunk("lease", 2, "The tenant's obligations include repairs to the sub-lease premises.");
    embedder.embed = [](const std::string&) { return std::vector<float>{}; };

    struct Case {
        std::string question;
        std::string expectedFirst;
    };
    std::vector<Case> cases = {
        {"What is the notice period for termination?", "lease_chunk_0"},
        {"When is the rent due?", "lease_chunk_1"},
        {"What are the tenant's obligations?", "lease_chunk_2"},
        {"Who pays for the sub-lease repairs;", "lease_chunk_2"},
        // Valid FTS5 syntax is searched as given.
        {"\"notice period\"", "lease_chunk_0"},
        {"rent AND monthly", "lease_chunk_1"},
        // A valid expression that finds nothing falls back to the plain words.
        {"monthly sixty", "lease_chunk_1"},
    };
    for (const Case& c : cases) {
        auto results = search(c.question);
        ASSERT_FALSE(results.empty()) << c.question;
        EXPECT_EQ(results[0].chunk.id, c.expectedFirst) << c.question;
        EXPECT_EQ(results[0].sparseRank, 1) << c.question;
        EXPECT_EQ(results[0].denseRank, std::nullopt) << c.question;
    }
    // Only function words: all of them are searched.
    addChunk("lease", 3, "What is it, and where is it?");
    EXPECT_EQ(ids(search("what is it?")).front(), "lease_chunk_3");
    EXPECT_TRUE(search("zzz qqq?").empty());
    // The question is bound as a parameter: SQL in it is only words to look for.
    EXPECT_EQ(ids(search("rent'); DROP TABLE document_chunks; --")).front(), "lease_chunk_1");
    EXPECT_EQ(store.fetchChunks("lease").size(), 4u);
}

TEST_F(HybridRetrieverTest, BlankQuestionOrNoResultsWantedSearchesNothing) {
    addDocument("d");
    addChunk("d", 0, "text", std::vector<float>{1, 0, 0});
    for (const auto& [query, topK] : std::vector<std::pair<std::string, int>>{
             {" \n\t\u00A0", 5}, {"", 5}, {"text", 0}, {"text", -3}}) {
        EXPECT_TRUE(search(query, topK).empty());
    }
    EXPECT_EQ(embedder.calls, 0);
}

TEST_F(HybridRetrieverTest, FusesBothRankingsWithTotalTieOrder) {
    addDocument("b");
    addDocument("a");
    // "alpha" occurs only in b_chunk_0 (full text); vectors point a_chunk_1 at the query.
    addChunk("b", 0, "alpha beta", std::vector<float>{0, 1, 0});
    addChunk("a", 1, "gamma", std::vector<float>{1, 0, 0});
    addChunk("a", 0, "alpha gamma delta", std::vector<float>{0.6f, 0.8f, 0});
    addChunk("a", 2, "orthogonal", std::vector<float>{0, 0, 1});
    addChunk("a", 3, "opposite", std::vector<float>{-1, 0, 0});

    auto results = search("alpha", 10);
    // Full text: a_chunk_0 and b_chunk_0 (BM25 order between them not fixed here); vectors:
    // a_chunk_1 (1), a_chunk_0 (0.6), then b_chunk_0 and a_chunk_2 with 0; -1 is dropped.
    ASSERT_EQ(results.size(), 4u);
    std::map<std::string, ScoredHybridChunk> byId;
    for (const auto& r : results) {
        byId[r.chunk.id] = r;
    }
    EXPECT_EQ(byId["a_chunk_1"].denseRank, 1);
    EXPECT_EQ(byId["a_chunk_1"].sparseRank, std::nullopt);
    EXPECT_FLOAT_EQ(byId["a_chunk_1"].score, 1.0f / 61);
    EXPECT_EQ(byId["a_chunk_0"].denseRank, 2);
    ASSERT_TRUE(byId["a_chunk_0"].sparseRank.has_value());
    EXPECT_FLOAT_EQ(byId["a_chunk_0"].score,
                    1.0f / 62 + 1.0f / (60 + *byId["a_chunk_0"].sparseRank));
    // A zero-similarity hit is a candidate without a dense rank.
    EXPECT_EQ(byId["b_chunk_0"].denseRank, std::nullopt);
    EXPECT_EQ(byId["a_chunk_2"].score, 0);
    EXPECT_EQ(byId["a_chunk_2"].sparseRank, std::nullopt);
    EXPECT_EQ(results.back().chunk.id, "a_chunk_2");
    EXPECT_EQ(results.front().chunk.id, "a_chunk_0");
    // The vector ranking's copy of a chunk carries its vector.
    EXPECT_TRUE(byId["a_chunk_0"].chunk.embedding.has_value());

    // Equal scores: document id, then chunk index.
    addDocument("c");
    addChunk("c", 0, "epsilon", std::vector<float>{0, 0, 0});
    embedder.embed = [](const std::string&) { return std::vector<float>{0, 1, 0}; };
    results = search("epsilon", 5);
    // c_chunk_0 is full-text rank 1 (1/61); b_chunk_0 is vector rank 1 (1/61): "b" < "c".
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(ids(results)[0], "b_chunk_0");
    EXPECT_EQ(ids(results)[1], "c_chunk_0");
    EXPECT_EQ(ids(search("epsilon", 5)), ids(results));
    // Only the first topK come back.
    EXPECT_EQ(search("epsilon", 1).size(), 1u);
}

TEST_F(HybridRetrieverTest, EmbeddingFailureLeavesTheFullTextRanking) {
    addDocument("d");
    addChunk("d", 0, "omega", std::vector<float>{1, 0, 0});
    addChunk("d", 1, "omega and many other words besides", std::vector<float>{1, 0, 0});
    addChunk("d", 2, "omega and very many more other words besides these",
             std::vector<float>{1, 0, 0});
    embedder.embed = [](const std::string&) -> std::vector<float> {
        throw std::runtime_error("embedding service down");
    };
    auto results = search("omega?", 5);
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_EQ(results[k].sparseRank, static_cast<int>(k + 1));
        EXPECT_EQ(results[k].denseRank, std::nullopt);
        EXPECT_FLOAT_EQ(results[k].score, 1.0f / (60 + k + 1));
    }
    EXPECT_EQ(results[0].chunk.id, "d_chunk_0"); // the shortest holder of the word ranks first
    EXPECT_EQ(embedder.calls, 1);
}

// A stop request is no failure to make up for: the caller must not go on to answer without the
// passages it asked for.
TEST_F(HybridRetrieverTest, AStopDuringTheEmbeddingEndsTheRetrievalAsCancelled) {
    addDocument("d");
    addChunk("d", 0, "omega", std::vector<float>{1, 0, 0});
    std::latch embedding(1);
    embedder.holdUntilStopped = &embedding;
    std::stop_source stop;
    auto retrieval = std::async(std::launch::async, [&] {
        return HybridRetriever(store, embedder, 60)
            .retrieveScored("omega", {}, 5, std::nullopt, std::nullopt, stop.get_token());
    });
    embedding.wait();
    stop.request_stop();
    EXPECT_THROW(retrieval.get(), CancellationError);
}

TEST_F(HybridRetrieverTest, DuplicateFullTextRowsKeepTheFirstRank) {
    addDocument("d");
    addChunk("d", 0, "kappa kappa kappa");
    addChunk("d", 1, "kappa and other words here");
    // A second index row for the best chunk, as a damaged index could hold.
    database.execute("INSERT INTO chunks_fts (chunk_id, document_id, text_content) "
                     "VALUES ('d_chunk_0', 'd', 'kappa unrelated words words words');");
    embedder.embed = [](const std::string&) { return std::vector<float>{}; };
    auto results = search("kappa", 5);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].chunk.id, "d_chunk_0");
    EXPECT_EQ(results[0].sparseRank, 1);
    EXPECT_EQ(results[1].sparseRank, 2);
}

TEST_F(HybridRetrieverTest, FiltersReachBothSearches) {
    addDocument("one");
    addDocument("two", "m2");
    addChunk("one", 0, "sigma", std::vector<float>{1, 0, 0}, "model-a");
    addChunk("two", 0, "sigma", std::vector<float>{1, 0, 0}, "model-b");
    EXPECT_EQ(ids(search("sigma", 5, {}, std::nullopt, std::string(" m2 "))),
              (std::vector<std::string>{"two_chunk_0"}));
    EXPECT_EQ(ids(search("sigma", 5, {"one"})), (std::vector<std::string>{"one_chunk_0"}));
    // A model filter keeps the other model's vector out, not its full-text hit.
    auto results = search("sigma", 5, {}, std::string("model-a"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].chunk.id, "one_chunk_0");
    EXPECT_EQ(results[0].denseRank, 1);
    EXPECT_EQ(results[1].denseRank, std::nullopt);

    // retrieve: the same order, no model or Matter filter.
    HybridRetriever retriever(store, embedder, 60);
    std::vector<std::string> plain;
    for (const DocumentChunk& c : retriever.retrieve("sigma", {}, 5)) {
        plain.push_back(c.id);
    }
    EXPECT_EQ(plain, ids(search("sigma", 5)));
    EXPECT_EQ(plain.size(), 2u);
}

TEST(HybridRetrieverFusion, WordsHeldByHalfTheRowsOrMoreHaveNoWeight) {
    using Counts = VectorStore::FullTextTermCounts;
    const std::vector<std::string> words = {"agreement", "party", "notice", "co-op"};
    struct Case {
        Counts counts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{10, {10, 5, 4, std::nullopt}}, {"notice", "co-op"}}, // 2n >= N has no weight
        {{11, {6, 5, 0, 11}}, {"party", "notice"}},            // 5 of 11 keeps its weight
        {{0, {0, 0, 0, 0}}, words},                            // no row count: keep all
        {{1, {1, 1, 1, 1}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HybridRetriever::wordsWithWeight(words, c.counts), c.expected)
            << c.counts.rowCount;
    }
}

TEST_F(HybridRetrieverTest, LeavingOutWeightlessWordsKeepsTheFullQuerysRanking) {
    // 120 chunks that all hold "agreement" and "party"; "termination" in 40, "notice" in 30
    // (10 of them with termination too), "indemnity" in 18; every length differs, so no two
    // rows tie.
    addDocument("d");
    std::vector<DocumentChunk> chunks;
    for (int i = 0; i < 120; ++i) {
        std::string text = "This agreement binds each party";
        text += i % 3 == 0 ? " until termination" : "";
        text += i % 4 == 0 ? " after notice" : "";
        text += i % 7 == 0 ? " with indemnity" : "";
        for (int k = 0; k < i; ++k) {
            text += " and the agreement";
        }
        chunks.emplace_back("d_chunk_" + std::to_string(i), "d", i, text + ".", 1,
                            SemanticAnchor::page(1), std::nullopt, "model-a", Date{});
    }
    store.saveChunks(chunks);
    embedder.embed = [](const std::string&) { return std::vector<float>{}; };

    const std::vector<std::string> counted = {"agreement", "party", "termination"};
    EXPECT_EQ(HybridRetriever::wordsWithWeight(counted, store.fullTextTermCounts(counted)),
              std::vector<std::string>{"termination"});

    struct Case {
        std::string question;
        int topK;
    };
    const Case cases[] = {
        {"What does the agreement say about termination?", 10}, // 40 rows fill 40 asked for
        {"Termination or notice of the agreement, by a party?", 15},
        {"Is the party's termination in the agreement?", 5},
        {"Termination of the lease agreement?", 10}, // a word no row holds
        // Too few rows hold the weighty words: the full query, agreement-only rows included.
        {"Is there an indemnity in the agreement?", 20},
        {"Termination of the agreement?", 11},
        // Only weightless words left.
        {"Which party signs the agreement?", 5},
    };
    for (const Case& c : cases) {
        const int limit = HybridRetriever::candidateLimit(c.topK);
        std::vector<DocumentChunk> full = store.searchFTS(
            HybridRetriever::fullTextFallbackQuery(c.question), {}, std::nullopt, limit);
        ASSERT_GE(full.size(), static_cast<std::size_t>(c.topK)) << c.question;
        std::vector<std::string> expected;
        for (int k = 0; k < c.topK; ++k) {
            expected.push_back(full[static_cast<std::size_t>(k)].id);
        }
        EXPECT_EQ(ids(search(c.question, c.topK)), expected) << c.question;
    }
}

TEST_F(HybridRetrieverTest, WritesAndDeletionsAfterARetrievalAreSeenByTheNext) {
    // The store keeps vectors and word counts between retrievals; each write must reach the
    // next retrieval, through the same retriever and through a fresh one alike.
    addDocument("a");
    addDocument("b");
    addChunk("a", 0, "The indemnification clause covers third party claims.", {{1, 0, 0}});
    addChunk("b", 0, "Payment is due within thirty days.", {{0, 1, 0}});
    ASSERT_TRUE(store.prepareSearches(std::chrono::seconds(60)));
    const HybridRetriever kept(store, embedder, 60);
    auto both = [&](const std::string& query) {
        const std::vector<std::string> fromKept =
            ids(kept.retrieveScored(query, {}, 5, std::nullopt, std::nullopt));
        EXPECT_EQ(ids(search(query)), fromKept) << query;
        return fromKept;
    };
    EXPECT_EQ(both("Who pays for indemnification?"),
              (std::vector<std::string>{"a_chunk_0", "b_chunk_0"}));

    // Replaced text: the word now in b only; a's vector turned away from the question's.
    addChunk("a", 0, "Payment of fees.", {{0, 0, 1}});
    addChunk("b", 0, "Indemnification for indemnification claims.", {{1, 0, 0}});
    std::vector<ScoredHybridChunk> replaced = kept.retrieveScored(
        "Who pays for indemnification?", {}, 5, std::nullopt, std::nullopt);
    ASSERT_EQ(ids(replaced), (std::vector<std::string>{"b_chunk_0", "a_chunk_0"}));
    EXPECT_EQ(replaced[0].sparseRank, 1);
    EXPECT_EQ(replaced[1].sparseRank, std::nullopt);
    EXPECT_EQ(both("Who pays for indemnification?"), ids(replaced));

    store.deleteDocument("b");
    EXPECT_EQ(both("Who pays for indemnification?"), (std::vector<std::string>{"a_chunk_0"}));
    EXPECT_EQ(both("Which fees?"), (std::vector<std::string>{"a_chunk_0"}));
}

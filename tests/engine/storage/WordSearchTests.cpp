// The search for a question's plain words ranks inside the store instead of by "ORDER BY rank";
// over a library of real contract text it must answer every question exactly as searchFTS
// answers the same words' OR query: the same chunks in the same order, for every filter.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KestrovaEngine/ingestion/DocumentImportSupport.h"
#include "KestrovaEngine/ingestion/SemanticChunker.h"
#include "KestrovaEngine/storage/DatabaseVersion.h"
#include "KestrovaEngine/storage/FullTextRanker.h"
#include "KestrovaEngine/storage/FullTextRowLengths.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;
namespace fs = std::filesystem;

namespace {

const fs::path contracts = fs::path(VANTOREL_CORPUS_DIR) / "contracts-cuad-sample";
constexpr int documentCount = 8;
constexpr std::size_t chunksPerDocument = 50;

struct Scope {
    std::vector<std::string> documentIds;
    std::optional<std::string> matter;
};

class WordSearchTest : public ::testing::Test {
protected:
    TempDir dir;
    SQLiteDatabase db{dir.file("vantorel.sqlite").string()};
    VectorStore store{db};
    std::vector<std::string> vocabulary; // every word of the stored text, repeats kept

    // Eight contracts, the first two in the Matter "case", cut into short chunks.
    void SetUp() override {
        std::set<fs::path> texts;
        for (const fs::directory_entry& e : fs::directory_iterator(contracts)) {
            if (e.path().extension() == ".txt") {
                texts.insert(e.path());
            }
        }
        ASSERT_GE(texts.size(), static_cast<std::size_t>(documentCount));
        store.saveMatter(Matter("case", "Case", Date{1}, Date{1}));
        auto file = texts.begin();
        for (int d = 1; d <= documentCount; ++d, ++file) {
            const std::string id = "doc" + std::to_string(d);
            store.saveDocument(makeDocument(id, d <= 2 ? "case" : "general"));
            std::int64_t index = 0;
            std::vector<DocumentChunk> chunks =
                SemanticChunker::chunkText(DocumentImportSupport::extractPlainText(*file), id,
                                           SemanticAnchor::page(1), 60, 10, index);
            chunks.resize(std::min(chunks.size(), chunksPerDocument));
            for (const DocumentChunk& c : chunks) {
                addWords(c.textContent);
            }
            store.saveChunks(chunks);
        }
    }

    void addWords(const std::string& text) {
        std::string word;
        for (const char c : text + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
            } else if (!word.empty()) {
                vocabulary.push_back(word);
                word.clear();
            }
        }
    }

    // Questions of one to five words drawn from the text (common words drawn most often), now
    // and then with a word no chunk holds.
    std::vector<std::vector<std::string>> questions(int count, unsigned seed) const {
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> pick(0, vocabulary.size() - 1);
        std::vector<std::vector<std::string>> out;
        for (int q = 0; q < count; ++q) {
            std::vector<std::string> words;
            for (std::size_t w = 0, n = 1 + random() % 5; w < n; ++w) {
                words.push_back(vocabulary[pick(random)]);
            }
            if (q % 10 == 0) {
                words.push_back("zyzzogeton");
            }
            out.push_back(words);
        }
        return out;
    }

    static std::vector<std::string> ids(const std::vector<DocumentChunk>& chunks) {
        std::vector<std::string> out;
        for (const DocumentChunk& c : chunks) {
            out.push_back(c.id);
        }
        return out;
    }

    // Every question in every scope and at every limit: the same chunks as searchFTS.
    void expectSameAsSearchFTS(const std::vector<std::vector<std::string>>& asked,
                               const std::vector<Scope>& scopes) {
        for (const Scope& scope : scopes) {
            for (const int limit : {1, 5, 40}) {
                for (const std::vector<std::string>& words : asked) {
                    const std::vector<std::string> expected =
                        ids(store.searchFTS(VectorStore::fullTextWordsQuery(words),
                                            scope.documentIds, scope.matter, limit));
                    ASSERT_EQ(ids(store.searchFullTextWords(words, scope.documentIds, scope.matter,
                                                            limit)),
                              expected)
                        << VectorStore::fullTextWordsQuery(words) << " in "
                        << scope.documentIds.size() << " documents, Matter "
                        << scope.matter.value_or("none") << ", limit " << limit;
                }
            }
        }
    }
};

const std::vector<Scope> scopes = {
    {{}, std::nullopt},                                       // every row
    {{}, std::string(" case ")},                              // two documents of eight, by Matter
    {{"doc5"}, std::nullopt},                                 // one attached document
    {{"doc6", "doc3"}, std::string("general")},               // two, and their Matter
    {{"doc1"}, std::string("general")},                       // in another Matter: nothing
    {{"doc2", "doc4", "doc5", "doc7", "doc8"}, std::nullopt}, // most of the library
    {{"doc3", "missing"}, std::nullopt},                      // one id without a document
};

constexpr rows::Operation rankingOp{16, "ranking: ", "ranking: "};

// FTS5's own best rows of a query and their bm25() figures.
std::vector<FullTextRanker::Row> fts5Best(SQLiteDatabase& db, const std::string& query, int limit) {
    std::optional<SQLiteDatabase::Statement> s =
        db.prepare("SELECT bm25(chunks_fts), rowid FROM chunks_fts WHERE chunks_fts MATCH ? "
                   "ORDER BY rank LIMIT ?;");
    sqlite3_bind_text(s->handle(), 1, query.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s->handle(), 2, limit);
    std::vector<FullTextRanker::Row> rows;
    while (sqlite3_step(s->handle()) == SQLITE_ROW) {
        rows.push_back(
            {sqlite3_column_double(s->handle(), 0), sqlite3_column_int64(s->handle(), 1)});
    }
    return rows;
}

// Counts the statements that rank by FTS5's own "ORDER BY rank".
int rankedByFts5(unsigned kind, void* counter, void* statement, void*) {
    if (kind == SQLITE_TRACE_STMT) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && std::string(sql).find("ORDER BY rank") != std::string::npos) {
            ++*static_cast<int*>(counter);
        }
    }
    return 0;
}

} // namespace

TEST_F(WordSearchTest, EveryQuestionGetsTheChunksOfTheOrQueryInItsOrder) {
    expectSameAsSearchFTS(questions(300, 7), scopes);
}

TEST_F(WordSearchTest, AnswersStayTheSameAcrossWritesOfThisConnectionAndAnother) {
    const std::vector<std::vector<std::string>> asked = questions(40, 11);
    expectSameAsSearchFTS(asked, scopes); // fills what the store keeps between searches

    // Rows replaced with other lengths, a document deleted and a new one added here.
    std::vector<DocumentChunk> replaced = store.fetchChunks("doc3");
    for (DocumentChunk& c : replaced) {
        c.textContent += " " + c.textContent;
    }
    store.saveChunks(replaced);
    store.deleteDocument("doc4");
    store.saveDocument(makeDocument("doc9"));
    store.saveChunks({makeChunk("doc9", 0, "agreement termination notice payment")});
    expectSameAsSearchFTS(asked, scopes);

    // Another connection to the file writes behind this store's back.
    {
        SQLiteDatabase other{dir.file("vantorel.sqlite").string()};
        VectorStore otherStore{other};
        otherStore.deleteDocument("doc6");
        std::vector<DocumentChunk> longer = otherStore.fetchChunks("doc5");
        longer.resize(10);
        for (DocumentChunk& c : longer) {
            c.textContent += " termination termination termination";
        }
        otherStore.saveChunks(longer);
    }
    expectSameAsSearchFTS(asked, scopes);
}

// The rows holding each word as the index itself counts them, up to half the table rounded up.
std::vector<std::optional<std::int64_t>> countedByTheIndex(SQLiteDatabase& db,
                                                           const std::vector<std::string>& words,
                                                           std::int64_t tableRows) {
    std::vector<std::optional<std::int64_t>> counts;
    for (const std::string& word : words) {
        std::optional<SQLiteDatabase::Statement> s =
            db.prepare("SELECT count(*) FROM chunks_fts WHERE chunks_fts MATCH ?;");
        const std::string quoted = "\"" + word + "\"";
        sqlite3_bind_text(s->handle(), 1, quoted.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s->handle());
        counts.push_back(std::min<std::int64_t>(sqlite3_column_int64(s->handle(), 0),
                                                (tableRows + 1) / 2));
    }
    return counts;
}

TEST_F(WordSearchTest, WordCountsReadOnceFollowEveryWriteExactly) {
    const std::vector<std::vector<std::string>> asked = questions(40, 13);
    std::vector<std::string> words = {"zyzzyva"}; // held by no row until saved below
    for (const std::vector<std::string>& question : asked) {
        words.insert(words.end(), question.begin(), question.end());
    }
    auto expectCountsOfTheIndex = [&](const char* after) {
        const VectorStore::FullTextTermCounts counts = store.fullTextTermCounts(words);
        EXPECT_EQ(counts.rowsHoldingWord, countedByTheIndex(db, words, counts.rowCount)) << after;
        expectSameAsSearchFTS(asked, scopes);
    };
    ASSERT_TRUE(store.prepareSearches(std::chrono::seconds(60)));
    expectCountsOfTheIndex("read");

    // Saves keep the counts in step without reading them again: rows replaced with other
    // words, a new document with a word no row held.
    std::vector<DocumentChunk> replaced = store.fetchChunks("doc3");
    for (DocumentChunk& c : replaced) {
        c.textContent = "zyzzyva " + c.textContent.substr(c.textContent.size() / 2);
    }
    store.saveChunks(replaced);
    store.saveDocumentWithChunks(makeDocument("doc9"),
                                 {makeChunk("doc9", 0, "Zyzzyva agreement termination notice")});
    EXPECT_TRUE(store.prepareSearches(std::chrono::milliseconds(0)));
    expectCountsOfTheIndex("saves");

    // A deletion drops them: words are counted by the index until they are read anew.
    store.deleteDocument("doc4");
    expectCountsOfTheIndex("a deletion");
    ASSERT_TRUE(store.prepareSearches(std::chrono::seconds(60)));
    expectCountsOfTheIndex("a deletion, read again");

    // Another connection's write drops them too.
    {
        SQLiteDatabase other{dir.file("vantorel.sqlite").string()};
        VectorStore otherStore{other};
        otherStore.saveChunks({makeChunk("doc9", 1, "zyzzyva zyzzyva payment")});
        otherStore.deleteDocument("doc6");
    }
    expectCountsOfTheIndex("another connection's writes");
}

TEST_F(WordSearchTest, RanksWithoutFts5sOwnRankingWhenTheTableIsTheSchemasOwn) {
    int counter = 0;
    sqlite3_trace_v2(db.rawHandle(), SQLITE_TRACE_STMT, rankedByFts5, &counter);
    for (const Scope& scope : scopes) {
        store.searchFullTextWords({"termination", "agreement", "Notice"}, scope.documentIds,
                                  scope.matter, 40);
    }
    sqlite3_trace_v2(db.rawHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(counter, 0);
}

TEST_F(WordSearchTest, EveryWayOfRankingGivesFts5sOwnFiguresAndOrder) {
    // One pass on this connection, looking each length up through FTS5 or from memory, and
    // rowid ranges ranked at once on reader connections.
    FullTextRanker onePass(db, std::numeric_limits<std::int64_t>::max());
    FullTextRanker inParts(db, 1);
    FullTextRowLengths known;
    const std::vector<std::uint32_t>* lengths = known.at(
        db, DatabaseVersion::current(db, rankingOp.code, rankingOp.prepareText), rankingOp);
    ASSERT_NE(lengths, nullptr);
    const fulltext::Totals totals = fulltext::readTotals(db, rankingOp);
    struct Way {
        FullTextRanker& ranker;
        const std::vector<std::uint32_t>* lengths;
    };
    const Way ways[] = {{onePass, nullptr}, {onePass, lengths}, {inParts, lengths}};
    for (const std::vector<std::string>& words : questions(100, 5)) {
        const std::string query = VectorStore::fullTextWordsQuery(words);
        std::vector<std::int64_t> phraseRows;
        for (const std::optional<std::int64_t>& n :
             store.fullTextTermCounts(words).rowsHoldingWord) {
            phraseRows.push_back(n.value());
        }
        for (const int limit : {1, 40}) {
            const std::vector<FullTextRanker::Row> expected = fts5Best(db, query, limit);
            for (const Way& way : ways) {
                const std::optional<FullTextRanker::Result> found =
                    way.ranker.best(query, phraseRows, totals, std::nullopt, way.lengths,
                                    static_cast<std::size_t>(limit), rankingOp);
                ASSERT_TRUE(found) << query;
                ASSERT_EQ(found->best.size(), expected.size()) << query;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    EXPECT_EQ(found->best[i].rowid, expected[i].rowid) << query << " #" << i;
                    EXPECT_EQ(found->best[i].rank, expected[i].rank) << query << " #" << i;
                }
            }
        }
    }

    // Inside a transaction that has written the index, FTS5 ranks with rows and figures not yet
    // in its records: only its own ranking has them.
    db.execute("BEGIN; INSERT INTO chunks_fts (chunk_id, document_id, text_content) VALUES "
               "('x', 'doc1', 'termination of the termination');");
    EXPECT_FALSE(
        inParts.best("\"termination\"", {1}, totals, std::nullopt, nullptr, 40, rankingOp));
    EXPECT_EQ(ids(store.searchFullTextWords({"termination"}, {}, std::nullopt, 40)),
              ids(store.searchFTS("\"termination\"", {}, std::nullopt, 40)));
    EXPECT_EQ(ids(store.searchFullTextWords({"termination"}, {"doc1"}, std::nullopt, 40)),
              ids(store.searchFTS("\"termination\"", {"doc1"}, std::nullopt, 40)));
    db.execute("ROLLBACK;");
}

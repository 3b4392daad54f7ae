#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"
#include "KestrovaEngine/platform/NaturalLanguage.h"
#include "KestrovaEngine/platform/TextWords.h"
#include "KestrovaEngine/platform/WordTable.h"

using namespace kestrova;

namespace {

const WordEmbedding& english() {
    const WordEmbedding* embedding = platformNaturalLanguage().wordEmbedding("en");
    if (embedding == nullptr) {
        throw std::runtime_error("no English word embedding");
    }
    return *embedding;
}

// The sum of the vectors of the text's known pieces, normalised; and how many pieces the table
// knew.
struct Embedded {
    std::vector<double> vector;
    int counted = 0;
};

Embedded embed(const std::string& text) {
    const WordEmbedding& table = english();
    Embedded result{std::vector<double>(table.dimension(), 0.0)};
    for (std::string_view piece : words::splitAlphanumeric(text)) {
        result.counted += table.accumulate(piece, result.vector) ? 1 : 0;
    }
    double squares = 0;
    for (double x : result.vector) {
        squares += x * x;
    }
    if (squares > 0) {
        for (double& x : result.vector) {
            x /= std::sqrt(squares);
        }
    }
    return result;
}

double cosine(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
    }
    return dot;
}

} // namespace

TEST(PlatformNaturalLanguage, OffersTheWordTableForEnglishOnly) {
    const NaturalLanguageServices& services = platformNaturalLanguage();
    EXPECT_EQ(services.recognizer(), nullptr);
    for (const char* language : {"en", "fr", ""}) {
        EXPECT_EQ(services.sentenceEmbedding(language), nullptr) << language;
    }
    for (const char* language : {"en", "EN", "en-GB", "en_US"}) {
        EXPECT_EQ(services.wordEmbedding(language), &WordTable::embedded()) << language;
    }
    for (const char* language : {"fr", "de", "", "e", "eng", "english", "ne"}) {
        EXPECT_EQ(services.wordEmbedding(language), nullptr) << language;
    }
}

TEST(EmbeddedWordTable, HoldsFiftyThousandContentWordsOfOneHundredDimensions) {
    const WordTable& table = WordTable::embedded();
    EXPECT_EQ(table.rowCount(), 50'000u);
    EXPECT_EQ(table.dimension(), 100u);
    // Frequent content words are in; function words and pieces with punctuation are not.
    for (const char* word :
         {"said", "year", "court", "tenant", "lease", "rent", "appeal", "licensee"}) {
        EXPECT_EQ(table.vectorFor(word).size(), 100u) << word;
    }
    // "indemnify" and "licensor" are content words, but rarer than the 50,000 kept.
    for (const char* word : {"the", "of", "and", "shall", "would", "themselves", "ll", "ve", "n't",
                             "u.s.", "e-mail", ",", "indemnify", "licensor"}) {
        EXPECT_TRUE(table.vectorFor(word).empty()) << word;
    }
}

TEST(EmbeddedWordTable, RowsAreDampedByFrequencyAndHaveNoCommonDirection) {
    const WordTable& table = WordTable::embedded();
    const auto length = [](const std::vector<double>& v) { return std::sqrt(cosine(v, v)); };
    // A word's weight a / (a + p) grows as it gets rarer: "said" (rank 15) is damped hard,
    // "licensee" (rank 39,428) hardly at all.
    const double said = length(table.vectorFor("said"));
    const double licensee = length(table.vectorFor("licensee"));
    EXPECT_LT(said, 0.45);
    EXPECT_GT(licensee, 0.9);
    EXPECT_LE(licensee, 1.0 + 1e-2);
    // With the shared direction gone, unrelated words are no longer all alike.
    const std::vector<double> rent = table.vectorFor("rent");
    const std::vector<double> violin = table.vectorFor("violin");
    EXPECT_LT(std::fabs(cosine(rent, violin)) / (length(rent) * length(violin)), 0.2);
}

TEST(EmbeddedWordTable, SimilarSentencesAreCloserThanUnrelatedOnes) {
    const Embedded rent = embed("The tenant shall pay rent monthly");
    const Embedded lease = embed("Lease payments are due each month");
    const Embedded court = embed("The court dismissed the appeal");
    EXPECT_EQ(rent.counted, 4);  // tenant pay rent monthly
    EXPECT_EQ(lease.counted, 4); // Lease payments due month
    EXPECT_EQ(court.counted, 3); // court dismissed appeal
    const double similar = cosine(rent.vector, lease.vector);
    // Measured: 0.64 against -0.02 and 0.08. A table whose rows still shared their common
    // direction would bring all three together.
    EXPECT_GT(similar, cosine(rent.vector, court.vector) + 0.3);
    EXPECT_GT(similar, cosine(lease.vector, court.vector) + 0.3);

    // The engine's local path (sum, resampled to 384 entries, normalised) keeps the order.
    const auto local = [](const char* text) {
        const std::vector<float> v =
            embedding::localEmbedding(text, 384, platformNaturalLanguage());
        return std::vector<double>(v.begin(), v.end());
    };
    const std::vector<double> a = local("The tenant shall pay rent monthly");
    const std::vector<double> b = local("Lease payments are due each month");
    const std::vector<double> c = local("The court dismissed the appeal");
    EXPECT_NEAR(cosine(a, a), 1.0, 1e-5);
    EXPECT_GT(cosine(a, b), cosine(a, c) + 0.3);
    EXPECT_GT(cosine(a, b), cosine(b, c) + 0.3);
    // Not the hashed embedding: the words were known.
    EXPECT_NE(
        embedding::localEmbedding("The court dismissed the appeal", 384, platformNaturalLanguage()),
        embedding::generateHashedEmbedding("The court dismissed the appeal", 384));
}

TEST(EmbeddedWordTable, LookupFoldsCase) {
    const WordTable& table = WordTable::embedded();
    const std::vector<double> tenant = table.vectorFor("tenant");
    ASSERT_FALSE(tenant.empty());
    for (const char* spelling : {"Tenant", "TENANT", "tEnAnT"}) {
        EXPECT_EQ(table.vectorFor(spelling), tenant) << spelling;
    }
    // Unicode's full folding: the ligature of PDF text, the Kelvin sign, a German sharp s.
    EXPECT_EQ(table.vectorFor("\uFB01nance"), table.vectorFor("finance"));
    EXPECT_EQ(table.vectorFor("\u212Aing"), table.vectorFor("king"));
    EXPECT_EQ(table.vectorFor("STRA\u00DFE"), table.vectorFor("strasse"));
    // Letters that only look alike are other letters.
    EXPECT_TRUE(table.vectorFor("\uFF54enant").empty()); // fullwidth t
}

TEST(EmbeddedWordTable, UnknownWordsLeaveTheSumAlone) {
    const WordEmbedding& table = english();
    const std::vector<double> start(table.dimension(), 0.25);
    for (const std::string& word :
         {std::string(), std::string("xqzvbnmw"), std::string("the"), std::string("rent."),
          std::string("rent rent"), std::string(300, 'a'),
          std::string("r\xff"
                      "nt"),
          std::string("rent\0", 5)}) {
        std::vector<double> sum = start;
        EXPECT_FALSE(table.accumulate(word, sum)) << word;
        EXPECT_EQ(sum, start) << word;
    }
}

TEST(EmbeddedWordTable, AccumulateAddsToTheFirstEntriesOfTheSum) {
    const WordTable& table = WordTable::embedded();
    const std::vector<double> rent = table.vectorFor("rent");
    std::vector<double> sum(table.dimension() + 3, 1.0);
    ASSERT_TRUE(table.accumulate("rent", sum));
    ASSERT_TRUE(table.accumulate("Rent", sum));
    for (std::size_t i = 0; i < table.dimension(); ++i) {
        EXPECT_DOUBLE_EQ(sum[i], 1.0 + 2 * rent[i]) << i;
    }
    for (std::size_t i = table.dimension(); i < sum.size(); ++i) {
        EXPECT_EQ(sum[i], 1.0) << i;
    }
    std::vector<double> tooShort(table.dimension() - 1, 0.0);
    EXPECT_THROW(table.accumulate("rent", tooShort), std::invalid_argument);
    EXPECT_THROW(table.accumulate("xqzvbnmw", tooShort), std::invalid_argument);
}

TEST(EmbeddedWordTable, IsLoadedOnceAndSharedByThreads) {
    // Each test runs in its own process, so the threads race for the first load here.
    const std::string text = "The Licensee shall pay the Tenant's rent";
    std::vector<const WordEmbedding*> seen(8, nullptr);
    std::vector<Embedded> results(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t) {
            threads.emplace_back([&, t] {
                seen[t] = platformNaturalLanguage().wordEmbedding("en");
                results[t] = embed(text);
            });
        }
    }
    for (std::size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(seen[t], &WordTable::embedded());
        EXPECT_EQ(results[t].vector, results[0].vector);
        EXPECT_EQ(results[t].counted, 4); // Licensee pay Tenant rent
    }
}

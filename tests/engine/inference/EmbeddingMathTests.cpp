#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "KestrovaEngine/inference/EmbeddingMath.h"
#include "KestrovaEngine/inference/LocalEmbedding.h"

namespace kestrova::embedding {
namespace {

float norm(const std::vector<float>& v) {
    double s = 0;
    for (float x : v) {
        s += static_cast<double>(x) * x;
    }
    return static_cast<float>(std::sqrt(s));
}

// SHA-256 of the vector's little-endian float bytes, to compare whole vectors with the
// reference computed by tests/fixtures/embedding/hashed_reference.py.
std::string digestOf(const std::vector<float>& v) {
    std::string bytes;
    for (float x : v) {
        auto bits = std::bit_cast<std::uint32_t>(x);
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
    }
    unsigned char md[32];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

TEST(ResampleVector, InterpolatesBetweenNeighboursWithoutAveraging) {
    struct Case {
        std::vector<double> source;
        std::int64_t n;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {{0, 10}, 3, {0.0f, 6.666667f, 10.0f}},
        {{1, 2, 3, 4}, 2, {1.0f, 3.0f}},
        {{1, 2, 3}, 3, {1.0f, 2.0f, 3.0f}},
        {{5}, 3, {5.0f, 5.0f, 5.0f}},
        {{}, 4, {0, 0, 0, 0}},
        {{1, 2}, 0, {}},
        {{1, 2}, -3, {}},
    };
    for (const Case& c : cases) {
        auto out = resampleVector(c.source, c.n);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i], c.expected[i])
                << "entry " << i << " of a " << c.source.size() << "-vector resampled to " << c.n;
        }
    }
    // The middle entry of [0, 10] -> 3 is exactly the 32-bit interpolation.
    EXPECT_EQ(resampleVector(std::vector<double>{0, 10}, 3)[1],
              static_cast<float>(2.0 / 3.0) * 10.0f);
}

TEST(NormalizeVector, ScalesToUnitLengthResamplesAndLeavesTinyVectorsAlone) {
    auto unit = normalizeVector({3, 4}, 2);
    EXPECT_EQ(unit, (std::vector<float>{0.6f, 0.8f}));

    auto resampled = normalizeVector(std::vector<float>(768, 1.0f), 384);
    ASSERT_EQ(resampled.size(), 384u);
    EXPECT_NEAR(norm(resampled), 1.0f, 1e-6f);

    EXPECT_EQ(normalizeVector(std::vector<float>(4, 0.0f), 4), std::vector<float>(4, 0.0f));
    // A norm of exactly 1e-6 or less is left as it is.
    auto tiny = normalizeVector({1e-7f, 0.0f}, 2);
    EXPECT_EQ(tiny, (std::vector<float>{1e-7f, 0.0f}));
    EXPECT_TRUE(normalizeVector({}, 0).empty());
}

TEST(HashToken, ReadsTheDigestLittleEndian) {
    // SHA-256("Report Q3") begins 6b 39 d0 72 ad d9 3c a8.
    EXPECT_EQ(hashToken("Report Q3"), 0xa83cd9ad72d0396bULL);
    EXPECT_NE(hashToken("report q3"), hashToken("Report Q3"));
    EXPECT_NE(hashToken(""), 0u);
}

TEST(HashedEmbedding, MatchesTheIndependentReferenceBitForBit) {
    // Digests from: hashed_reference.py 384 TEXT... and hashed_reference.py 7 "a b c d e f g h i"
    struct Case {
        std::string text;
        std::int64_t n;
        std::string digest;
        std::uint32_t firstBits;
    };
    const std::vector<Case> cases = {
        {"Report Q3", 384, "72c2f27d6ae3a464a9b8d633353c29b452695227be3ee5b5cf63e134393f9d74",
         0xbcccecf4},
        {"report q3", 384, "7d322fee28e5340561de6b5ee337f9f0cd48c281fad69ee38630d5954bceddd5",
         0x3cb6b6ca},
        {"H\u00e9llo w\u00f6rld, 42 times \u2014 \u00fcn\u00efcode!", 384,
         "1f7b694100785949f2ab00722a5bab2ed6919068a0a91fe92e0188b0259ee761", 0x3c7891c1},
        {"The Tenant shall pay the monthly rent of $2,500 on the first day of each month; late "
         "payments accrue interest at 1.5% per month.",
         384, "7608c6742aacd1c6cb0fd944d3bdcd1a9bee2b44b774ae8b6c343ab05ae06a2b", 0x3d6d6082},
        {"a b c d e f g h i", 7, "6c358ec9022545b660914eaf74431bffc7b9abd6075912960c535c4c0b86c2c8",
         0x3f28c39a},
    };
    for (const Case& c : cases) {
        auto v = generateHashedEmbedding(c.text, c.n);
        ASSERT_EQ(v.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v[0]), c.firstBits) << c.text;
        EXPECT_EQ(digestOf(v), c.digest) << c.text;
        EXPECT_NEAR(norm(v), 1.0f, 1e-5f) << c.text;
    }
}

TEST(HashedEmbedding, CaseChangesOnlyTheBaseLayer) {
    // Both texts share the token layers "report" and "q3": their difference is the difference
    // of the two base layers alone, which is far from either vector.
    auto upper = generateHashedEmbedding("Report Q3", 64);
    auto lower = generateHashedEmbedding("report q3", 64);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(generateHashedEmbedding("Report Q3", 64), upper);
    EXPECT_TRUE(generateHashedEmbedding("Report Q3", 0).empty());
    // Texts sharing words are correlated; unrelated texts much less so.
    auto dot = [](const std::vector<float>& a, const std::vector<float>& b) {
        double s = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            s += a[i] * b[i];
        return s;
    };
    auto shared = generateHashedEmbedding("the lease term ends in march", 384);
    auto sharedToo = generateHashedEmbedding("when does the lease term end", 384);
    auto other = generateHashedEmbedding("quarterly revenue grew strongly", 384);
    EXPECT_GT(dot(shared, sharedToo), dot(shared, other) + 0.2);
}

TEST(HashedEmbedding, IsThreadSafe) {
    const std::string text =
        "Several importers embed chunks at once; each must get the same vector.";
    const auto expected = generateHashedEmbedding(text, 384);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (generateHashedEmbedding(text, 384) != expected)
                    ++mismatches[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// Fakes of the platform's language services, configured per test.
class FakeSentence final : public SentenceEmbedding {
public:
    explicit FakeSentence(std::vector<double> v) : m_vector(std::move(v)) {}
    std::size_t dimension() const override { return m_vector.size(); }
    std::optional<std::vector<double>> vectorFor(std::string_view) const override {
        return m_vector;
    }

private:
    std::vector<double> m_vector;
};

class FakeWords final : public WordEmbedding {
public:
    explicit FakeWords(std::map<std::string, std::vector<double>> table)
        : m_table(std::move(table)) {}
    std::size_t dimension() const override { return 3; }
    bool accumulate(std::string_view word, std::span<double> sum) const override {
        auto it = m_table.find(std::string(word));
        if (it == m_table.end())
            return false;
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] += it->second[i];
        return true;
    }

private:
    std::map<std::string, std::vector<double>> m_table;
};

class FixedLanguage final : public LanguageRecognizer {
public:
    explicit FixedLanguage(std::optional<std::string> l) : m_language(std::move(l)) {}
    std::optional<std::string> dominantLanguage(std::string_view) const override {
        return m_language;
    }

private:
    std::optional<std::string> m_language;
};

class FakeServices final : public NaturalLanguageServices {
public:
    const LanguageRecognizer* recognizerPtr = nullptr;
    std::map<std::string, const SentenceEmbedding*> sentences;
    std::map<std::string, const WordEmbedding*> wordTables;
    mutable std::vector<std::string> asked;

    const LanguageRecognizer* recognizer() const override { return recognizerPtr; }
    const SentenceEmbedding* sentenceEmbedding(std::string_view language) const override {
        asked.push_back("sentence:" + std::string(language));
        auto it = sentences.find(std::string(language));
        return it == sentences.end() ? nullptr : it->second;
    }
    const WordEmbedding* wordEmbedding(std::string_view language) const override {
        asked.push_back("word:" + std::string(language));
        auto it = wordTables.find(std::string(language));
        return it == wordTables.end() ? nullptr : it->second;
    }
};

TEST(LocalEmbedding, SentenceVectorIsInterpolatedAndNormalised) {
    FakeSentence english({0, 3, 0, 4});
    FakeServices services;
    services.sentences["en"] = &english;
    auto v = localEmbedding("The lease ends in March.", 8, services);
    auto expected = normalizeVector(resampleVector(std::vector<double>{0, 3, 0, 4}, 8), 8);
    EXPECT_EQ(v, expected);
    EXPECT_NEAR(norm(v), 1.0f, 1e-6f);
}

TEST(LocalEmbedding, RecognisedLanguageWithoutEmbeddingsUsesEnglish) {
    FixedLanguage german("de");
    FakeSentence english({1, 0});
    FakeServices services;
    services.recognizerPtr = &german;
    services.sentences["en"] = &english;
    EXPECT_EQ(localEmbedding("Der Mietvertrag endet im M\u00e4rz.", 2, services),
              (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(services.asked, (std::vector<std::string>{"sentence:de", "sentence:en"}));
}

TEST(LocalEmbedding, WordVectorsAreSummedOverKnownPiecesKeepingCase) {
    FakeWords table({{"Lease", {1, 0, 0}}, {"ends", {0, 2, 0}}, {"lease", {0, 0, 100}}});
    FixedLanguage french("fr");
    FakeServices services;
    services.recognizerPtr = &french;
    services.wordTables["fr"] = &table;
    // "Lease" and "ends" are known (case kept, so "lease" is never looked up), "now" is not.
    auto v = localEmbedding("Lease ends, now!", 3, services);
    auto expected = normalizeVector(resampleVector(std::vector<double>{1, 2, 0}, 3), 3);
    EXPECT_EQ(v, expected);
    // The word table of the recognised language is asked first, not English.
    EXPECT_EQ(services.asked.back(), "word:fr");
}

TEST(LocalEmbedding, FallsThroughToTheHashedEmbedding) {
    FakeWords table({{"unrelated", {1, 1, 1}}});
    FakeServices services;
    services.wordTables["en"] = &table;
    const std::string text = "No known word here";
    EXPECT_EQ(localEmbedding(text, 384, services), generateHashedEmbedding(text, 384));
    // The platform's word table knows "known" and "word", but none of these pieces.
    const std::string unknown = "Of the, by the: Xqzvbnm!";
    EXPECT_EQ(localEmbedding(unknown, 384, platformNaturalLanguage()),
              generateHashedEmbedding(unknown, 384));
}

} // namespace
} // namespace kestrova::embedding

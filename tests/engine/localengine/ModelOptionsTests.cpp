/*
 * Checks the values from which a local model is chosen and its download shown: quantization tiers,
 * the standard model list, the recommendation by memory, the filter for embedding models and the
 * progress messages of a pull. The functions are called directly with fixed inputs, with no server
 * or process involved. Most tests walk a table whose rows sit on the edges of a rule.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "KestrovaEngine/localengine/OllamaManager.h"
#include "KestrovaEngine/localengine/OllamaPullProgress.h"

namespace kestrova {
namespace {

TEST(QuantizationTier, RawValuesTextsAndOrder) {
    ASSERT_EQ(QuantizationTiers::allCases.size(), 2u);
    EXPECT_EQ(QuantizationTiers::allCases[0], QuantizationTier::q4_K_M);
    EXPECT_EQ(QuantizationTiers::id(QuantizationTier::q8_0), "q8_0");
    EXPECT_EQ(QuantizationTiers::displayName(QuantizationTier::q4_K_M), "4-bit Balanced (q4_K_M)");
    EXPECT_EQ(QuantizationTiers::shortLabel(QuantizationTier::q8_0), "8-bit Precision");
    EXPECT_EQ(QuantizationTiers::summaryDescription(QuantizationTier::q8_0),
              "Higher accuracy (~1.7x larger)");
    // Raw values match case-sensitively; another spelling gives no tier rather than a default one.
    EXPECT_EQ(QuantizationTiers::fromRawValue("q4_K_M"), QuantizationTier::q4_K_M);
    EXPECT_EQ(QuantizationTiers::fromRawValue("Q4_K_M"), std::nullopt);
}

TEST(OllamaModelOption, TagsSizesAndTheDerivedEightBitSize) {
    const auto& models = OllamaManager::standardModels();
    ASSERT_EQ(models.size(), 5u);
    EXPECT_EQ(models[4].tag(QuantizationTier::q8_0), "qwen3:14b-q8_0");
    EXPECT_EQ(models[2].tag(QuantizationTier::q4_K_M), "qwen3:8b-q4_K_M");
    // This model is expected at its own 8-bit size; the factor of 1.7 is for options built without
    // one, as below.
    EXPECT_EQ(models[0].diskBytes(QuantizationTier::q8_0), 2'700'000'000);
    EXPECT_TRUE(models[2].isRecommended);

    // With nullopt for the 8-bit size it is derived as 1.7 times the 4-bit size: 1,000,000,000
    // gives 1,700,000,000 and 5,200,000,000 gives 8,840,000,000. The comparison is exact, so
    // rounding must not lose a byte.
    OllamaModelOption derived("x:1b", "X", "1B", 1'000'000'000, std::nullopt, 8, false);
    EXPECT_EQ(derived.approxDiskBytesQ8, 1'700'000'000);
    OllamaModelOption derivedToo("x:5b", "X", "5B", 5'200'000'000, std::nullopt, 8, false);
    EXPECT_EQ(derivedToo.approxDiskBytesQ8, 8'840'000'000);
    std::unordered_set<OllamaModelOption> set(models.begin(), models.end());
    // Inserting a model again must not grow the set, which needs equal options to hash alike. The
    // size of 5 also shows that the standard models differ from each other.
    set.insert(models[0]);
    EXPECT_EQ(set.size(), 5u);
}

TEST(OllamaManagerModels, RecommendationByMemory) {
    struct Case {
        double ram;
        std::string id;
    };
    // The limits are 12 and 20, and both belong to the middle model: 11.99 still gets the small
    // one, and 20.01 is the first row to get the large one.
    for (const Case& c : std::vector<Case>{{8, "qwen3.5:4b"},
                                           {11.99, "qwen3.5:4b"},
                                           {12, "qwen3:8b"},
                                           {16, "qwen3:8b"},
                                           {20, "qwen3:8b"},
                                           {20.01, "qwen3:14b"},
                                           {64, "qwen3:14b"}}) {
        EXPECT_EQ(OllamaManager::recommendedModel(c.ram).id, c.id) << c.ram;
    }
}

TEST(OllamaManagerModels, EmbeddingTagsAndTheChatFilter) {
    struct Case {
        std::string tag;
        bool embedding;
    };
    // The first non-empty piece between colons decides: ":embed" matches, but "llama3.2:3b-embed"
    // does not, since its hint stands after the name. Case is ignored, as "E5-Large" shows. A hint
    // must be a whole part of the name, so "embeddinggemma" is no match. Without any piece the
    // answer is false.
    const std::vector<Case> cases = {
        {"nomic-embed-text:latest", true},
        {"granite-embedding:30m", true},
        {"qwen3-embedding:0.6b", true},
        {"bge-m3", true},
        {"E5-Large", true},
        {"mxbai-embed-large", true},
        {":embed", true},
        {"all-minilm:l6-v2", true},
        {"qwen3:8b", false},
        {"llama3.2:3b-embed", false},
        {"embeddinggemma", false},
        {"", false},
        {":::", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OllamaManager::isEmbeddingModelTag(c.tag), c.embedding) << c.tag;
    }
    // The filter only drops embedding tags; order and duplicates of the rest are kept.
    EXPECT_EQ(OllamaManager::filterChatModels({"nomic-embed-text:latest", "qwen3:8b-q4_K_M",
                                               "mxbai-embed-large", "qwen3:8b-q4_K_M"}),
              (std::vector<std::string>{"qwen3:8b-q4_K_M", "qwen3:8b-q4_K_M"}));
    EXPECT_TRUE(OllamaManager::filterChatModels({}).empty());
}

TEST(OllamaPullProgress, FractionAndJsonForm) {
    struct Fraction {
        std::optional<std::int64_t> total, completed;
        std::optional<double> expected;
    };
    // A total of 0 gives no fraction, which avoids dividing by zero. Otherwise the result is held
    // between 0 and 1: 150 of 100 gives 1.0 and -5 gives 0.0.
    for (const Fraction& f : std::vector<Fraction>{{0, 0, std::nullopt},
                                                   {100, 50, 0.5},
                                                   {100, 150, 1.0},
                                                   {100, -5, 0.0},
                                                   {std::nullopt, 5, std::nullopt},
                                                   {100, std::nullopt, std::nullopt}}) {
        EXPECT_EQ(OllamaPullProgress("s", std::nullopt, f.total, f.completed).fractionCompleted(),
                  f.expected);
    }

    // Unknown keys are ignored, and a null digest below reads the same as an absent one.
    auto full = OllamaPullProgress::fromJson(json::parse(
        R"({"status":"pulling abc","digest":"sha256:abc","total":100,"completed":40,"extra":1})"));
    EXPECT_EQ(full, OllamaPullProgress("pulling abc", "sha256:abc", 100, 40));
    EXPECT_EQ(OllamaPullProgress::fromJson(json::parse(R"({"status":"success","digest":null})")),
              OllamaPullProgress("success", std::nullopt, std::nullopt, std::nullopt));
    // A status text is required, so an error object throws instead of passing as progress. Numbers
    // are not converted from text, and a fraction is no byte count.
    for (const char* unreadable :
         {R"({"error":"pull model manifest: file does not exist"})",
          R"({"status":"x","total":"100"})", R"({"status":"x","completed":1.5})", R"({"status":7})",
          R"(["status"])"}) {
        EXPECT_THROW(OllamaPullProgress::fromJson(json::parse(unreadable)), json::JsonError)
            << unreadable;
    }
    // Absent fields are left out instead of written as null, and the keys keep a fixed order,
    // since the text is compared as a whole.
    EXPECT_EQ(OllamaPullProgress("verifying", std::nullopt, 100, 98).toJsonText(),
              R"({"status":"verifying","total":100,"completed":98})");
    EXPECT_EQ(OllamaPullProgress::fromJson(full.toJson()), full);
}

} // namespace
} // namespace kestrova

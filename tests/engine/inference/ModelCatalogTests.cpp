/*
 * Checks how a memory size becomes a hardware tier, how the catalog rates its models against that
 * memory, and how a model's record survives JSON, comparison and size formatting. A byte count
 * gives both a size in GiB and a tier, and the catalog takes either the size or a whole detector
 * and returns rated models. The download base is static state shared by the whole process, so the
 * test that changes it puts the old value back.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include "KestrovaEngine/inference/HardwareDetector.h"
#include "KestrovaEngine/inference/ModelCatalog.h"

namespace kestrova {
namespace {

using S = ModelSuitability;

std::vector<S> suitabilities(double ramGB) {
    std::vector<S> out;
    for (const auto& m : ModelCatalog::availableModels(ramGB))
        out.push_back(m.suitability);
    return out;
}

// The upper edge of a band still belongs to the lower tier: 18 GB gives "16GB", and half a
// gibibyte more gives "24GB". The sizes are exact in binary, so the doubles can be compared for
// equality.
TEST(HardwareDetector, GigabytesAndTiersAtTheBandEdges) {
    struct Case {
        std::uint64_t bytes;
        double gb;
        std::string tier;
    };
    constexpr std::uint64_t GiB = 1ULL << 30;
    const std::vector<Case> cases = {
        {8 * GiB, 8.0, "8GB"},
        {10 * GiB, 10.0, "8GB"},
        {16 * GiB, 16.0, "16GB"},
        {18 * GiB, 18.0, "16GB"},
        {18 * GiB + GiB / 2, 18.5, "24GB"},
        {26 * GiB, 26.0, "24GB"},
        {36 * GiB, 36.0, "32GB+"},
    };
    for (const Case& c : cases) {
        HardwareDetector d(c.bytes);
        EXPECT_EQ(d.physicalMemoryGB, c.gb);
        EXPECT_EQ(rawValue(d.recommendedTier()), c.tier) << c.gb;
        EXPECT_TRUE(d.isAppleSilicon);
    }
    EXPECT_FALSE(HardwareDetector(GiB, false).isAppleSilicon);
    EXPECT_EQ(hardwareTierFromRawValue("32GB+"), HardwareTier::tier32GBPlus);
    EXPECT_EQ(hardwareTierFromRawValue("32GB"), std::nullopt);
    EXPECT_GT(HardwareDetector::current().physicalMemoryBytes, 0u);
}

// The suggestion moves up one place as soon as a band is left: at 18.0 the third model is
// suggested, at 18.5 the fourth, and the third now runs well.
TEST(ModelCatalog, OneModelSuggestedPerBandAndNoneLeftOut) {
    EXPECT_EQ(suitabilities(8.0),
              (std::vector<S>{S::suggested, S::runsWell, S::mayBeSlow, S::tooLarge, S::tooLarge}));
    EXPECT_EQ(suitabilities(18.0),
              (std::vector<S>{S::runsWell, S::runsWell, S::suggested, S::mayBeSlow, S::tooLarge}));
    EXPECT_EQ(suitabilities(18.5),
              (std::vector<S>{S::runsWell, S::runsWell, S::runsWell, S::suggested, S::mayBeSlow}));
    EXPECT_EQ(suitabilities(36.0),
              (std::vector<S>{S::runsWell, S::runsWell, S::runsWell, S::runsWell, S::suggested}));
    auto models = ModelCatalog::availableModels(HardwareDetector(16ULL << 30));
    ASSERT_EQ(models.size(), 5u);
    EXPECT_EQ(models[2].name, "Qwen 2.5 7B Instruct");
    EXPECT_EQ(models[2].suitability, S::suggested);
    EXPECT_TRUE(models[1].downloadURL.ends_with("/Llama-3.2-3B-Instruct-Q4_K_M.gguf"));
}

TEST(ModelCatalog, LookupIsExactAndTheBaseIsASetting) {
    EXPECT_EQ(ModelCatalog::model("Qwen2.5-7b-instruct", 16), std::nullopt);
    auto seven = ModelCatalog::model("qwen2.5-7b-instruct", 16);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->suitability, S::suggested);
    EXPECT_EQ(seven->memoryFootprintBytes, 4'700'000'000u);
    EXPECT_EQ(seven->formattedFootprint(), "4.7 GB");

    // Saved first and set again at the end, since the setting outlives this test and would change
    // the addresses other tests see.
    std::string before = ModelCatalog::downloadBaseURL();
    ModelCatalog::setDownloadBaseURL("https://mirror.example/models/");
    EXPECT_EQ(ModelCatalog::model("qwen2.5-32b-instruct", 8)->downloadURL,
              "https://mirror.example/models/qwen2.5-32b-instruct-q4_k_m.gguf");
    ModelCatalog::setDownloadBaseURL(before);
}

TEST(LocalModelInfo, JsonRoundTripEqualityAndFootprintTexts) {
    auto info = *ModelCatalog::model("qwen2.5-14b-instruct", 20);
    auto json = info.toJson();
    EXPECT_EQ(json["suitability"], "suggested");
    EXPECT_EQ(json["memoryFootprintBytes"], 9'500'000'000u);
    EXPECT_EQ(LocalModelInfo::fromJson(json), info);

    auto changed = info;
    changed.suitability = S::tooLarge;
    EXPECT_NE(changed, info);
    // Three inserts leave two entries: the repeated info is dropped, while changed differs in its
    // suitability alone and still counts as another value.
    std::unordered_set<LocalModelInfo> set{info, changed, info};
    EXPECT_EQ(set.size(), 2u);

    auto bad = json;
    bad["suitability"] = "Suggested";
    EXPECT_THROW(LocalModelInfo::fromJson(bad), json::JsonError);
    bad = json;
    // A negative number must be refused, not wrapped into a huge unsigned size.
    bad["memoryFootprintBytes"] = -1;
    EXPECT_THROW(LocalModelInfo::fromJson(bad), json::JsonError);

    struct Case {
        std::uint64_t bytes;
        std::string text;
    };
    // Units are decimal and precision grows with the unit: 1'500 rounds to a whole "2 KB",
    // megabytes show one decimal and gigabytes up to two, with no trailing zeros in "20 GB".
    for (const Case& c : std::vector<Case>{{0, "Zero KB"},
                                           {999, "999 bytes"},
                                           {1'500, "2 KB"},
                                           {1'200'000, "1.2 MB"},
                                           {20'000'000'000, "20 GB"},
                                           {1'234'567'890, "1.23 GB"}}) {
        EXPECT_EQ(formatFileByteCount(c.bytes), c.text);
    }
}

} // namespace
} // namespace kestrova

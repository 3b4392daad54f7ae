#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/ChildProcess.h"
#include "KestrovaEngine/platform/EmbeddedWordTable.h"
#include "KestrovaEngine/platform/WordTable.h"
#include "tests/support/TempDir.h"
#include "tools/wordtable/WordTableRecipe.h"
#include "tools/wordtable/WordVectorPackage.h"

using namespace kestrova;
using namespace kestrova::wordtable;

namespace {

// A package in the npm package's own layout: each vector is followed by its length and its
// position in the word list.
const char* const kPackage = R"({"precision":8,"l2NormIndex":2,"wordIndex":3,"size":7,
  "dimensions":2,
  "words":["the","Rent","lease","x-ray","court","of","appeal"],
  "vectors":{
    "the":[1,0,1,0], "Rent":[0,1,1,1], "lease":[3,4,5,2], "x-ray":[1,1,1.4,3],
    "court":[0,-2,2,4], "of":[1,1,1.4,5], "appeal":[-1,0,1,6]},
  "unkVector":[0,0,0,-1]})";

std::vector<unsigned char> bytes(const std::vector<std::uint8_t>& table) {
    return {table.begin(), table.end()};
}

} // namespace

TEST(WordTableRecipe, CandidateWordsAreLowerCaseAlphanumericContentWords) {
    const struct {
        const char* word;
        bool candidate;
    } cases[] = {
        {"rent", true},
        {"1990", true},
        {"caf\u00E9", true},
        {"na\u00EFve", true},
        {"\u0433\u043E\u0434", true}, // Cyrillic letters
        {"Rent", false},
        {"CAF\u00C9", false},
        {"rent's", false},
        {"x-ray", false},
        {"u.s.", false},
        {",", false},
        {"", false},
        {"r\xff", false},
        {"the", false},
        {"shall", false},
        {"themselves", false},
        {"ll", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCandidateWord(c.word), c.candidate) << c.word;
    }
}

TEST(WordTableRecipe, ReadsOnlyTheWantedVectorsInThePackagesOrder) {
    const WordVectorPackage package = readWordVectorPackage(kPackage, isCandidateWord);
    EXPECT_EQ(package.dimension, 2u);
    EXPECT_EQ(package.words,
              (std::vector<std::string>{"the", "Rent", "lease", "x-ray", "court", "of", "appeal"}));
    ASSERT_EQ(package.vectors.size(), 7u);
    EXPECT_EQ(package.vectors[2], (std::vector<double>{3, 4}));
    EXPECT_EQ(package.vectors[6], (std::vector<double>{-1, 0}));
    for (std::size_t i : {0, 1, 3, 5}) {
        EXPECT_TRUE(package.vectors[i].empty()) << package.words[i];
    }
}

TEST(WordTableRecipe, RejectsPackagesThatDoNotHoldTogether) {
    // Each names the word "rent", which the table wants, so its vector is read and checked.
    const char* const cases[] = {
        "",
        "[1,2]",
        R"({"dimensions":2,"words":["rent"]})",               // no vector
        R"({"dimensions":2,"vectors":{"rent":[1,0,1,0]}})",   // no word list
        R"({"words":["rent"],"vectors":{"rent":[1,0,1,0]}})", // no dimension
        R"({"dimensions":0,"words":["rent"],"vectors":{"rent":[1,0,1,0]}})",
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,0,1]}})",       // short vector
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,0,1,1]}})",     // wrong position
        R"({"dimensions":2,"words":["x","rent"],"vectors":{"rent":[0,1,1,1]}})", // x has none
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,0,1,0],"due":[0,1,1,1]}})",
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,"x",1,0]}})",
        R"({"dimensions":2,"words":["rent",7],"vectors":{"rent":[1,0,1,0]}})",
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,0,1,0],"rent":[1,0,1,0]}})",
        R"({"dimensions":2,"words":["rent"],"vectors":{"rent":[1,0,1,0]})", // cut short
    };
    for (const char* json : cases) {
        EXPECT_THROW(readWordVectorPackage(json, isCandidateWord), std::runtime_error) << json;
    }
}

TEST(WordTableRecipe, WeightsUnitVectorsByTheirRankInTheWholeList) {
    const WordVectorPackage package = readWordVectorPackage(kPackage, isCandidateWord);
    const WeightedRows rows = weightRows(package, {.rowCount = 2, .weightParameter = 0.001});
    // "the" and "Rent" are filtered out, yet they count for the ranks and the harmonic number.
    ASSERT_EQ(rows.words, (std::vector<std::string>{"lease", "court"}));
    const double harmonic = 1 + 1 / 2.0 + 1 / 3.0 + 1 / 4.0 + 1 / 5.0 + 1 / 6.0 + 1 / 7.0;
    const double pLease = (1 / 3.0) / harmonic;
    const double pCourt = (1 / 5.0) / harmonic;
    EXPECT_DOUBLE_EQ(rows.frequencies[0], pLease);
    EXPECT_DOUBLE_EQ(rows.frequencies[1], pCourt);
    const double wLease = 0.001 / (0.001 + pLease);
    const double wCourt = 0.001 / (0.001 + pCourt);
    ASSERT_EQ(rows.values.size(), 4u);
    EXPECT_DOUBLE_EQ(rows.values[0], 0.6 * wLease);
    EXPECT_DOUBLE_EQ(rows.values[1], 0.8 * wLease);
    EXPECT_DOUBLE_EQ(rows.values[2], 0.0);
    EXPECT_DOUBLE_EQ(rows.values[3], -1.0 * wCourt);
    // The weight rises with the rank.
    EXPECT_LT(wLease, wCourt);
}

TEST(WordTableRecipe, RemovesTheFrequencyWeightedCommonDirection) {
    // Rows along (1, 1) carry most of the weighted moment, so that is the direction removed;
    // rows across it are left as they are. The last case puts the heavy rows on the second axis.
    const struct {
        std::vector<double> values;
        std::vector<double> frequencies;
        std::vector<double> direction;
    } cases[] = {
        {{2, 2, 1, -1, 3, 3}, {0.5, 0.3, 0.2}, {M_SQRT1_2, M_SQRT1_2}},
        {{1, -1, 0.5, -0.5, 1, 1}, {0.3, 0.3, 0.1}, {M_SQRT1_2, -M_SQRT1_2}},
        {{1, 0, 0, 3, 0, -2}, {0.4, 0.3, 0.3}, {0, 1}},
    };
    for (const auto& c : cases) {
        WeightedRows rows{2, {"a", "b", "c"}, c.frequencies, c.values};
        const std::vector<double> u = commonDirection(rows);
        ASSERT_EQ(u.size(), 2u);
        const double sign = u[0] * c.direction[0] + u[1] * c.direction[1] < 0 ? -1 : 1;
        EXPECT_NEAR(u[0] * sign, c.direction[0], 1e-12);
        EXPECT_NEAR(u[1] * sign, c.direction[1], 1e-12);
        removeDirection(rows, u);
        for (std::size_t r = 0; r < 3; ++r) {
            const double* was = &c.values[2 * r];
            const double along = was[0] * c.direction[0] + was[1] * c.direction[1];
            EXPECT_NEAR(rows.values[2 * r], was[0] - along * c.direction[0], 1e-12) << r;
            EXPECT_NEAR(rows.values[2 * r + 1], was[1] - along * c.direction[1], 1e-12) << r;
        }
    }
}

TEST(WordTableRecipe, StoresInt8RowsScaledByTheirLargestEntry) {
    WeightedRows rows{3,
                      {"alpha", "beta", "nil"},
                      {0.1, 0.1, 0.1},
                      {0.5, -0.25, 0.127, -2.0, 1.0, 0.0, 0.0, 0.0, 0.0}};
    const WordTable table(bytes(encodeWordTable(rows)));
    ASSERT_EQ(table.rowCount(), 3u);
    ASSERT_EQ(table.dimension(), 3u);
    const double alpha = double(float(0.5 / 127));
    EXPECT_EQ(table.vectorFor("alpha"),
              (std::vector<double>{127 * alpha, -64 * alpha, 32 * alpha}));
    const double beta = double(float(2.0 / 127));
    EXPECT_EQ(table.vectorFor("BETA"), (std::vector<double>{-127 * beta, 64 * beta, 0}));
    // A row that lost everything is still a known word, adding nothing.
    EXPECT_EQ(table.vectorFor("nil"), (std::vector<double>{0, 0, 0}));
}

TEST(WordTableFile, RejectsDamagedFiles) {
    const WeightedRows rows{2, {"ab", "cd"}, {0.1, 0.1}, {1, 0, 0, 1}};
    const std::vector<unsigned char> good = bytes(encodeWordTable(rows));
    ASSERT_NO_THROW(WordTable{good});
    // The file: header (16 bytes), two word ends, the text "abcd", two scales, four values.
    const auto changed = [&](std::size_t at, std::vector<unsigned char> replacement) {
        std::vector<unsigned char> file = good;
        std::copy(replacement.begin(), replacement.end(), file.begin() + std::ptrdiff_t(at));
        return file;
    };
    const std::size_t textAt = 24;
    const std::size_t scalesAt = textAt + 4;
    const std::vector<std::vector<unsigned char>> cases = {
        {},
        std::vector<unsigned char>(good.begin(), good.end() - 1), // cut short
        changed(0, {'X'}),                                        // not a table
        changed(4, {0}),                                          // no rows
        changed(4, {3}),                                          // rows disagree with the size
        changed(16, {0}),                                         // an empty word
        changed(20, {5}),                                         // ends past the text
        changed(textAt + 2, {'a', 'b'}),                          // "ab" twice
        changed(textAt, {'A'}),                                   // not in folded case
        changed(scalesAt, {0x00, 0x00, 0xC0, 0x7F}),              // scale NaN
        changed(scalesAt, {0x00, 0x00, 0x80, 0x7F}),              // scale infinite
        changed(scalesAt, {0x00, 0x00, 0x80, 0xBF}),              // scale -1
        [&] {
            std::vector<unsigned char> file = good;
            file.push_back(0);
            return file;
        }(), // one byte too many
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_THROW(WordTable{cases[i]}, WordTableError) << "case " << i;
    }
}

TEST(WordTableRecipe, TheBuildIsReproducible) {
    const WordVectorPackage package = readWordVectorPackage(kPackage, isCandidateWord);
    const WordTableRecipe recipe{.rowCount = 3};
    EXPECT_EQ(buildWordTable(package, recipe), buildWordTable(package, recipe));

    // The engine's table is exactly what the recipe makes of the pinned package, once again:
    // the build's own converter, which runs optimised and without the sanitizers.
    test::TempDir dir;
    const std::filesystem::path output = dir.path() / "WordTable.bin";
    ChildProcess::Options convert;
    convert.executable = VANTOREL_WORDTABLE_CONVERT;
    convert.arguments = {VANTOREL_WORDTABLE_PACKAGE_JSON, VANTOREL_WORDTABLE_PACKAGE_SHA256,
                         output.string()};
    convert.captureError = true;
    const ChildProcess::Result run = ChildProcess::run(convert);
    ASSERT_EQ(run.status, 0) << run.error;
    std::ifstream file(output, std::ios::binary);
    const std::vector<unsigned char> again{std::istreambuf_iterator<char>(file), {}};
    const std::span<const unsigned char> embedded = embeddedWordTable();
    ASSERT_EQ(again.size(), embedded.size());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), embedded.begin()));
}

TEST(WordTableRecipe, RefusesAPackageFileWithAnotherDigest) {
    EXPECT_THROW(buildWordTableFromFile(VANTOREL_WORDTABLE_PACKAGE_JSON, std::string(64, '0'), {}),
                 std::runtime_error);
    EXPECT_THROW(buildWordTableFromFile("/nonexistent/package.json", "", {}), std::runtime_error);
}

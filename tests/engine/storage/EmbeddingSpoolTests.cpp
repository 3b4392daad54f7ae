/*
 * Checks that EmbeddingSpool returns the float vectors put under each slot index unchanged, while
 * its folder never shows a file. The tests also cover replaced, empty and unset slots, an index
 * out of range, puts from several threads and a folder that does not exist.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "KestrovaEngine/storage/EmbeddingSpool.h"
#include "tests/engine/storage/StorageFixtures.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Compares bytes because a NaN is unequal even to itself and -0.0f equals 0.0f. Empty vectors skip
// memcmp, as their data pointer may be null.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Values whose bits a conversion or a compression would change.
std::vector<float> awkwardValues() {
    return {-0.0f,
            std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::max(),
            std::bit_cast<float>(0x7fc01234u), // a NaN with a payload
            std::nextafter(1.0f, 2.0f),
            -1.0e-30f};
}

} // namespace

TEST(EmbeddingSpoolTest, GivesBackEveryVectorBitForBitAndLeavesNoFileBehind) {
    TempDir dir;
    const std::vector<std::vector<float>> vectors = {
        awkwardValues(), {}, std::vector<float>(384, 0.25f), {1.5f}};
    {
        // One slot more than there are vectors: slot 4 stays unset, and index 5 is the first
        // outside the range.
        EmbeddingSpool spool(dir.path(), vectors.size() + 1);
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            spool.put(i, vectors[i]);
        }
        spool.put(3, {2.5f, 3.5f}); // put again: the later vector counts
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the spool has no name";
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(spool.read(i)) << i;
            EXPECT_TRUE(sameBits(*spool.read(i), vectors[i])) << i;
        }
        EXPECT_TRUE(sameBits(*spool.read(3), {2.5f, 3.5f}));
        EXPECT_FALSE(spool.read(4)) << "never put";
        // Slot 3 counts with its later two floats only, giving 392 floats in all.
        EXPECT_EQ(spool.bytes(), (6 + 0 + 384 + 2) * sizeof(float));
        EXPECT_THROW(spool.put(5, {1.0f}), std::out_of_range);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(EmbeddingSpoolTest, TakesVectorsFromSeveralThreadsAtOnce) {
    TempDir dir;
    constexpr std::size_t count = 4000;
    EmbeddingSpool spool(dir.path(), count);
    auto vectorOf = [](std::size_t i) {
        // Lengths run from 1 to 7 and the value is unique to the index, so a swapped or torn slot
        // fails the comparison.
        return std::vector<float>(1 + i % 7, static_cast<float>(i) + 0.5f);
    };
    {
        // The jthreads join when this scope ends, so the reads below start after the last put.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < 4; ++t) {
            // t is copied because the loop goes on changing it. Each thread steps by 4 from its
            // own t, so no two write the same slot.
            threads.emplace_back([&, t] {
                for (std::size_t i = t; i < count; i += 4) {
                    spool.put(i, vectorOf(i));
                }
            });
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(spool.read(i), vectorOf(i)) << i;
    }
}

TEST(EmbeddingSpoolTest, AFolderThatCannotHoldItIsReported) {
    TempDir dir;
    EngineError e = errorOf([&] { EmbeddingSpool(dir.file("missing"), 1); });
    EXPECT_EQ(e.domain(), "EmbeddingSpool");
    EXPECT_EQ(e.code(), 1);
    EXPECT_NE(e.description().find(dir.file("missing").string()), std::string::npos);
}

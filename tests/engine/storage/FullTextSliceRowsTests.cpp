#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "KestrovaEngine/storage/FullTextSliceRows.h"

using namespace kestrova;

namespace {

using Row = std::tuple<std::int64_t, std::string, std::string>; // rowid, chunk id, document id

std::vector<Row> rowsOf(const FullTextSliceRows& piece) {
    std::vector<Row> rows;
    piece.forEach([&](std::int64_t rowid, std::string_view chunk, std::string_view document) {
        rows.emplace_back(rowid, std::string(chunk), std::string(document));
    });
    return rows;
}

std::vector<std::int64_t> rowidsOf(const FullTextSliceRows& piece, const std::string& chunk) {
    std::vector<std::int64_t> rowids;
    piece.forEachRowOf(chunk, [&](std::int64_t rowid) { rowids.push_back(rowid); });
    return rowids;
}

} // namespace

// Rows as a file from elsewhere may hold them: a document whose rows are not together, a chunk
// with two rows, empty ids; and a builder reused for the next slice gives it only its own rows.
TEST(FullTextSliceRowsTest, HoldsEveryRowAsReadAndFindsEachChunksRows) {
    const std::vector<std::vector<Row>> slices = {
        {{1, "a_chunk_0", "a"},
         {2, "a_chunk_1", "a"},
         {3, "b_chunk_0", "b"},
         {5, "a_chunk_2", "a"},
         {6, "a_chunk_1", "a"},
         {7, "", ""},
         {9, "c", "a"}},
        {{12, "d_chunk_0", "d"}},
        {},
    };
    FullTextSliceRows::Builder builder;
    for (const std::vector<Row>& slice : slices) {
        for (const auto& [rowid, chunk, document] : slice) {
            ASSERT_TRUE(builder.add(rowid, chunk, document));
        }
        const FullTextSliceRows piece = builder.take();
        EXPECT_EQ(piece.size(), slice.size());
        EXPECT_EQ(rowsOf(piece), slice);
        for (const auto& [rowid, chunk, document] : slice) {
            std::vector<std::int64_t> expected;
            for (const auto& [otherRowid, otherChunk, otherDocument] : slice) {
                if (otherChunk == chunk) {
                    expected.push_back(otherRowid);
                }
            }
            std::vector<std::int64_t> found = rowidsOf(piece, chunk);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << "chunk '" << chunk << "'";
        }
        EXPECT_TRUE(rowidsOf(piece, "a_chunk_9").empty());
    }
}

// Ids beyond what a piece can hold are refused whole rather than cut short (the map is then
// read with SQL); the rows already added stay as they were.
TEST(FullTextSliceRowsTest, RefusesIdsItCannotHold) {
    FullTextSliceRows::Builder builder;
    ASSERT_TRUE(builder.add(1, "a_chunk_0", "a"));
    const char one = 'x';
    const std::string_view huge(&one, std::size_t{5} << 30); // never read: refused by its size
    EXPECT_FALSE(builder.add(2, huge, "a"));
    EXPECT_FALSE(builder.add(3, "a_chunk_1", huge));
    EXPECT_EQ(rowsOf(builder.take()), (std::vector<Row>{{1, "a_chunk_0", "a"}}));
}

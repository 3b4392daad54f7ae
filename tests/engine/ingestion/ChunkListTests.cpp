#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "KestrovaEngine/ingestion/ChunkList.h"

using namespace kestrova;

namespace {

DocumentChunk numbered(int n) {
    // Texts past the short-string buffer, as a chunk's are: each lives on the heap.
    return DocumentChunk("c" + std::to_string(n), "doc", n,
                         "text of chunk " + std::to_string(n) + std::string(40, '.'), 10,
                         SemanticAnchor::page(1), std::nullopt, "", Date{1.0});
}

// One step of filling a list: chunks pushed one by one, or a vector handed over whole.
struct Step {
    bool whole;
    int count;
};

} // namespace

// Chunks pushed across several blocks and vectors handed over, large (kept as they are) and
// small (moved in): all come out once, in order.
TEST(ChunkListTest, EveryChunkComesOutOnceInOrder) {
    const std::vector<std::vector<Step>> cases = {
        {},
        {{false, 1}},
        {{false, 1024}},
        {{false, 2500}},
        {{true, 3}, {false, 1030}, {true, 2000}, {false, 5}, {true, 0}, {true, 1024}},
        {{true, 1500}, {true, 1500}},
    };
    for (const std::vector<Step>& steps : cases) {
        ChunkList list;
        int next = 0;
        for (const Step& step : steps) {
            if (step.whole) {
                std::vector<DocumentChunk> chunks;
                for (int i = 0; i < step.count; ++i) {
                    chunks.push_back(numbered(next++));
                }
                list.append(std::move(chunks));
            } else {
                for (int i = 0; i < step.count; ++i) {
                    list.push_back(numbered(next++));
                }
            }
        }
        ASSERT_EQ(list.size(), static_cast<std::size_t>(next));
        const std::vector<DocumentChunk> all = std::move(list).take();
        ASSERT_EQ(all.size(), static_cast<std::size_t>(next));
        for (int i = 0; i < next; ++i) {
            ASSERT_EQ(all[i].id, "c" + std::to_string(i)) << "case of " << steps.size() << " steps";
            ASSERT_EQ(all[i].textContent, numbered(i).textContent);
        }
    }
}

TEST(ChunkListTest, AVectorHandedOverAloneComesBackAsItIs) {
    std::vector<DocumentChunk> chunks;
    for (int i = 0; i < 1500; ++i) {
        chunks.push_back(numbered(i));
    }
    const DocumentChunk* held = chunks.data();
    ChunkList list;
    list.append(std::move(chunks));
    EXPECT_EQ(std::move(list).take().data(), held);
}

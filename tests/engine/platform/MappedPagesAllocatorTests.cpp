#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "KestrovaEngine/platform/MappedPagesAllocator.h"

using namespace kestrova;

namespace {

// True when every page of [address, address + bytes) is mapped in this process.
bool mapped(const void* address, std::size_t bytes) {
    std::vector<unsigned char> residency((bytes + 4095) / 4096 + 1);
    return mincore(const_cast<void*>(address), bytes, residency.data()) == 0;
}

} // namespace

// Whatever malloc's thresholds are, a large block is a mapping of its own while it is held, and
// the system has it back the moment it is freed: no hole is left in the heap.
TEST(MappedPagesAllocatorTest, EachLargeBlockIsAMappingOfItsOwnGoneOnceFreed) {
    for (const std::size_t count : {std::size_t{8192}, std::size_t{70000}}) {
        const std::int64_t* data = nullptr;
        {
            std::vector<std::int64_t, MappedPagesAllocator<std::int64_t>> block;
            block.reserve(count);
            block.assign(count, 7);
            data = block.data();
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) %
                          static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)),
                      0u);
            EXPECT_TRUE(mapped(data, count * sizeof(std::int64_t))) << count;
        }
        errno = 0;
        EXPECT_FALSE(mapped(data, count * sizeof(std::int64_t))) << count;
        EXPECT_EQ(errno, ENOMEM) << count;
    }
}

// A block grown past the threshold moves from the heap to a mapping, each freed as it was made
// (the sanitizers report a heap block unmapped or a mapping given to free).
TEST(MappedPagesAllocatorTest, ABlockGrowsFromTheHeapIntoAMapping) {
    std::vector<std::int64_t, MappedPagesAllocator<std::int64_t>> block;
    for (std::int64_t i = 0; i < 20000; ++i) {
        block.push_back(i);
    }
    for (std::int64_t i = 0; i < 20000; ++i) {
        ASSERT_EQ(block[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) %
                  static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)),
              0u);
}

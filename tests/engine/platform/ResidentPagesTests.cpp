// Dropping the resident pages of read-only bytes mapped from a file: the process stops holding
// them, and every byte still reads as the file has it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include "KestrovaEngine/platform/EmbeddedWordTable.h"
#include "KestrovaEngine/platform/ResidentPages.h"
#include "tests/support/TempDir.h"

using namespace kestrova;

namespace {

// The resident KiB of the mapping that starts at `start`, from /proc/self/smaps.
long residentKiB(const void* start) {
    std::ifstream smaps("/proc/self/smaps");
    std::ostringstream wanted;
    wanted << std::hex << reinterpret_cast<std::uintptr_t>(start) << "-";
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        if (line.rfind(wanted.str(), 0) == 0) {
            inside = true;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

unsigned long long sumOf(const unsigned char* bytes, std::size_t size) {
    return std::accumulate(bytes, bytes + size, 0ull);
}

} // namespace

TEST(ResidentPages, DroppedPagesLeaveTheProcessAndReadBackFromTheFile) {
    const test::TempDir dir;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::string contents(256 * page + 123, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        contents[i] = static_cast<char>((i * 131 + i / page) % 251);
    }
    const auto file = dir.write("table.bin", contents);
    const int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void* mapped = mmap(nullptr, contents.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const auto expected =
        sumOf(reinterpret_cast<const unsigned char*>(contents.data()), contents.size());

    ASSERT_EQ(sumOf(bytes, contents.size()), expected);
    const long pageKiB = static_cast<long>(page / 1024);
    EXPECT_GE(residentKiB(mapped), 256 * pageKiB);

    // Not page-aligned at either end: the two pages only partly inside stay.
    EXPECT_TRUE(dropFileBackedPages({bytes + 100, contents.size() - 200}));
    EXPECT_LE(residentKiB(mapped), 2 * pageKiB);
    EXPECT_GE(residentKiB(mapped), 0);

    EXPECT_EQ(sumOf(bytes, contents.size()), expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), contents.size()), contents);
    munmap(mapped, contents.size());
}

TEST(ResidentPages, TheLinkedInWordTableReadsTheSameAfterItsPagesAreDropped) {
    const auto table = embeddedWordTable();
    const std::string before(reinterpret_cast<const char*>(table.data()), table.size());
    EXPECT_TRUE(dropFileBackedPages(table));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.data()), table.size()), before);
    // Less than a page: nothing to drop, nothing refused.
    EXPECT_TRUE(dropFileBackedPages(table.first(10)));
}

// The memory limit of the process's control group, read from a tree of the test's own in the
// layouts the kernel gives (cgroup v2, v1, a container's view), and what it bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KestrovaEngine/ingestion/RecognitionWorkers.h"
#include "KestrovaEngine/platform/MemoryLimit.h"
#include "tests/support/TempDir.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t mib = std::uint64_t{1} << 20;
constexpr std::uint64_t gib = std::uint64_t{1} << 30;

// A /proc and a /sys/fs/cgroup: the process's cgroup file and the files given (path relative
// to the cgroup root, contents).
MemoryFiles tree(const test::TempDir& dir, const std::optional<std::string>& selfCgroup,
                 const std::vector<std::pair<std::string, std::string>>& cgroupFiles) {
    MemoryFiles files{dir.file("proc"), dir.file("cgroup")};
    fs::create_directories(files.proc / "self");
    fs::create_directories(files.cgroup);
    if (selfCgroup) {
        dir.write("proc/self/cgroup", *selfCgroup);
    }
    for (const auto& [path, contents] : cgroupFiles) {
        fs::create_directories((files.cgroup / path).parent_path());
        dir.write("cgroup/" + path, contents);
    }
    return files;
}

} // namespace

TEST(MemoryLimit, TheLowestLimitOnTheProcesssGroupAndItsAncestors) {
    const std::string v1Huge = "9223372036854771712\n"; // v1's "no limit"
    struct Case {
        const char* what;
        std::optional<std::string> selfCgroup;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::uint64_t> limit;
    };
    const std::vector<Case> cases = {
        {"v2 without a limit",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"}, {"user.slice/memory.max", "max\n"}},
         std::nullopt},
        {"v2 limit on the group",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "2147483648\n"}, {"user.slice/memory.max", "max"}},
         2 * gib},
        {"v2 lower limit above the group",
         "0::/user.slice/app.scope\n",
         {{"user.slice/app.scope/memory.max", "max\n"}, {"user.slice/memory.max", "536870912\n"}},
         512 * mib},
        {"v2 in a container's own namespace", "0::/\n", {{"memory.max", "2147483648\n"}}, 2 * gib},
        {"v1 limit on the group",
         "12:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n0::/\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "1073741824\n"},
          {"memory/memory.limit_in_bytes", v1Huge}},
         gib},
        {"v1 with the controller listed among others",
         "5:cpuset,memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", "3221225472\n"}},
         3 * gib},
        {"v1 unlimited", "4:memory:/\n", {{"memory/memory.limit_in_bytes", v1Huge}}, std::nullopt},
        // The group's path is the host's, but the tree is mounted at the group itself.
        {"v1 in a container without its own namespace",
         "4:memory:/process_api/fe84\n",
         {{"memory/memory.limit_in_bytes", "2147483648\n"}},
         2 * gib},
        {"v1 and v2 both limited",
         "4:memory:/a\n0::/b\n",
         {{"memory/a/memory.limit_in_bytes", "3221225472\n"}, {"b/memory.max", "2147483648\n"}},
         2 * gib},
        {"no limit files", "0::/user.slice\n", {}, std::nullopt},
        {"no cgroup file: the roots' files", std::nullopt, {{"memory.max", "1073741824\n"}}, gib},
        {"text that is no number, and 0",
         "0::/a/b\n",
         {{"a/b/memory.max", "lots\n"}, {"a/memory.max", "0\n"}},
         std::nullopt},
        // A group outside this namespace's view: nothing above the root is read.
        {"a path above the root", "0::/../../outside\n", {{"memory.max", "4294967296\n"}}, 4 * gib},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        EXPECT_EQ(cgroupMemoryLimit(tree(dir, c.selfCgroup, c.files)), c.limit) << c.what;
    }
}

// Inside a 2 GiB group on a large machine, the text recognition is sized for the group: one
// worker, where the machine's own figures allow one per core.
TEST(MemoryLimit, BoundsThePhysicalAndAvailableMemoryAndTheRecognitionWorkers) {
    test::TempDir dir;
    MemoryFiles files = tree(dir, "0::/\n", {{"memory.max", "2147483648\n"}});
    dir.write("proc/meminfo", "MemTotal:       25165824 kB\nMemAvailable:   18874368 kB\n");
    const MachineMemory limited = usableMemory(24 * gib, files);
    EXPECT_EQ(limited, (MachineMemory{2 * gib, 2 * gib}));
    EXPECT_EQ(recognitionWorkerCount(0, 15, limited), 1u);
    EXPECT_EQ(recognitionWorkerCount(0, 15, MachineMemory{24 * gib, 18 * gib}), 15u);

    dir.write("cgroup/memory.max", "max\n");
    EXPECT_EQ(usableMemory(24 * gib, files), (MachineMemory{24 * gib, 18 * gib}));
    // A machine that does not say its memory is bounded by the limit alone.
    dir.write("cgroup/memory.max", "4294967296\n");
    fs::remove(files.proc / "meminfo");
    EXPECT_EQ(usableMemory(0, files), (MachineMemory{4 * gib, 0}));

    // This machine: never more than it has.
    const MachineMemory here = usableMemory(24 * gib);
    EXPECT_LE(here.physicalBytes, 24 * gib);
    EXPECT_GT(here.physicalBytes, 0u);
}

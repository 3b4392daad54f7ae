/*
 * Works out how many bytes of memory the process may use, from sysconf, meminfo and the limits of
 * its control groups. usableMemory() caps the machine's figures with cgroupMemoryLimit(), which
 * finds the process's group paths, walks from each group up to the root of its tree and keeps the
 * lowest limit read. A limit file that cannot be read or understood sets no limit instead of
 * raising an error, so an absent hierarchy drops out by itself.
 */
#include "KestrovaEngine/platform/MemoryLimit.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/MemoryPressureSource.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// No machine has this much memory: larger values are the kernel's way of saying "no limit"
// (v1 writes LONG_MAX rounded down to a page).
constexpr std::uint64_t noLimitFrom = std::uint64_t{1} << 60;

// The limit a file states; absent for "max", "unlimited" values, 0, a missing file or text
// that is no number.
std::optional<std::uint64_t> limitIn(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "max" fails at its first letter, "12k" leaves a rest, and a
    // value beyond 64 bits gives an error.
    if (error != std::errc() || end != word.data() + word.size() || value == 0 ||
        value >= noLimitFrom) {
        return std::nullopt;
    }
    return value;
}

// The group's folder and every folder above it up to the root, the root last. A path that
// climbs above the root (a group outside this namespace's view) is taken as the root.
std::vector<fs::path> groupAndAncestors(const fs::path& root, const std::string& groupPath) {
    // The leading slash has to go, since joining an absolute path would replace `root`. "/a/b"
    // gives root/a/b, root/a and root; "/" gives the root alone.
    fs::path relative = fs::path(groupPath).relative_path().lexically_normal();
    if (!relative.empty() && *relative.begin() == "..") {
        relative.clear();
    }
    std::vector<fs::path> folders;
    for (fs::path at = relative; !at.empty() && at != "."; at = at.parent_path()) {
        folders.push_back(root / at);
    }
    folders.push_back(root);
    return folders;
}

struct GroupPaths {
    std::optional<std::string> unified; // "0::<path>"
    std::optional<std::string> memory;  // "<n>:...memory...:<path>"
};

// Cuts each line at its first two colons only, so the path may contain colons: "5:cpu,memory:/x"
// gives id "5", controllers "cpu,memory" and path "/x".
GroupPaths groupPaths(const fs::path& proc) {
    GroupPaths paths;
    std::ifstream in(proc / "self" / "cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (id == "0" && controllers.empty()) {
            paths.unified = path;
        }
        for (std::size_t start = 0; start <= controllers.size();) {
            std::size_t comma = controllers.find(',', start);
            if (comma == std::string::npos) {
                comma = controllers.size();
            }
            // Names are compared whole between commas, so a longer name containing "memory" does
            // not match.
            if (controllers.compare(start, comma - start, "memory") == 0) {
                paths.memory = path;
            }
            start = comma + 1;
        }
    }
    return paths;
}

// An absent value leaves `lowest` as it was; the first present one is taken whatever its size.
void lowerTo(std::optional<std::uint64_t>& lowest, std::optional<std::uint64_t> value) {
    if (value && (!lowest || *value < *lowest)) {
        lowest = value;
    }
}

} // namespace

std::uint64_t physicalMemory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::optional<std::uint64_t> cgroupMemoryLimit(const MemoryFiles& files) {
    const GroupPaths paths = groupPaths(files.proc);
    std::optional<std::uint64_t> lowest;
    // Both hierarchies are tried, because v1 and v2 can be mounted side by side; one without a
    // known path is still read at its root.
    for (const fs::path& folder : groupAndAncestors(files.cgroup, paths.unified.value_or("/"))) {
        lowerTo(lowest, limitIn(folder / "memory.max"));
    }
    const fs::path v1 = files.cgroup / "memory";
    for (const fs::path& folder : groupAndAncestors(v1, paths.memory.value_or("/"))) {
        lowerTo(lowest, limitIn(folder / "memory.limit_in_bytes"));
    }
    return lowest;
}

MachineMemory usableMemory(std::uint64_t physicalBytes, const MemoryFiles& files) {
    MachineMemory memory{physicalBytes, 0};
    std::ifstream in(files.proc / "meminfo");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemoryPressureReading reading;
    parseMemInfo(text, reading);
    memory.availableBytes = reading.memAvailableKB.value_or(0) * 1024;
    if (const auto limit = cgroupMemoryLimit(files)) {
        // An unknown machine size (0) is replaced by the limit, as min() would keep the 0, while
        // an unknown available figure stays 0. With 64 GiB in the machine, 20 GiB available and a
        // limit of 8 GiB, both become 8 GiB.
        memory.physicalBytes = physicalBytes > 0 ? std::min(physicalBytes, *limit) : *limit;
        if (memory.availableBytes > 0) {
            memory.availableBytes = std::min(memory.availableBytes, *limit);
        }
    }
    return memory;
}

} // namespace kestrova

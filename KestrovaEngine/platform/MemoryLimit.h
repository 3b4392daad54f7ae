// The memory this process can count on, for sizing memory-hungry work: the machine's, bounded
// by the limit of the control group the process runs in. Inside a container or a systemd slice
// with a memory limit, the machine's figures (sysconf, /proc/meminfo) describe the host, and
// work sized by them is killed when it passes the limit.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrova {

// Where the figures are read; tests give a tree of their own.
struct MemoryFiles {
    std::filesystem::path proc = "/proc";            // self/cgroup, meminfo
    std::filesystem::path cgroup = "/sys/fs/cgroup"; // v2 at its root, v1 under memory/
};

// The memory as the bounds see it; 0 where the system does not say.
struct MachineMemory {
    std::uint64_t physicalBytes = 0;
    std::uint64_t availableBytes = 0; // free for new work without swapping
    bool operator==(const MachineMemory&) const = default;
};

// The machine's physical memory in bytes from sysconf; 0 when the system does not say.
std::uint64_t physicalMemory();

// The lowest memory limit set on this process's control group or on one above it: cgroup v2
// `memory.max`, v1 `memory.limit_in_bytes`, along the paths /proc/self/cgroup names (where the
// tree is mounted at the process's own group, as in a container, its root's files count).
// "max", v1's "unlimited" (a value near 2^63) and 0 set no limit; absent when no limit is set
// or none can be read.
std::optional<std::uint64_t> cgroupMemoryLimit(const MemoryFiles& files = {});

// `physicalBytes` (the machine's, 0 when unknown) and MemAvailable of meminfo, each bounded by
// the control group's limit.
MachineMemory usableMemory(std::uint64_t physicalBytes, const MemoryFiles& files = {});

} // namespace kestrova

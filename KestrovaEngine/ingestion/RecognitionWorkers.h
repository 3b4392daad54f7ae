// How many pages of a PDF are recognised at once. Each worker holds a rendered page and a
// recognition engine of its own, a few hundred megabytes at the page-size bound, so one worker
// per core would let a PDF of large scans take most of a small machine's memory: the count is
// bounded by memory as well, so that all workers at the bound together stay within a quarter
// of the memory the process may use, and within half of what is free when the parse starts.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KestrovaEngine/platform/MemoryLimit.h"

namespace kestrova {

// The peak memory of one worker recognising a page at the size bound, as measured: nearly all
// of it is the renderer's (the page bitmap, a second one and the page's image scaled to it, a
// hundred megabytes each), the rest the engine's.
inline constexpr std::uint64_t kRecognitionWorkerBytes = 330ull << 20;

// The workers for a request of `requested` (0 or less: one per core) on a machine with
// `cores` cores (0: unknown, taken as 1): never more than a quarter of the physical memory and
// half of the available memory hold at kRecognitionWorkerBytes each (an unknown figure bounds
// nothing), and at least one.
std::size_t recognitionWorkerCount(int requested, unsigned cores, MachineMemory memory);

// The same for this machine now: its cores, and its physical and available memory, each
// bounded by the memory limit of the process's control group (a container's).
std::size_t recognitionWorkerCount(int requested);

} // namespace kestrova

// How many pages of a PDF are recognised at once. Each worker holds a rendered page and a
// recognition engine of its own, a few hundred megabytes at the page-size bound, so one worker
// per core would let a PDF of large scans take most of a small machine's memory: the count is
// bounded by memory as well, so that all workers at the bound together stay within a quarter
// of the machine's memory.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// The peak memory of one worker recognising a page at the size bound, as measured: nearly all
// of it is the renderer's (the page bitmap, a second one and the page's image scaled to it, a
// hundred megabytes each), the rest the engine's.
inline constexpr std::uint64_t kRecognitionWorkerBytes = 330ull << 20;

// The workers for a request of `requested` (0 or less: one per core) on a machine with
// `cores` cores (0: unknown, taken as 1) and `memoryBytes` of memory (0: unknown, no bound):
// never more than a quarter of the memory holds at kRecognitionWorkerBytes each, and at
// least one.
std::size_t recognitionWorkerCount(int requested, unsigned cores, std::uint64_t memoryBytes);

// The same for this machine: its cores and its physical memory.
std::size_t recognitionWorkerCount(int requested);

} // namespace kestrova

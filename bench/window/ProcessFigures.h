// What the process costs, read from the kernel: CPU seconds of all its threads, its resident
// size and its peak resident size since the last reset; and from the allocator, what of the heap
// is in use and what is free but still held.
// Thread rules: stateless; any thread.
#pragma once

namespace vantorel::bench {

// User and system CPU seconds of every thread of the process so far.
double processCpuSeconds();
// Resident set size in MiB (VmRSS).
double residentMiB();
// Peak resident set size in MiB since start or the last resetPeakResident() (VmHWM).
double peakResidentMiB();
// Starts a new peak measure at the present size.
void resetPeakResident();
// MiB of the C heap (every arena and the blocks it maps on its own) handed out and not yet
// freed: what the program and its libraries hold.
double heapInUseMiB();
// MiB of the C heap that is free but not given back to the system.
double heapFreeHeldMiB();
// The resident size split by what backs it: anonymous pages (heaps, thread stacks, the
// graphics driver's buffers) and file pages (libraries, fonts, linked-in tables as read).
double residentAnonymousMiB();
double residentFileMiB();
// MiB SQLite has allocated for every connection of the process: page caches, schemas and
// prepared statements (part of heapInUseMiB()).
double sqliteInUseMiB();

} // namespace vantorel::bench

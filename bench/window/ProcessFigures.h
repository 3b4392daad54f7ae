// What the process costs, read from the kernel: CPU seconds of all its threads, its resident
// size and its peak resident size since the last reset.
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

} // namespace vantorel::bench

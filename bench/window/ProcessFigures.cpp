/*
 * Turns counters kept by the kernel, the C library's allocator and SQLite into doubles, in seconds
 * or MiB. Nothing is cached: the resident figures each read /proc/self/status afresh, so two taken
 * in a row describe slightly different moments.
 */
#include "bench/window/ProcessFigures.h"

#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace vantorel::bench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in MiB; 0 when absent.
double statusMiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon stops a name from matching a longer one that begins with it.
        if (line.rfind(name + ":", 0) == 0) {
            // stod skips the padding and stops at the unit: "VmRSS:   2048 kB" gives 2.0.
            return std::stod(line.substr(name.size() + 1)) / 1024.0;
        }
    }
    return 0;
}

} // namespace

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1.0e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double residentMiB() {
    return statusMiB("VmRSS");
}

double peakResidentMiB() {
    return statusMiB("VmHWM");
}

// The temporary stream closes at the end of its statement, so the write is not left buffered on
// return.
void resetPeakResident() {
    // "5" clears the peak resident size of the writing process.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double heapFreeHeldMiB() {
    return static_cast<double>(mallinfo2().fordblks) / (1024.0 * 1024.0);
}

double residentAnonymousMiB() {
    return statusMiB("RssAnon");
}

double residentFileMiB() {
    return statusMiB("RssFile");
}

double sqliteInUseMiB() {
    return static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
}

} // namespace vantorel::bench

#include "tests/app/support/EventLoopWatchdog.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace vantorel::test {

std::uint64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

EventLoopWatchdog::EventLoopWatchdog(std::chrono::milliseconds hardStall)
    : m_schedstatPath("/proc/self/task/" + std::to_string(::gettid()) + "/schedstat"),
      m_lastBeatMs(nowMs()), m_waitAtBeatMs(runQueueWaitMs()), m_hardStallMs(hardStall.count()) {
    m_beat.setInterval(50);
    m_beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
    m_beat.start();
    m_watcher = std::jthread([this](std::stop_token stop) { watch(stop); });
}

EventLoopWatchdog::~EventLoopWatchdog() {
    m_watcher.request_stop();
    m_watcher.join();
}

void EventLoopWatchdog::reset() {
    beat();
    m_longestStallMs = 0;
    m_peakResident = residentBytes();
}

std::chrono::milliseconds EventLoopWatchdog::longestStall() const {
    return std::chrono::milliseconds(m_longestStallMs.load());
}

std::uint64_t EventLoopWatchdog::peakResidentBytes() const {
    return m_peakResident.load();
}

void EventLoopWatchdog::beat() {
    const std::int64_t waited = runQueueWaitMs();
    const std::lock_guard lock(m_beatLock);
    m_lastBeatMs = nowMs();
    m_waitAtBeatMs = waited;
}

std::int64_t EventLoopWatchdog::stallMs() const {
    const std::int64_t waited = runQueueWaitMs();
    const std::lock_guard lock(m_beatLock);
    // A beat is due every 50 ms; what passes beyond that is time the loop did not answer.
    return nowMs() - m_lastBeatMs - (waited - m_waitAtBeatMs) - 50;
}

void EventLoopWatchdog::watch(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::int64_t stall = stallMs();
        if (stall > m_longestStallMs.load()) {
            m_longestStallMs = stall;
        }
        const std::uint64_t resident = residentBytes();
        if (resident > m_peakResident.load()) {
            m_peakResident = resident;
        }
        if (stall > m_hardStallMs) {
            std::fprintf(stderr,
                         "FAIL: the event loop has not answered for %lld ms (resident %llu MB); "
                         "the main thread is stuck\n",
                         static_cast<long long>(stall),
                         static_cast<unsigned long long>(resident >> 20));
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}

std::int64_t EventLoopWatchdog::runQueueWaitMs() const {
    // schedstat: time on a processor, time waiting in the run queue (both ns), time slices.
    std::ifstream schedstat(m_schedstatPath);
    std::int64_t running = 0;
    std::int64_t waiting = 0;
    if (!(schedstat >> running >> waiting)) {
        return 0;
    }
    return waiting / 1'000'000;
}

std::int64_t EventLoopWatchdog::nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace vantorel::test

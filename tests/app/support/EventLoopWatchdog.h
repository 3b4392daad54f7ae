// Watches the main thread's event loop and the process size from a thread of its own, for tests
// that drive a window for a while: a timer on the main thread beats every 50 ms, the watcher
// notes the longest time without a beat and the largest resident size. A main thread caught in
// a loop that never returns to the event loop cannot report anything itself, so after
// `hardStall` without a beat the watcher ends the process with a message instead of leaving
// the run to hang until its time-out.
//
// A stall counts what the main thread did (ran or blocked), not the time it sat ready while the
// machine had no processor for it: the suite runs many tests at once, and on a loaded machine
// the wall clock alone measured the load (stalls of 1.4 s where the same run alone had 150 ms).
//
// Thread rules: made, read and destroyed on the main thread; `m_beatLock` guards the last beat,
// the other members the watcher touches are atomics.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace vantorel::test {

// The resident size of this process, in bytes (0 when /proc cannot be read).
std::uint64_t residentBytes();

class EventLoopWatchdog {
public:
    explicit EventLoopWatchdog(std::chrono::milliseconds hardStall = std::chrono::seconds(20));
    ~EventLoopWatchdog();
    EventLoopWatchdog(const EventLoopWatchdog&) = delete;
    EventLoopWatchdog& operator=(const EventLoopWatchdog&) = delete;

    // Starts a new measuring period: the longest stall and the largest size so far are forgotten.
    void reset();
    // The longest time the event loop did not answer the beat, in this period.
    std::chrono::milliseconds longestStall() const;
    std::uint64_t peakResidentBytes() const;

private:
    void beat();
    // How long the main thread has been away from its event loop, less its time in the run queue.
    std::int64_t stallMs() const;
    void watch(std::stop_token stop);
    static std::int64_t nowMs();
    // The main thread's total time ready to run but waiting for a processor (0 when unknown).
    std::int64_t runQueueWaitMs() const;

    QTimer m_beat;
    const std::string m_schedstatPath;
    mutable std::mutex m_beatLock;
    std::int64_t m_lastBeatMs;
    std::int64_t m_waitAtBeatMs;
    std::atomic<std::int64_t> m_longestStallMs{0};
    std::atomic<std::uint64_t> m_peakResident{0};
    const std::int64_t m_hardStallMs;
    std::jthread m_watcher;
};

} // namespace vantorel::test

// The longest time the main thread went without returning to its event loop: a precise 1 ms
// timer notes the gap between two of its firings, and a gap well above the interval is a task
// that held the thread (a constructor, a binding storm, a synchronous read) for that long.
// Thread rules: main thread only.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

namespace vantorel::bench {

class EventLoopStalls final : public QObject {
public:
    EventLoopStalls();
    // Forgets what was seen and starts a new phase from now.
    void reset();
    // The longest gap since reset(), the time up to this call included, in milliseconds.
    double longestMs() const;

    using Clock = std::chrono::steady_clock;
    struct Gap {
        Clock::time_point began;
        double ms;
    };
    // The gaps of at least `noteMs` since reset(), oldest first.
    const std::vector<Gap>& notedGaps() const { return m_gaps; }
    static constexpr double noteMs = 30;

private:
    void tick();

    QTimer m_timer;
    Clock::time_point m_last;
    double m_longestMs = 0;
    std::vector<Gap> m_gaps;
};

} // namespace vantorel::bench

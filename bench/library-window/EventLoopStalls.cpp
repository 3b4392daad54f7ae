/*
 * A repeating timer drives tick(), which measures from m_last to now and moves m_last on;
 * longestMs() also counts the gap still open, so a stall shows before the timer fires again.
 */
#include "bench/library-window/EventLoopStalls.h"

#include <algorithm>

namespace vantorel::bench {

EventLoopStalls::EventLoopStalls() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopStalls::tick);
    // Sets m_last before the timer starts, so the first gap counts from here.
    reset();
    m_timer.start();
}

void EventLoopStalls::reset() {
    m_last = Clock::now();
    m_longestMs = 0;
    m_gaps.clear();
}

double EventLoopStalls::longestMs() const {
    const double open = std::chrono::duration<double, std::milli>(Clock::now() - m_last).count();
    return std::max(m_longestMs, open);
}

void EventLoopStalls::tick() {
    const auto now = Clock::now();
    const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
    m_longestMs = std::max(m_longestMs, gap);
    if (gap >= noteMs) {
        m_gaps.push_back({m_last, gap});
    }
    m_last = now;
}

} // namespace vantorel::bench

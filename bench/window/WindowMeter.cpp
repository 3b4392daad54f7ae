#include "bench/window/WindowMeter.h"

#include <QQuickWindow>

namespace vantorel::bench {

namespace {

// The ping's period: a turn of the loop later than this is a stall of the difference.
constexpr int kPingMs = 5;

} // namespace

WindowMeter::WindowMeter(QQuickWindow& window) {
    // Emitted on the render thread of a threaded render loop: counted there, without a hop.
    connect(
        &window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);
    m_ping.setTimerType(Qt::PreciseTimer);
    m_ping.setInterval(kPingMs);
    connect(&m_ping, &QTimer::timeout, this, &WindowMeter::tick);
    m_ping.start();
    restart();
}

void WindowMeter::restart() {
    m_frames = 0;
    m_longestStallMs = 0;
    m_sinceTick.start();
}

void WindowMeter::tick() {
    const double gap = static_cast<double>(m_sinceTick.nsecsElapsed()) / 1.0e6 - kPingMs;
    if (gap > m_longestStallMs) {
        m_longestStallMs = gap;
    }
    m_sinceTick.start();
}

} // namespace vantorel::bench

// Watches a window while a phase of the measurement runs: the frames its scene graph swapped
// and the longest time the main thread's event loop went without turning.
// Thread rules: made and read on the main thread; frames are counted on the render thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>

class QQuickWindow;

namespace vantorel::bench {

class WindowMeter final : public QObject {
    Q_OBJECT
public:
    explicit WindowMeter(QQuickWindow& window);

    // Starts a phase: frames and the longest stall count from here.
    void restart();
    int frames() const { return m_frames.load(); }
    double longestStallMs() const { return m_longestStallMs; }

private:
    void tick();

    std::atomic<int> m_frames{0};
    QTimer m_ping;
    QElapsedTimer m_sinceTick;
    double m_longestStallMs = 0;
};

} // namespace vantorel::bench

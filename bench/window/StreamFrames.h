// Sorts the frames a window draws while an answer streams by what came before each since the
// last one: a transcript update, a busy indicator's step with no update, the text caret's blink
// alone, or none of these (a frame for something else, such as a second frame for one change).
// A frame per update is the goal, so the frames that are not an update's say where the rest
// come from.
// Thread rules: made and read on the main thread; frames are sorted on the render thread, while
// the main thread waits for the scene's synchronisation.
#pragma once

#include <QObject>

#include <atomic>

class QAbstractItemModel;
class QQuickWindow;

namespace vantorel::bench {

class StreamFrames final : public QObject {
    Q_OBJECT
public:
    StreamFrames(QQuickWindow& window, QAbstractItemModel& transcript);

    int updates() const { return m_updates; }
    int framesWithUpdate() const { return m_withUpdate.load(); }
    int framesWithStepOnly() const { return m_withStepOnly.load(); }
    int framesWithBlinkOnly() const { return m_withBlinkOnly.load(); }
    int framesWithOther() const { return m_withOther.load(); }

private:
    void sortFrame();

    int m_updates = 0;
    std::atomic<bool> m_updateSinceFrame{false};
    std::atomic<bool> m_stepSinceFrame{false};
    std::atomic<bool> m_blinkSinceFrame{false};
    std::atomic<int> m_withUpdate{0};
    std::atomic<int> m_withStepOnly{0};
    std::atomic<int> m_withBlinkOnly{0};
    std::atomic<int> m_withOther{0};
};

} // namespace vantorel::bench

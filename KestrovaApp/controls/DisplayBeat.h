// The one beat for what changes the window a few times a second while work runs: the busy
// indicators' steps (eight a second, one turn a second) and an import's finished files. Every
// frame draws the whole window again, and under a software renderer that costs more than the
// work being reported on, so all that changes on a beat goes into one frame. A change that is
// drawn anyway (a streamed answer's text) may take the beat along: a beat due a little later is
// taken at once, and the beat's own timer waits a little past its time for such a change before
// it draws the step alone.
// One object for the process, shared by every window and QML engine.
// Thread rules: main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QQmlEngine;
class QJSEngine;

namespace vantorel {

class DisplayBeat final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Counts the beats while indicators turn, 0 to 7: an indicator's angle is the step times 45.
    Q_PROPERTY(int step READ step NOTIFY stepChanged)

public:
    static constexpr std::chrono::milliseconds period{125};
    // How far before its time a beat may be taken along, and how long past it the timer waits;
    // together less than one period, so the beats keep their order and their rate.
    static constexpr std::chrono::milliseconds early{60};
    static constexpr std::chrono::milliseconds late{60};

    static DisplayBeat& instance();
    // The process's one object for every QML engine; the engines do not own it.
    static DisplayBeat* create(QQmlEngine*, QJSEngine*);

    int step() const { return m_step; }
    // Whether the beat runs now: only while work holds it or indicators turn.
    bool isRunning() const { return m_timer.isActive(); }
    bool indicatorsTurning() const { return m_turningIndicators > 0; }
    // The indicators' clock of each QML engine counts its turning indicators in and out here.
    Q_INVOKABLE void addTurningIndicators(int delta);

    // Work waiting for the next beat holds it running until it has been served once.
    void hold();
    void release();

    // Takes the next beat now when it is due within `early`; for a change about to be drawn.
    void alongside();

Q_SIGNALS:
    void stepChanged();
    // The beat, after the step: work that waits for it applies its changes now.
    void beat();

private:
    explicit DisplayBeat(QObject* parent);
    void take();
    void startOrStop();
    void arm();

    QTimer m_timer;
    // Time since the beat started; `m_due` is when the next beat is due on it, in milliseconds.
    QElapsedTimer m_clock;
    qint64 m_due = 0;
    int m_step = 0;
    int m_holds = 0;
    int m_turningIndicators = 0;
    // Set while the beat is being delivered.
    bool m_taking = false;
};

} // namespace vantorel

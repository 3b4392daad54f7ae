// The one beat for what changes the window a few times a second while work runs: the busy
// indicators' steps (eight a second, one turn a second), an import's finished files and the
// text caret's blink. Every frame draws the whole window again, and under a software renderer
// that costs more than the work being reported on, so all that changes on a beat goes into one
// frame. A change that is drawn anyway (a streamed answer's text) takes along what is due soon;
// while such changes come, nothing is drawn on its own between them, and once they stop the
// beat and the blink go on alone (`BeatSchedule` holds the rule).
// One object for the process, shared by every window and QML engine.
// Thread rules: main thread only.
#pragma once

#include "KestrovaApp/controls/BeatSchedule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vantorel {

class DisplayBeat final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Counts the beats while indicators turn, 0 to 7: an indicator's angle is the step times 45.
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    // Whether a blinking text caret shows now; it blinks at the platform's cursor flash time.
    Q_PROPERTY(bool caretShown READ caretShown NOTIFY caretShownChanged)

public:
    static DisplayBeat& instance();
    // The process's one object for every QML engine; the engines do not own it.
    static DisplayBeat* create(QQmlEngine*, QJSEngine*);

    int step() const { return m_step; }
    bool caretShown() const { return m_caretShown; }
    // Whether the beat runs now: only while work holds it or indicators turn.
    bool isRunning() const { return m_schedule.beatWanted(); }
    bool indicatorsTurning() const { return m_turningIndicators > 0; }
    bool caretsBlinking() const { return m_blinkingCarets > 0; }
    // The indicators' clock of each QML engine counts its turning indicators in and out here.
    Q_INVOKABLE void addTurningIndicators(int delta);
    // The carets of focused text fields count themselves in and out here while they blink.
    Q_INVOKABLE void addBlinkingCarets(int delta);
    // A caret moved or its text changed: it shows at once and blinks again from now.
    Q_INVOKABLE void restartCaretBlink();

    // Work waiting for the next beat holds it running until it has been served once.
    void hold();
    void release();

    // A change is about to be drawn: the beat or the blink due soon goes into its frame.
    void alongside();

Q_SIGNALS:
    void stepChanged();
    void caretShownChanged();
    // The beat, after the step: work that waits for it applies its changes now.
    void beat();

private:
    explicit DisplayBeat(QObject* parent);
    qint64 now() const { return m_clock.elapsed(); }
    void timeout();
    void apply(BeatSchedule::Taken taken);
    void showCaret();
    void takeBeat();
    void startOrStop();
    void arm();

    BeatSchedule m_schedule;
    QTimer m_timer;
    // The schedule's clock, from the object's making.
    QElapsedTimer m_clock;
    int m_step = 0;
    int m_holds = 0;
    int m_turningIndicators = 0;
    int m_blinkingCarets = 0;
    bool m_caretShown = true;
    // Set while the beat is being delivered.
    bool m_taking = false;
};

} // namespace vantorel

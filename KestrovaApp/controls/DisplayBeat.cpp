#include "KestrovaApp/controls/DisplayBeat.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QStyleHints>

#include <algorithm>

namespace vantorel {

DisplayBeat& DisplayBeat::instance() {
    // Owned by the application object, so it ends with it; a later application gets a new one.
    static QPointer<DisplayBeat> shared;
    if (!shared) {
        shared = new DisplayBeat(QCoreApplication::instance());
    }
    return *shared;
}

DisplayBeat* DisplayBeat::create(QQmlEngine*, QJSEngine*) {
    DisplayBeat* beat = &instance();
    QJSEngine::setObjectOwnership(beat, QJSEngine::CppOwnership);
    return beat;
}

namespace {

// The caret's half blink: shown that long, then hidden that long. A flash time under 2 ms
// means a caret that does not blink.
qint64 halfFlash() {
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    return flash >= 2 ? flash / 2 : 0;
}

} // namespace

DisplayBeat::DisplayBeat(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DisplayBeat::timeout);
    m_clock.start();
}

void DisplayBeat::addTurningIndicators(int delta) {
    m_turningIndicators = std::max(0, m_turningIndicators + delta);
    startOrStop();
}

void DisplayBeat::addBlinkingCarets(int delta) {
    const bool blinked = m_blinkingCarets > 0;
    m_blinkingCarets = std::max(0, m_blinkingCarets + delta);
    if ((m_blinkingCarets > 0) != blinked) {
        // A caret starts shown, and one counted in later starts shown again.
        showCaret();
        m_schedule.setCaretBlinking(m_blinkingCarets > 0 ? halfFlash() : 0, now());
        arm();
    }
}

void DisplayBeat::restartCaretBlink() {
    showCaret();
    m_schedule.restartCaret(now());
    arm();
}

void DisplayBeat::showCaret() {
    if (!m_caretShown) {
        m_caretShown = true;
        Q_EMIT caretShownChanged();
    }
}

void DisplayBeat::hold() {
    ++m_holds;
    startOrStop();
}

void DisplayBeat::release() {
    if (m_holds > 0) {
        --m_holds;
    }
    startOrStop();
}

void DisplayBeat::alongside() {
    apply(m_schedule.change(now()));
    arm();
}

void DisplayBeat::timeout() {
    apply(m_schedule.timer(now()));
    arm();
}

void DisplayBeat::apply(BeatSchedule::Taken taken) {
    if (taken.caretFlip) {
        m_caretShown = !m_caretShown;
        Q_EMIT caretShownChanged();
    }
    if (taken.beat) {
        takeBeat();
    }
}

void DisplayBeat::takeBeat() {
    if (indicatorsTurning()) {
        m_step = (m_step + 1) % 8;
        Q_EMIT stepChanged();
    }
    // Holds let go on the beat must not start the beat again from now (that would stretch the
    // indicators' step): whether it goes on is decided here, after the beat.
    m_taking = true;
    Q_EMIT beat();
    m_taking = false;
    startOrStop();
}

void DisplayBeat::startOrStop() {
    if (m_taking) {
        return;
    }
    m_schedule.setBeatWanted(indicatorsTurning() || m_holds > 0, now());
    arm();
}

void DisplayBeat::arm() {
    if (const auto next = m_schedule.nextTimer()) {
        m_timer.start(static_cast<int>(std::max<qint64>(0, *next - now())));
    } else {
        m_timer.stop();
    }
}

} // namespace vantorel

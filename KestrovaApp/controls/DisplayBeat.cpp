#include "KestrovaApp/controls/DisplayBeat.h"

#include <QCoreApplication>
#include <QJSEngine>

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

DisplayBeat::DisplayBeat(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DisplayBeat::take);
}

void DisplayBeat::addTurningIndicators(int delta) {
    m_turningIndicators = std::max(0, m_turningIndicators + delta);
    startOrStop();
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
    if (m_timer.isActive() && m_clock.elapsed() >= m_due - early.count()) {
        take();
    }
}

void DisplayBeat::take() {
    const qint64 now = m_clock.elapsed();
    // A beat far behind its time (a busy main thread) starts the count again from now.
    m_due = now - m_due > period.count() ? now + period.count() : m_due + period.count();
    if (indicatorsTurning()) {
        m_step = (m_step + 1) % 8;
        Q_EMIT stepChanged();
    }
    // Holds let go on the beat must not start the beat again from now (that would stretch the
    // indicators' step): whether it goes on is decided here, after the beat.
    m_taking = true;
    Q_EMIT beat();
    m_taking = false;
    if (indicatorsTurning() || m_holds > 0) {
        arm();
    } else {
        m_timer.stop();
    }
}

void DisplayBeat::startOrStop() {
    if (m_taking) {
        return;
    }
    const bool wanted = indicatorsTurning() || m_holds > 0;
    if (wanted && !m_timer.isActive()) {
        m_clock.start();
        m_due = period.count();
        arm();
    } else if (!wanted) {
        m_timer.stop();
    }
}

void DisplayBeat::arm() {
    m_timer.start(static_cast<int>(std::max<qint64>(0, m_due + late.count() - m_clock.elapsed())));
}

} // namespace vantorel

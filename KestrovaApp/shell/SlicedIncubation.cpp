/*
 * Runs pending incubations in timed slices: a rising object count starts a single-shot timer, and
 * each slice starts it again while objects remain, so nothing ticks when there is no work.
 */
#include "KestrovaApp/shell/SlicedIncubation.h"

#include <QQmlEngine>

namespace vantorel {

void SlicedIncubation::install(QQmlEngine& engine) {
    if (engine.incubationController()) {
        return;
    }
    // As a child of the engine, the controller is deleted with it.
    engine.setIncubationController(new SlicedIncubation(&engine));
}

SlicedIncubation::SlicedIncubation(QObject* parent) : QObject(parent) {
    // A zero timer: the next slice waits for the events that arrived meanwhile.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &SlicedIncubation::runSlice);
}

void SlicedIncubation::incubatingObjectCountChanged(int count) {
    if (count > 0 && !m_nextSlice.isActive()) {
        m_nextSlice.start();
    }
}

void SlicedIncubation::runSlice() {
    incubateFor(kSliceMilliseconds);
    if (incubatingObjectCount() > 0) {
        m_nextSlice.start();
    }
}

} // namespace vantorel

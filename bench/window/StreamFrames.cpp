/*
 * Raises a flag for each kind of change and, when the window next synchronises, takes the flags
 * down and counts that frame under one cause. Repeats between two frames merge into one flag,
 * while m_updates counts each dataChanged.
 */
#include "bench/window/StreamFrames.h"

#include "KestrovaApp/controls/DisplayBeat.h"

#include <QAbstractItemModel>
#include <QQuickWindow>

namespace vantorel::bench {

StreamFrames::StreamFrames(QQuickWindow& window, QAbstractItemModel& transcript) {
    connect(&transcript, &QAbstractItemModel::dataChanged, this, [this] {
        ++m_updates;
        m_updateSinceFrame = true;
    });
    connect(&DisplayBeat::instance(), &DisplayBeat::stepChanged, this,
            [this] { m_stepSinceFrame = true; });
    connect(&DisplayBeat::instance(), &DisplayBeat::caretShownChanged, this,
            [this] { m_blinkSinceFrame = true; });
    // Before the scene takes the items' state: what changed since the last frame is in it.
    connect(
        &window, &QQuickWindow::beforeSynchronizing, this, [this] { sortFrame(); },
        Qt::DirectConnection);
}

void StreamFrames::sortFrame() {
    // All three flags are cleared before the choice, so a step that shares a frame with an update
    // is not carried into the next one.
    const bool update = m_updateSinceFrame.exchange(false);
    const bool step = m_stepSinceFrame.exchange(false);
    const bool blink = m_blinkSinceFrame.exchange(false);
    if (update) {
        ++m_withUpdate;
    } else if (step) {
        ++m_withStepOnly;
    } else if (blink) {
        ++m_withBlinkOnly;
    } else {
        ++m_withOther;
    }
}

} // namespace vantorel::bench

// What a viewer is to show, watched: the window's document, citation target and trigger id.
// A click changes them one after the other; `changed` comes once, on the next turn of the event
// loop, so the viewer acts once on all of them instead of first jumping with the old target.
// Thread rules: main thread.
#pragma once

#include "KestrovaApp/viewer/WindowViewState.h"

#include <QObject>
#include <QPointer>

namespace vantorel {

class ViewerInputs final : public QObject {
    Q_OBJECT

public:
    explicit ViewerInputs(QObject* parent = nullptr) : QObject(parent) {}

    WindowViewState* windowState() const { return m_windowState; }
    // False when it was already watched.
    bool watch(WindowViewState* windowState) {
        if (m_windowState == windowState) {
            return false;
        }
        if (m_windowState) {
            disconnect(m_windowState, nullptr, this, nullptr);
        }
        m_windowState = windowState;
        if (windowState) {
            for (auto signal : {&WindowViewState::activeViewerDocumentChanged,
                                &WindowViewState::activeCitationChanged,
                                &WindowViewState::citationTriggerIdChanged}) {
                connect(windowState, signal, this, &ViewerInputs::schedule);
            }
        }
        return true;
    }

signals:
    void changed();

private:
    void schedule() {
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(this, &ViewerInputs::deliver, Qt::QueuedConnection);
        }
    }
    void deliver() {
        m_scheduled = false;
        emit changed();
    }

    QPointer<WindowViewState> m_windowState;
    bool m_scheduled = false;
};

} // namespace vantorel

// What a sheet's test stands on: the test's application state over the fake peers of a local
// engine setup (the server up), and the application's window over that state, opened and
// shown, for the sheet to be presented in.
#pragma once

#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/setup/SetupPeers.h"
#include "tests/app/support/ScriptedAppState.h"

#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace vantorel::test {

class SheetRig {
public:
    SheetRig()
        : m_app(std::make_unique<ScriptedAppState>()),
          m_peers(std::make_unique<SetupPeers>(m_app->fixture())) {
        m_peers->setServerUp(true);
    }
    // The state goes before its peers: a run still going must not outlive them.
    ~SheetRig() {
        if (m_harness) {
            m_harness->scene().closeAll();
        }
        m_harness.reset();
        m_app.reset();
        m_peers.reset();
    }

    ScriptedAppState& app() { return *m_app; }
    SetupPeers& peers() { return *m_peers; }
    AppState& state() { return m_app->state(); }

    // Builds the state and opens the window over it; null when the window does not show.
    QQuickWindow* open() {
        AppState& state = m_app->build(false);
        m_harness = std::make_unique<QmlHarness>(state);
        QQuickWindow* window = m_harness->scene().openWindow({});
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

private:
    std::unique_ptr<ScriptedAppState> m_app;
    std::unique_ptr<SetupPeers> m_peers;
    std::unique_ptr<QmlHarness> m_harness;
};

} // namespace vantorel::test

// One viewer of the real QML alone in a window of its own, over a test's AppState and a
// window's view state: for tests that look at what a viewer draws and where.
#pragma once

#include "KestrovaApp/viewer/WindowViewState.h"
#include "tests/app/mainwindow/QmlHarness.h"
#include "tests/app/support/AppStateFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

namespace vantorel::test {

struct ViewerWindow {
    AppStateFixture fixture;
    AppState& state = fixture.build();
    QmlHarness harness{state};
    WindowViewState viewState{"session", std::nullopt};
    QQuickWindow window;
    std::unique_ptr<QObject> viewer;

    explicit ViewerWindow(QSize size) {
        window.resize(size);
        window.show();
    }
    // The viewer made anew over the window's state, filling the window.
    QQuickItem* open(const QString& qmlFile) {
        viewer.reset();
        viewer.reset(harness.create(qmlFile, {{"windowState", QVariant::fromValue(&viewState)}},
                                    window.contentItem()));
        if (item()) {
            item()->setSize(window.size());
        }
        return item();
    }
    QQuickItem* item() const { return qobject_cast<QQuickItem*>(viewer.get()); }
    QQuickItem* find(const char* name) const {
        return QmlHarness::item(item(), QString::fromLatin1(name));
    }
    // The item's rectangle in the window.
    static QRectF sceneRect(const QQuickItem* item) {
        return QRectF(item->mapToScene(QPointF(0, 0)), item->size());
    }
    // Waits until a frame was drawn after every change made so far.
    bool nextFrame() {
        QSignalSpy frames(&window, &QQuickWindow::afterAnimating);
        window.requestUpdate();
        return frames.wait(5000);
    }
};

} // namespace vantorel::test

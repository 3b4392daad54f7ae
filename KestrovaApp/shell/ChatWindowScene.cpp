#include "KestrovaApp/shell/ChatWindowScene.h"

#include "KestrovaApp/controls/IconProvider.h"
#include "KestrovaApp/mainwindow/MainWindowController.h"
#include "KestrovaApp/runs/HeapReleaseRun.h"
#include "KestrovaApp/shell/GraphicsDriverWarmUp.h"
#include "KestrovaApp/state/AppLog.h"

#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace vantorel {

namespace {

const QUrl kMainWindowQml(QStringLiteral("qrc:/Vantorel/Shell/MainWindow.qml"));

// The threaded render loop holds the main thread on a window's first expose until that frame
// is drawn and swapped, and the first frame is the dearest one (shaders compiled, glyphs made).
// So that frame shows only the window's background colour: the content is made opaque once the
// expose has been handled, and drawn in the next frame on the render thread while the main
// thread goes on. Transparent rather than hidden: the items stay visible to focus, input and
// bindings.
class ContentAfterFirstExpose final : public QObject {
public:
    explicit ContentAfterFirstExpose(QQuickWindow& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Expose && m_window.isExposed()) {
            m_window.removeEventFilter(this);
            // Queued: runs once the expose, and the frame drawn in it, are done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_window.contentItem()->setOpacity(1.0);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QQuickWindow& m_window;
};

} // namespace

struct ChatWindowScene::OpenWindow {
    std::unique_ptr<MainWindowController> controller;
    std::unique_ptr<QQuickWindow> window;
    // Shown once; until then its content is still being made.
    bool shown = false;
    // Asked to come to the front before it was shown.
    bool raiseWhenShown = false;

    bool contentReady() const { return window->property("contentReady").toBool(); }

    ~OpenWindow() {
        // The window's bindings read the controller; it goes first, unheard by the scene.
        if (window) {
            QObject::disconnect(window.get(), &QQuickWindow::visibleChanged, nullptr, nullptr);
        }
        window.reset();
        controller.reset();
    }
};

ChatWindowScene::ChatWindowScene(AppState& appState, QQmlEngine& engine, QObject* parent)
    : QObject(parent), m_appState(appState), m_engine(engine) {
    // The modules are linked in, not installed: their qmldir files are among the resources.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    IconProvider::install(m_engine);
    m_component = new QQmlComponent(&m_engine, this);
    m_component->loadUrl(kMainWindowQml, QQmlComponent::Asynchronous);
    // Qt picks its render loop when the process's first window is made, and on X11 that probes
    // OpenGL: a bare window does it in a turn of its own while the window's QML loads, once the
    // driver the probe needs has been loaded off the main thread.
    auto* warmUp = new GraphicsDriverWarmUp(this);
    connect(warmUp, &GraphicsDriverWarmUp::finished, this, [warmUp] {
        { QQuickWindow renderLoopProbe; }
        warmUp->release();
    });
}

ChatWindowScene::~ChatWindowScene() {
    closeAll();
}

QQuickWindow* ChatWindowScene::openWindow(const QString& sessionId) {
    if (QQuickWindow* shown = windowShowing(sessionId)) {
        for (const auto& open : m_windows) {
            if (open->window.get() == shown) {
                raise(*open);
            }
        }
        return shown;
    }
    return makeWindow(sessionId);
}

void ChatWindowScene::openWindowWhenLoaded(const QString& sessionId) {
    const auto open = [this, sessionId] {
        if (!openWindow(sessionId)) {
            emit windowFailed();
            return;
        }
        raise(*m_windows.back());
    };
    if (!m_component->isLoading()) {
        open();
        return;
    }
    // The window's controller reads the session's documents and the Matter's (thousands in a
    // large library): made in a turn of its own while the QML loads, not in the window's. Posted
    // from a posted call, it waits for the loop to have looked at input once after the start's
    // own work (what a call posts waits for the next pass over the posted calls).
    QTimer::singleShot(0, this, [this, sessionId] {
        QTimer::singleShot(0, this, [this, sessionId] {
            if (!m_preparedController && m_windows.empty()) {
                m_preparedController =
                    std::make_unique<MainWindowController>(m_appState, sessionId);
                m_preparedSessionId = sessionId;
            }
        });
    });
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(m_component, &QQmlComponent::statusChanged, this, [this, open, connection] {
            if (m_component->isLoading()) {
                return;
            }
            disconnect(*connection);
            open();
        });
}

QQuickWindow* ChatWindowScene::windowShowing(const QString& sessionId) const {
    if (sessionId.isEmpty()) {
        return nullptr;
    }
    for (const auto& open : m_windows) {
        // A window closing is on its way out; the session gets a fresh one.
        if ((open->window->isVisible() || !open->shown) &&
            open->controller->activeSessionIdText() == sessionId) {
            return open->window.get();
        }
    }
    return nullptr;
}

QQuickWindow* ChatWindowScene::makeWindow(const QString& sessionId) {
    auto open = std::make_unique<OpenWindow>();
    if (m_preparedController && m_preparedSessionId == sessionId) {
        open->controller = std::move(m_preparedController);
    } else {
        open->controller = std::make_unique<MainWindowController>(m_appState, sessionId);
    }
    m_preparedController.reset();
    connect(open->controller.get(), &MainWindowController::openWindowRequested, this,
            [this](const QString& id) { openWindow(id); });

    // Still loading in the background: this window waits for the load here.
    std::unique_ptr<QQmlComponent> waited;
    if (m_component->isLoading()) {
        waited = std::make_unique<QQmlComponent>(&m_engine, kMainWindowQml);
    }
    QQmlComponent& component = waited ? *waited : *m_component;
    if (!component.isReady()) {
        qCWarning(appLog, "The chat window could not be made: %s",
                  qPrintable(component.errorString()));
        return nullptr;
    }
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(open->controller.get())}});
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (!window) {
        qCWarning(appLog, "The chat window could not be made: %s",
                  qPrintable(component.errorString()));
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    open->window.reset(window);

    connect(window, &QQuickWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible) {
            emit windowShown();
        } else {
            // Closed: let it go once its close has been handled.
            QTimer::singleShot(0, this, [this, window] { forget(window); });
        }
    });
    // Shown when its columns are made: at once when the engine makes everything at once, else
    // in a turn after the last slice, so that the first frame, which holds the main thread until
    // it is drawn, adds nothing to that slice.
    QQmlProperty(window, QStringLiteral("contentReady"))
        .connectNotifySignal(this, SLOT(showMadeWindowsInNextTurn()));
    m_windows.push_back(std::move(open));
    showMadeWindows();
    return window;
}

void ChatWindowScene::showMadeWindowsInNextTurn() {
    QTimer::singleShot(0, this, &ChatWindowScene::showMadeWindows);
}

void ChatWindowScene::showMadeWindows() {
    for (const auto& open : m_windows) {
        if (!open->shown && open->contentReady()) {
            open->shown = true;
            holdContentUntilFirstFrame(*open->window);
            open->window->show();
            if (open->raiseWhenShown) {
                raise(*open);
            }
        }
    }
}

void ChatWindowScene::holdContentUntilFirstFrame(QQuickWindow& window) {
    window.contentItem()->setOpacity(0.0);
    window.installEventFilter(new ContentAfterFirstExpose(window));
}

void ChatWindowScene::raiseFirstWindow() {
    if (m_windows.empty()) {
        return;
    }
    raise(*m_windows.front());
}

void ChatWindowScene::raise(OpenWindow& open) {
    if (!open.shown) {
        open.raiseWhenShown = true;
        return;
    }
    open.window->raise();
    open.window->requestActivate();
}

void ChatWindowScene::closeAll() {
    // Newest first, so a window opened from another never outlives the one it came from.
    while (!m_windows.empty()) {
        m_windows.pop_back();
    }
    m_preparedController.reset();
}

QQuickWindow* ChatWindowScene::window(int index) const {
    return m_windows.at(static_cast<std::size_t>(index))->window.get();
}

MainWindowController* ChatWindowScene::controller(int index) const {
    return m_windows.at(static_cast<std::size_t>(index))->controller.get();
}

void ChatWindowScene::forget(QQuickWindow* window) {
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if ((*it)->window.get() == window && (*it)->shown && !window->isVisible()) {
            m_windows.erase(it);
            // The window's script objects wait for the collector and its scene graph's memory
            // sits freed in the heap: both go back now, not at the next large allocation.
            m_engine.collectGarbage();
            releaseFreeHeapOnWorker();
            return;
        }
    }
}

} // namespace vantorel

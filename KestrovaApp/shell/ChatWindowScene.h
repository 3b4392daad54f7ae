// The application's one window group: each window shows one chat session in the main window's
// QML, with its own controller and view state over the shared AppState. A session has at most
// one window: opening it again raises that window. A window is destroyed when it closes; the
// application quits with its last one. A window's columns may be made over several event-loop
// turns (when the engine has an incubation controller): the window is shown once they are
// there, so it never appears half made; its first frame shows only its background colour, the
// content comes in the next.
// Thread rules: main thread only.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

namespace vantorel {

class AppState;
class MainWindowController;

class ChatWindowScene final : public QObject {
    Q_OBJECT
public:
    // The engine must have the modules and AppState registered (registerAppModules(),
    // registerAppStateSingleton()) and outlive the scene's windows; the scene adds the import
    // path of the modules to it.
    ChatWindowScene(AppState& appState, QQmlEngine& engine, QObject* parent = nullptr);
    ~ChatWindowScene() override;

    // Raises and focuses the open window that shows the session, else opens a new one and
    // shows it as soon as its content is made ("" always opens a window, which settles on a
    // session itself). Null when the window's QML failed to load (the reason is logged).
    QQuickWindow* openWindow(const QString& sessionId);
    // The same for the first window of a start: its QML is read and compiled on the engine's
    // loader thread (begun when the scene is made), then the window is made, brought to the
    // front once shown, or `windowFailed` is emitted.
    void openWindowWhenLoaded(const QString& sessionId);
    // The open (or still being made) window that shows the session, or null.
    QQuickWindow* windowShowing(const QString& sessionId) const;
    // Brings the first open window to the front and gives it the keyboard.
    void raiseFirstWindow();
    // Destroys every window, each before its controller.
    void closeAll();

    int windowCount() const { return static_cast<int>(m_windows.size()); }
    QQuickWindow* window(int index) const;
    MainWindowController* controller(int index) const;

signals:
    // A window's content was shown for the first time.
    void windowShown();
    // The window of openWindowWhenLoaded could not be made (the reason is logged).
    void windowFailed();

private:
    struct OpenWindow;
    QQuickWindow* makeWindow(const QString& sessionId);
    void raise(OpenWindow& open);
    void showMadeWindows();
    // Leaves the window's first frame to its background colour (see ContentAfterFirstExpose).
    void holdContentUntilFirstFrame(QQuickWindow& window);
    Q_SLOT void showMadeWindowsInNextTurn();
    void forget(QQuickWindow* window);

    AppState& m_appState;
    QQmlEngine& m_engine;
    // The window's component, loaded in the background from the scene's start.
    QQmlComponent* m_component = nullptr;
    std::vector<std::unique_ptr<OpenWindow>> m_windows;
    // The first window's controller, made before its QML has loaded.
    std::unique_ptr<MainWindowController> m_preparedController;
    QString m_preparedSessionId;
};

} // namespace vantorel

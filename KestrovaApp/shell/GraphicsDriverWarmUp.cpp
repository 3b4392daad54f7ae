#include "KestrovaApp/shell/GraphicsDriverWarmUp.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>

#ifdef VANTOREL_X11_GLX
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

namespace vantorel {

bool GraphicsDriverWarmUp::applies() {
#ifdef VANTOREL_X11_GLX
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL &&
           !qEnvironmentVariableIsEmpty("DISPLAY");
#else
    return false;
#endif
}

GraphicsDriverWarmUp::GraphicsDriverWarmUp(QObject* parent) : QObject(parent) {
    if (!applies()) {
        QMetaObject::invokeMethod(this, &GraphicsDriverWarmUp::finished, Qt::QueuedConnection);
        return;
    }
    m_thread = std::thread([this] { load(); });
}

GraphicsDriverWarmUp::~GraphicsDriverWarmUp() {
    release();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void GraphicsDriverWarmUp::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_releaseAsked = true;
    }
    m_released.notify_all();
}

void GraphicsDriverWarmUp::load() {
#ifdef VANTOREL_X11_GLX
    Display* display = XOpenDisplay(qgetenv("DISPLAY").constData());
    if (display) {
        // GLX's first call on a connection loads the driver of its screens.
        glXQueryExtensionsString(display, DefaultScreen(display));
    }
    QMetaObject::invokeMethod(this, &GraphicsDriverWarmUp::finished, Qt::QueuedConnection);
    // The connection stays open until Qt holds the driver too: closing it first would unload
    // the driver again.
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_releaseAsked; });
    lock.unlock();
    if (display) {
        XCloseDisplay(display);
    }
#endif
}

} // namespace vantorel

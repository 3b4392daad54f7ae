// Loads the X server's OpenGL driver on a thread of its own at start. The first window needs
// it, and Qt loads it on the main thread when it picks its render loop: with Mesa's software
// renderer that is a library of about 100 MB to map and relocate, which held the main thread
// for 50-90 ms. Loaded here first, the driver is already in the process when Qt asks for it.
// The thread uses a display connection of its own, so it shares nothing with Qt's (whose X11
// platform has made Xlib safe for threads before any window exists).
// Thread rules: made, used and destroyed on the main thread; `finished` comes on it.
#pragma once

#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantorel {

class GraphicsDriverWarmUp final : public QObject {
    Q_OBJECT
public:
    // Whether the windows of this process will be drawn with OpenGL on an X11 display, the case
    // the driver is loaded for.
    static bool applies();

    // Starts loading when it applies; `finished` follows either way, in a later event-loop turn.
    explicit GraphicsDriverWarmUp(QObject* parent = nullptr);
    // Ends the thread, closing its connection.
    ~GraphicsDriverWarmUp() override;

    // Once Qt has loaded the driver for its own connection: this one is no longer needed.
    void release();

signals:
    void finished();

private:
    void load();

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releaseAsked = false;
    std::thread m_thread;
};

} // namespace vantorel

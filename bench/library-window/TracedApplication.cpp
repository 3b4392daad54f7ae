#include "bench/library-window/TracedApplication.h"

#include <QEvent>
#include <QThread>

namespace vantorel::bench {

TracedApplication::TracedApplication(int& argc, char** argv)
    : QGuiApplication(argc, argv), m_start(Clock::now()) {
}

double TracedApplication::sinceStartMs() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
}

bool TracedApplication::notify(QObject* receiver, QEvent* event) {
    // Deliveries on other threads (the QML loader's, the pool's) come here too: not traced.
    if (m_thresholdMs < 0 || m_depth > 0 || QThread::currentThread() != thread()) {
        return QGuiApplication::notify(receiver, event);
    }
    // The receiver may be gone once its event is handled: describe it first.
    QString name = QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty()) {
        name += QLatin1Char(' ') + receiver->objectName();
    }
    const int type = event->type();
    const double began = sinceStartMs();
    ++m_depth;
    const bool handled = QGuiApplication::notify(receiver, event);
    --m_depth;
    const double took = sinceStartMs() - began;
    if (took >= m_thresholdMs) {
        m_deliveries.push_back({began, took, name, type});
    }
    return handled;
}

} // namespace vantorel::bench

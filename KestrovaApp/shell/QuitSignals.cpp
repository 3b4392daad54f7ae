/*
 * Carries signals from the handler to the event loop through one non-blocking pipe. The
 * constructor opens the pipe, attaches the notifier and installs the handlers last; the destructor
 * restores the default actions before it closes the pipe. The descriptors are file-level state
 * because a signal handler gets no object pointer, so two live objects would overwrite each
 * other's pipe.
 */
#include "KestrovaApp/shell/QuitSignals.h"

#include "KestrovaApp/state/AppLog.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantorel {

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void writeSignalToPipe(int signalNumber) {
    // The handler may interrupt code that has not yet read errno after a failed call.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe calls here; a full pipe drops the byte, and one is enough to quit.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(appLog,
                  "Could not create the signal pipe; SIGTERM will end the process abruptly");
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = writeSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::readPipe() {
    unsigned char byte = 0;
    // The empty pipe ends the loop, because a non-blocking read then returns -1. SIGTERM followed
    // by SIGINT gives two emissions, 15 and 2.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        emit quitRequested(byte);
    }
}

} // namespace vantorel

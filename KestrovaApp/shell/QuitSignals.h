// Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit on the main thread, so a logout, a
// `kill` or Ctrl+C in a terminal shuts down as cleanly as closing the last window: the signal
// handler only writes a byte into a pipe, and a socket notifier on the main loop reads it.
// Thread rules: create on the main thread, once per process.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace vantorel {

class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    // Emitted on the main thread for each signal caught; the number of the signal.
    void quitRequested(int signalNumber);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vantorel

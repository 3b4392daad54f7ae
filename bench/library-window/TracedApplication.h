// The application object of the bench, which can also note every event delivery from the event
// loop itself (not the deliveries nested inside one) that held the main thread for long: when it
// began, how long it took, the receiver's class and name and the event's type. Together with the
// gaps seen by EventLoopStalls this tells which task a long stall was.
// Thread rules: main thread only.
#pragma once

#include <QGuiApplication>
#include <QString>

#include <chrono>
#include <vector>

namespace vantorel::bench {

class TracedApplication final : public QGuiApplication {
public:
    struct Delivery {
        double atMs; // since the application was made
        double ms;
        QString receiver; // class, and object name when it has one
        int eventType;
    };

    TracedApplication(int& argc, char** argv);
    // Notes deliveries of at least `ms` from now on.
    void traceOver(double ms) { m_thresholdMs = ms; }
    const std::vector<Delivery>& deliveries() const { return m_deliveries; }
    double sinceStartMs() const;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    double m_thresholdMs = -1;
    int m_depth = 0;
    std::vector<Delivery> m_deliveries;
};

} // namespace vantorel::bench

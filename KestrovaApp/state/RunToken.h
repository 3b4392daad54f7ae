// One chat run's identity and stop signal. The run id decides which run owns a session; the
// stop source reaches every engine call the run makes on a worker. An execution registers
// what to do when the run is cancelled (end the answer with the stop text).
// Thread rules: created, cancelled and read on the main thread; stopToken() may be handed to
// workers.
#pragma once

#include <QUuid>

#include <functional>
#include <stop_token>

namespace vantorel {

class RunToken final {
public:
    RunToken() : m_runId(QUuid::createUuid()) {}
    const QUuid& runId() const { return m_runId; }
    bool isCancelled() const { return m_cancelled; }
    std::stop_token stopToken() const { return m_stop.get_token(); }
    // Requests the stop and runs the registered cancellation handler once.
    void cancel() {
        if (m_cancelled) {
            return;
        }
        m_cancelled = true;
        m_stop.request_stop();
        if (auto handler = std::move(m_onCancel)) {
            m_onCancel = nullptr;
            handler();
        }
    }
    void setOnCancel(std::function<void()> handler) { m_onCancel = std::move(handler); }

private:
    QUuid m_runId;
    bool m_cancelled = false;
    std::stop_source m_stop;
    std::function<void()> m_onCancel;
};

} // namespace vantorel

/*
 * Passes memory pressure events from a platform source to one handler, translated into a level.
 * start creates the source, whose callback runs eventRoutine, and stop takes it down; they share a
 * mutex-guarded State with the event side. The callback holds State only weakly, because State
 * owns the source and a strong reference would form a cycle. Handlers are copied under the lock
 * and called outside it.
 */
#include "KestrovaEngine/inference/MemoryGuardrail.h"

#include <mutex>

namespace kestrova {

struct MemoryGuardrail::State {
    std::mutex lock;
    std::unique_ptr<MemoryPressureSource> source;
    Handler handler;
    bool isMonitoring = false;
};

// Critical is tested first, so a mask with both bits set reports critical; a mask with neither,
// including 0, is normal.
MemoryPressureLevel levelForEventMask(std::uint32_t mask) {
    if ((mask & MemoryPressureSource::criticalEvent) != 0) {
        return MemoryPressureLevel::critical;
    }
    if ((mask & MemoryPressureSource::warningEvent) != 0) {
        return MemoryPressureLevel::warning;
    }
    return MemoryPressureLevel::normal;
}

MemoryGuardrail::MemoryGuardrail(std::shared_ptr<SerialQueue> queue,
                                 MemoryPressureSource::Configuration source)
    : m_queue(std::move(queue)), m_sourceConfiguration(std::move(source)),
      m_state(std::make_shared<State>()) {
}

MemoryGuardrail::~MemoryGuardrail() {
    stop();
}

void MemoryGuardrail::start(Handler handler) {
    std::lock_guard guard(m_state->lock);
    m_state->handler = std::move(handler);
    // A start while monitoring only swaps the handler and keeps the running source.
    if (m_state->isMonitoring) {
        return;
    }
    std::weak_ptr<State> weak = m_state;
    m_state->source =
        MemoryPressureSource::make(m_sourceConfiguration, m_queue, [weak] { eventRoutine(weak); });
    // A source that could not be made leaves monitoring off, so a later start tries again.
    m_state->isMonitoring = m_state->source != nullptr;
}

void MemoryGuardrail::stop() {
    std::unique_ptr<MemoryPressureSource> source;
    Handler dropped;
    {
        std::lock_guard guard(m_state->lock);
        if (!m_state->isMonitoring || !m_state->source) {
            return;
        }
        source = std::move(m_state->source);
        m_state->isMonitoring = false;
        dropped = std::move(m_state->handler);
        // Cleared explicitly, because a moved-from handler is not guaranteed to be empty and
        // eventRoutine tests it before calling.
        m_state->handler = nullptr;
    }
    // Cancelled outside the lock: the polling thread is joined, and the callback released,
    // without blocking an event routine that waits for the lock.
    source->cancel();
}

void MemoryGuardrail::simulateMemoryPressure(MemoryPressureLevel level) {
    Handler handler;
    {
        std::lock_guard guard(m_state->lock);
        // The copy is taken now, so a start or stop before the queued task runs does not change
        // which handler gets the level. No running source is needed.
        handler = m_state->handler;
    }
    m_queue->async([handler = std::move(handler), level] {
        if (handler) {
            handler(level);
        }
    });
}

bool MemoryGuardrail::isMonitoring() const {
    std::lock_guard guard(m_state->lock);
    return m_state->isMonitoring;
}

void MemoryGuardrail::eventRoutine(const std::weak_ptr<State>& weakState) {
    auto state = weakState.lock();
    if (!state) {
        return;
    }
    std::uint32_t mask = 0;
    {
        std::lock_guard guard(state->lock);
        if (state->source) {
            mask = state->source->data();
        }
    }
    MemoryPressureLevel level = levelForEventMask(mask);
    Handler handler;
    {
        std::lock_guard guard(state->lock);
        handler = state->handler;
    }
    // Called without the lock, since a handler that asks isMonitoring() would otherwise deadlock
    // on State's mutex.
    if (handler) {
        handler(level);
    }
}

} // namespace kestrova

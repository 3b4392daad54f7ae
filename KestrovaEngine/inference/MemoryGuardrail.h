// Watches the machine's memory pressure and reports every warning or critical event as a
// MemoryPressureLevel to one callback, on the guardrail's queue. It decides nothing itself.
//
// Thread rules: all operations may be called from any thread; one mutex guards the source,
// the callback and the monitoring flag. The callback is never called with that mutex held, so
// it may call back into the guardrail; on a serial queue it never runs twice at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "KestrovaEngine/platform/MemoryPressureLevel.h"
#include "KestrovaEngine/platform/MemoryPressureSource.h"
#include "KestrovaEngine/platform/SerialQueue.h"

namespace kestrova {

// The level an event mask stands for: critical over warning over normal.
MemoryPressureLevel levelForEventMask(std::uint32_t mask);

class MemoryGuardrail final {
public:
    using Handler = std::function<void(MemoryPressureLevel)>;

    // Stores the queue; starts nothing. `source` says where the pressure is read (tests point
    // it at files of their own).
    explicit MemoryGuardrail(std::shared_ptr<SerialQueue> queue,
                             MemoryPressureSource::Configuration source = {});
    ~MemoryGuardrail(); // stop()
    MemoryGuardrail(const MemoryGuardrail&) = delete;
    MemoryGuardrail& operator=(const MemoryGuardrail&) = delete;

    // Installs the callback and starts monitoring unless it runs already (then only the
    // callback is swapped). Where no pressure information exists there is no source: the
    // callback stays installed for simulated events and monitoring stays off.
    void start(Handler handler);
    // Ends monitoring and drops the callback; while not monitoring it changes nothing.
    void stop();
    // Delivers the level on the queue to the callback current at this call, as if the system
    // had reported it.
    void simulateMemoryPressure(MemoryPressureLevel level);

    bool isMonitoring() const;
    const std::shared_ptr<SerialQueue>& queue() const { return m_queue; }

private:
    struct State;
    static void eventRoutine(const std::weak_ptr<State>& weakState);

    std::shared_ptr<SerialQueue> m_queue;
    MemoryPressureSource::Configuration m_sourceConfiguration;
    // The event routine holds this weakly: an event that arrives after the guardrail is gone
    // finds nothing and is ignored.
    std::shared_ptr<State> m_state;
};

} // namespace kestrova

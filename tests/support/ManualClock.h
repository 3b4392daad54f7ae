// A clock that stands still until the test moves it on: advance() runs every timer action that
// falls due, on the calling thread, before it returns. So a test proves that a timer did not
// fire by advancing past its deadline and looking, without waiting for it.
//
// Thread rules: every member, and the timers' members, may be called from any thread; one mutex
// guards the time and the timers, and is never held while an action runs.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "KestrovaEngine/platform/DeadlineTimer.h"

namespace kestrova::test {

class ManualClock final : public TimerClock, public std::enable_shared_from_this<ManualClock> {
public:
    static std::shared_ptr<ManualClock> create();

    std::unique_ptr<DeadlineTimer> makeTimer() override;
    // Moves the time on by `step` and runs, in deadline order, every action due by then
    // (also those that the actions themselves arm within the step).
    void advance(std::chrono::nanoseconds step);

private:
    struct Entry {
        std::optional<std::chrono::nanoseconds> deadline;
        std::function<void()> action;
    };
    class Timer;
    ManualClock() = default;

    std::mutex m_mutex;
    std::chrono::nanoseconds m_now{0};
    std::list<Entry> m_entries; // one per live timer; list nodes stay put
};

} // namespace kestrova::test

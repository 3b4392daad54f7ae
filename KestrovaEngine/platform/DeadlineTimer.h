// One-shot timers and the clock they run on: the machine's steady clock, or in tests a clock the
// test moves on itself (so a test proves that a timer did not fire without waiting for it).
//
// Thread rules: a timer's members may be called from any thread; its action runs on a thread of
// the clock's choosing (the steady clock: one thread per timer) with none of the timer's own locks
// held, so the action may arm, cancel or destroy the timer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrova {

class DeadlineTimer {
public:
    virtual ~DeadlineTimer() = default;
    // Runs `action` once `wait` has passed from now, unless the timer is armed again, cancelled
    // or destroyed first. Arming again replaces the deadline and the action.
    virtual void arm(std::chrono::nanoseconds wait, std::function<void()> action) = 0;
    virtual void cancel() = 0;
};

class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual std::unique_ptr<DeadlineTimer> makeTimer() = 0;
    // The machine's steady clock.
    static std::shared_ptr<TimerClock> steady();
};

} // namespace kestrova

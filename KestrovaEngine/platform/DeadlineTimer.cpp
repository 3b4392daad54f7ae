#include "KestrovaEngine/platform/DeadlineTimer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kestrova {
namespace {

// One thread per timer waits for the armed deadline. Arming again or cancelling only moves the
// deadline (a notification, no new thread), since some owners re-arm at every step of a long job.
struct TimerState {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::function<void()> action;
    bool stopping = false;

    // Runs on the timer's own thread until the timer is destroyed.
    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (!deadline) {
                changed.wait(lock);
                continue;
            }
            auto until = *deadline;
            if (changed.wait_until(lock, until, [&] { return stopping || deadline != until; })) {
                continue; // armed again, cancelled or stopping
            }
            std::function<void()> due = std::move(action);
            action = nullptr;
            deadline.reset();
            lock.unlock();
            due();
            due = nullptr; // released before the lock is taken again
            lock.lock();
        }
    }
};

class SteadyTimer final : public DeadlineTimer {
public:
    SteadyTimer() : m_state(std::make_shared<TimerState>()) {
        // Detached: the action may destroy the timer's owner, and so the timer, on this very
        // thread, so the thread holds the state and ends on its own.
        std::thread([state = m_state] { state->run(); }).detach();
    }
    ~SteadyTimer() override { replace(std::nullopt, nullptr, true); }
    SteadyTimer(const SteadyTimer&) = delete;
    SteadyTimer& operator=(const SteadyTimer&) = delete;

    void arm(std::chrono::nanoseconds wait, std::function<void()> action) override {
        replace(std::chrono::steady_clock::now() + wait, std::move(action));
    }
    void cancel() override { replace(std::nullopt, nullptr); }

private:
    // The replaced action is released outside the lock: what it holds may own this timer.
    void replace(std::optional<std::chrono::steady_clock::time_point> deadline,
                 std::function<void()> action, bool stopping = false) {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->deadline = deadline;
            std::swap(m_state->action, action);
            m_state->stopping = m_state->stopping || stopping;
        }
        m_state->changed.notify_all();
    }

    std::shared_ptr<TimerState> m_state;
};

class SteadyClock final : public TimerClock {
public:
    std::unique_ptr<DeadlineTimer> makeTimer() override { return std::make_unique<SteadyTimer>(); }
};

} // namespace

std::shared_ptr<TimerClock> TimerClock::steady() {
    static const std::shared_ptr<TimerClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

} // namespace kestrova

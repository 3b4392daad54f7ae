/*
 * Keeps time by hand: advance() moves m_now and runs the actions that fall due, earliest first, on
 * its caller's thread. A Timer owns one entry in the clock's list and shares ownership of the
 * clock, so the list outlives it. One mutex guards time and entries, and is released while an
 * action runs.
 */
#include "tests/support/ManualClock.h"

#include <algorithm>
#include <utility>

namespace kestrova::test {

class ManualClock::Timer final : public DeadlineTimer {
public:
    Timer(std::shared_ptr<ManualClock> clock, std::list<Entry>::iterator entry)
        : m_clock(std::move(clock)), m_entry(entry) {}
    ~Timer() override {
        // Declared before the lock, so destroyed after it is released: what the action captured
        // may call back into the clock.
        std::function<void()> released;
        std::lock_guard lock(m_clock->m_mutex);
        released = std::move(m_entry->action);
        m_clock->m_entries.erase(m_entry);
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void arm(std::chrono::nanoseconds wait, std::function<void()> action) override {
        std::lock_guard lock(m_clock->m_mutex);
        m_entry->deadline = m_clock->m_now + wait;
        std::swap(m_entry->action, action);
    }
    void cancel() override {
        std::function<void()> released;
        std::lock_guard lock(m_clock->m_mutex);
        m_entry->deadline.reset();
        std::swap(m_entry->action, released);
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::list<Entry>::iterator m_entry;
};

std::shared_ptr<ManualClock> ManualClock::create() {
    return std::shared_ptr<ManualClock>(new ManualClock());
}

std::unique_ptr<DeadlineTimer> ManualClock::makeTimer() {
    std::lock_guard lock(m_mutex);
    auto entry = m_entries.insert(m_entries.end(), Entry{});
    return std::make_unique<Timer>(shared_from_this(), entry);
}

void ManualClock::advance(std::chrono::nanoseconds step) {
    std::unique_lock lock(m_mutex);
    const std::chrono::nanoseconds until = m_now + step;
    while (true) {
        auto due = m_entries.end();
        for (auto e = m_entries.begin(); e != m_entries.end(); ++e) {
            // The strict comparison lets the earlier entry win a tie. The search restarts after
            // each action: if one due at 3 arms a wait of 1, that runs at 4 within the same
            // advance to 5.
            if (e->deadline && *e->deadline <= until &&
                (due == m_entries.end() || *e->deadline < *due->deadline)) {
                due = e;
            }
        }
        if (due == m_entries.end()) {
            break;
        }
        // The time stands at each deadline while its action runs, as it would on a real clock.
        m_now = std::max(m_now, *due->deadline);
        std::function<void()> action = std::move(due->action);
        // Disarmed before the action runs, so the action can arm its timer again.
        due->action = nullptr;
        due->deadline.reset();
        lock.unlock();
        action();
        action = nullptr;
        lock.lock();
    }
    m_now = until;
}

} // namespace kestrova::test

// The steady clock's timers: they fire on a thread of their own, and arming again, cancelling or
// destroying a timer lets go of its earlier action at once, so that action can never run.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "KestrovaEngine/platform/DeadlineTimer.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

// An action that sets `ran` and holds `token`, so that the test sees when the timer lets go.
std::function<void()> marking(std::promise<std::thread::id>& ran, std::shared_ptr<int> token) {
    return [&ran, token] { ran.set_value(std::this_thread::get_id()); };
}

TEST(DeadlineTimer, FiresOnceOnAThreadOfItsOwn) {
    auto timer = TimerClock::steady()->makeTimer();
    std::promise<std::thread::id> ran;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> held = token;
    timer->arm(1ms, marking(ran, std::move(token)));
    auto fired = ran.get_future();
    ASSERT_EQ(fired.wait_for(10s), std::future_status::ready);
    EXPECT_NE(fired.get(), std::this_thread::get_id());
    // The action is dropped once it has run: it cannot run a second time.
    for (int i = 0; i < 1000 && !held.expired(); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(held.expired());
}

TEST(DeadlineTimer, ArmingAgainCancellingAndDestroyingLetGoOfTheEarlierAction) {
    const struct {
        const char* what;
        void (*step)(std::unique_ptr<DeadlineTimer>&);
    } cases[] = {
        {"armed again", [](std::unique_ptr<DeadlineTimer>& t) { t->arm(1h, [] {}); }},
        {"cancelled", [](std::unique_ptr<DeadlineTimer>& t) { t->cancel(); }},
        {"destroyed", [](std::unique_ptr<DeadlineTimer>& t) { t.reset(); }},
    };
    for (const auto& c : cases) {
        auto timer = TimerClock::steady()->makeTimer();
        std::promise<std::thread::id> ran;
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> held = token;
        timer->arm(1h, marking(ran, std::move(token)));
        EXPECT_FALSE(held.expired()) << c.what;
        c.step(timer);
        EXPECT_TRUE(held.expired()) << c.what;
    }

    // Armed again, the new action runs.
    auto timer = TimerClock::steady()->makeTimer();
    std::promise<std::thread::id> first;
    std::promise<std::thread::id> second;
    timer->arm(1h, marking(first, nullptr));
    timer->arm(1ms, marking(second, nullptr));
    EXPECT_EQ(second.get_future().wait_for(10s), std::future_status::ready);
}

TEST(DeadlineTimer, AnActionMayDestroyItsOwnTimer) {
    // As an engine whose last owner is its idle timer's action does.
    auto timer =
        std::make_shared<std::unique_ptr<DeadlineTimer>>(TimerClock::steady()->makeTimer());
    std::promise<void> done;
    (*timer)->arm(1ms, [timer, &done] {
        timer->reset();
        done.set_value();
    });
    timer.reset();
    EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

} // namespace
} // namespace kestrova

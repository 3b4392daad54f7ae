/*
 * Checks how memory pressure is worked out from two text files, and when a guardrail passes a
 * level on to its callback. Some tests feed fixed text to the parsers; others let a running
 * guardrail watch temporary files that the test rewrites. Callbacks are delivered through a serial
 * queue, so a test waits for an expected level, but drains the queue before it claims that nothing
 * came. Each receiver is declared before its guardrail and is therefore destroyed after it.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "KestrovaEngine/inference/MemoryGuardrail.h"
#include "tests/support/FileReads.h"
#include "tests/support/QueueDrain.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;
using test::drain;

// Collects the levels a guardrail delivers, and waits for them.
class Received {
public:
    // The handler holds a pointer to this object, so the object must stay alive and in place while
    // a guardrail can still call it. Levels arrive from the queue while the test reads them, hence
    // the lock.
    MemoryGuardrail::Handler handler() {
        return [this](MemoryPressureLevel level) {
            std::lock_guard lock(m_mutex);
            m_levels.push_back(level);
            m_changed.notify_all();
        };
    }
    // Returns what has arrived once there are at least count levels, or when the limit runs out,
    // so a missing level fails the caller's comparison and does not hang the test. The result can
    // hold more than count entries.
    std::vector<MemoryPressureLevel> waitFor(std::size_t count,
                                             std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so levels delivered before this call
        // count too.
        m_changed.wait_for(lock, limit, [&] { return m_levels.size() >= count; });
        return m_levels;
    }
    // Does not wait. To show that something was not delivered, the queue has to be drained first.
    std::vector<MemoryPressureLevel> now() {
        std::lock_guard lock(m_mutex);
        return m_levels;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<MemoryPressureLevel> m_levels;
};

const std::string kCalm = "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
                          "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";
// Half of the memory is available, 8000000 of 16000000 kB, while MemFree is tiny. It still has to
// read as calm, so the level cannot depend on MemFree.
const std::string kPlenty =
    "MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n";

TEST(MemoryPressureLevel, RawValuesAreCaseSensitive) {
    EXPECT_EQ(memoryPressureLevelFromRawValue("warning"), MemoryPressureLevel::warning);
    EXPECT_EQ(memoryPressureLevelFromRawValue("Warning"), std::nullopt);
    EXPECT_EQ(rawValue(MemoryPressureLevel::critical), "critical");
    // With both bits set the more severe level wins.
    EXPECT_EQ(
        levelForEventMask(MemoryPressureSource::warningEvent | MemoryPressureSource::criticalEvent),
        MemoryPressureLevel::critical);
    EXPECT_EQ(levelForEventMask(MemoryPressureSource::warningEvent), MemoryPressureLevel::warning);
    EXPECT_EQ(levelForEventMask(0), MemoryPressureLevel::normal);
}

TEST(MemoryPressureSource, LevelsFromPressureStallAndAvailableMemory) {
    struct Case {
        std::string pressure;
        std::string meminfo;
        MemoryPressureLevel expected;
    };
    auto psi = [](const char* some, const char* full) {
        return std::string("some avg10=") + some +
               " avg60=1.00 avg300=0.50 total=12345\nfull avg10=" + full +
               " avg60=0.00 avg300=0.00 total=99\n";
    };
    auto mem = [](const char* total, const char* available) {
        return std::string("MemTotal:       ") + total + " kB\nMemAvailable:   " + available +
               " kB\n";
    };
    // The pairs sit on both sides of each limit. For "some", 9.99 is normal and 10.00 a warning;
    // for "full", 4.99 is not critical and 5.00 is. Available memory warns below 10 percent, so
    // 100 of 1000 is normal and 99 is not, and it is critical below 5 percent, so 50 is a warning
    // and 49 critical. The worse of the two sources decides.
    const std::vector<Case> cases = {
        {kCalm, kPlenty, MemoryPressureLevel::normal},
        {psi("9.99", "0.00"), mem("1000", "100"), MemoryPressureLevel::normal},
        {psi("10.00", "0.00"), kPlenty, MemoryPressureLevel::warning},
        {kCalm, mem("1000", "99"), MemoryPressureLevel::warning},
        {psi("4.99", "4.99"), mem("1000", "50"), MemoryPressureLevel::warning},
        {psi("0.00", "5.00"), kPlenty, MemoryPressureLevel::critical},
        {kCalm, mem("1000", "49"), MemoryPressureLevel::critical},
        // Missing or malformed data never counts as pressure.
        {"", "", MemoryPressureLevel::normal},
        {"some avg10=abc\n", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", MemoryPressureLevel::normal},
    };
    for (const Case& c : cases) {
        // Both parsers fill the same reading, and a new one for each case keeps values from an
        // earlier case out.
        MemoryPressureReading reading;
        parsePressureStall(c.pressure, reading);
        parseMemInfo(c.meminfo, reading);
        EXPECT_EQ(pressureLevel(reading), c.expected) << c.pressure << c.meminfo;
    }
}

TEST(MemoryPressureSource, ReportsEachLevelOnceWhenEntered) {
    test::TempDir dir;
    auto pressure = dir.write("pressure", kCalm);
    auto meminfo = dir.write("meminfo", kPlenty);
    auto queue = std::make_shared<SerialQueue>("test.pressure");
    Received received; // outlives the guardrail, whose events it receives
    MemoryGuardrail guardrail(queue, {pressure, meminfo, 20ms});
    guardrail.start(received.handler());
    ASSERT_TRUE(guardrail.isMonitoring());

    // Three whole looks at the files from now on: the second began after the files were
    // written, and the third after the second had queued whatever event it found.
    test::FileReads looks(meminfo);
    // The drain comes after the reads because a level found by a look still has to pass through
    // the queue before the receiver sees it.
    auto lookedAgain = [&] {
        ASSERT_TRUE(looks.waitForNew(3));
        drain(*queue);
    };
    lookedAgain();
    EXPECT_TRUE(received.now().empty()) << "normal is never reported";

    // "some" at 12.50 is over its limit of 10 while "full" at 0.10 is far below 5, so this is a
    // warning and no more.
    dir.write(
        "pressure",
        "some avg10=12.50 avg60=3 avg300=1 total=1\nfull avg10=0.10 avg60=0 avg300=0 total=0\n");
    EXPECT_EQ(received.waitFor(1), std::vector<MemoryPressureLevel>{MemoryPressureLevel::warning});
    lookedAgain();
    EXPECT_EQ(received.now().size(), 1u) << "a level is reported once while it lasts";

    // 400000 of 16000000 kB is 2.5 percent, which is critical although the pressure file still
    // says warning.
    dir.write("meminfo", "MemTotal: 16000000 kB\nMemAvailable: 400000 kB\n");
    EXPECT_EQ(received.waitFor(2).back(), MemoryPressureLevel::critical);

    // The order of these two writes matters. Until meminfo follows, 2.5 percent available still
    // reads as critical, which has been reported already. The other way round, the files would
    // pass through a warning on their way to calm.
    dir.write("pressure", kCalm);
    dir.write("meminfo", kPlenty);
    lookedAgain();
    EXPECT_EQ(received.now().size(), 2u) << "calm is never reported";
    // 90 of 1000 kB is 9 percent, a warning. It was reported earlier, but the calm in between
    // makes it a new entry.
    dir.write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 90 kB\n");
    EXPECT_EQ(received.waitFor(3).back(), MemoryPressureLevel::warning)
        << "entered again after calm";
    guardrail.stop();
    EXPECT_FALSE(guardrail.isMonitoring());
}

TEST(MemoryGuardrail, WithoutPressureFilesThereIsNoSourceButSimulationWorks) {
    test::TempDir dir;
    auto queue = std::make_shared<SerialQueue>("test.pressure");
    Received received;
    MemoryGuardrail guardrail(queue,
                              {dir.file("missing-pressure"), dir.file("missing-meminfo"), 20ms});
    guardrail.start(received.handler());
    // Without the files there is nothing to monitor, yet start() has still stored the callback,
    // which the simulated levels below depend on.
    EXPECT_FALSE(guardrail.isMonitoring());
    // A simulated normal level is delivered, unlike one read from the files.
    guardrail.simulateMemoryPressure(MemoryPressureLevel::normal);
    guardrail.simulateMemoryPressure(MemoryPressureLevel::warning);
    EXPECT_EQ(received.waitFor(2), (std::vector<MemoryPressureLevel>{
                                       MemoryPressureLevel::normal, MemoryPressureLevel::warning}));
    // stop() while not monitoring changes nothing: the callback stays.
    guardrail.stop();
    guardrail.simulateMemoryPressure(MemoryPressureLevel::critical);
    EXPECT_EQ(received.waitFor(3).back(), MemoryPressureLevel::critical);
}

TEST(MemoryGuardrail, StartTwiceSwapsTheCallbackAndStopDropsIt) {
    test::TempDir dir;
    auto pressure = dir.write("pressure", kCalm);
    auto meminfo = dir.write("meminfo", kPlenty);
    auto queue = std::make_shared<SerialQueue>("test.pressure");
    Received first;
    Received second;
    Received third;
    MemoryGuardrail guardrail(queue, {pressure, meminfo, 20ms});
    guardrail.start(first.handler());
    // The second start() swaps the callback while monitoring goes on, and it comes before the file
    // changes, so the critical level must reach the second receiver alone.
    guardrail.start(second.handler());
    EXPECT_TRUE(guardrail.isMonitoring());
    // The "some" line is missing, and "full" at 7.00 is enough for critical.
    dir.write("pressure", "full avg10=7.00 avg60=0 avg300=0 total=0\n");
    EXPECT_EQ(second.waitFor(1), std::vector<MemoryPressureLevel>{MemoryPressureLevel::critical});
    EXPECT_TRUE(first.now().empty());

    guardrail.stop();
    guardrail.simulateMemoryPressure(MemoryPressureLevel::warning);
    // Without the drain, a level still waiting in the queue would go unnoticed by the check below.
    drain(*queue);
    EXPECT_EQ(second.now().size(), 1u) << "after stop() the callback is gone";

    // A stopped guardrail starts again with a new source.
    dir.write("pressure", kCalm);
    // The pressure file was set back to calm before this start. Otherwise the new source would
    // find "full" at 7.00 and could add a critical level to the one warning expected here.
    guardrail.start(third.handler());
    EXPECT_TRUE(guardrail.isMonitoring());
    guardrail.simulateMemoryPressure(MemoryPressureLevel::warning);
    EXPECT_EQ(third.waitFor(1), std::vector<MemoryPressureLevel>{MemoryPressureLevel::warning});
}

TEST(MemoryGuardrail, SimulationUsesTheCallbackCurrentAtTheCall) {
    auto queue = std::make_shared<SerialQueue>("test.pressure");
    Received first;
    Received second;
    MemoryGuardrail guardrail(queue, {"/nonexistent/a", "/nonexistent/b", 20ms});
    std::mutex gate;
    // The lock is taken before the task is queued, so the task is sure to block and nothing behind
    // it can run until the lock is released.
    std::unique_lock hold(gate);
    queue->async([&] { std::lock_guard wait(gate); }); // keeps the queue busy
    guardrail.start(first.handler());
    // The level is queued while the first callback is current, and the callback is swapped before
    // delivery. A guardrail that looked the callback up at delivery would call the second
    // receiver.
    guardrail.simulateMemoryPressure(MemoryPressureLevel::warning);
    guardrail.start(second.handler());
    // The lock must be released before the drain, which would otherwise wait behind the blocked
    // task. The drain also lets that task finish while the mutex it refers to still exists.
    hold.unlock();
    drain(*queue);
    EXPECT_EQ(first.now(), std::vector<MemoryPressureLevel>{MemoryPressureLevel::warning});
    EXPECT_TRUE(second.now().empty());
}

} // namespace
} // namespace kestrova

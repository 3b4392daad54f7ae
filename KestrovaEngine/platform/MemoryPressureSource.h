// The memory-pressure event source over Linux pressure stall information: it reads
// /proc/pressure/memory and /proc/meminfo at a fixed interval and fires once whenever the
// machine enters the warning or the critical level.
//   warning:  "some" avg10 >= 10, or MemAvailable below 10% of MemTotal
//   critical: "full" avg10 >= 5, or MemAvailable below 5% of MemTotal
// Events are coalesced like a dispatch source's: the pending mask accumulates until the event
// routine takes it with data(), and the routine is queued once per non-empty mask.
//
// Thread rules: data() and cancel() may be called from any thread; the mask is atomic; the
// polling thread never calls back into its owner except by queueing the event routine.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "KestrovaEngine/platform/MemoryPressureLevel.h"
#include "KestrovaEngine/platform/SerialQueue.h"

namespace kestrova {

// What one look at the two files gave; a file that could not be read leaves its fields absent.
struct MemoryPressureReading {
    std::optional<double> someAvg10;
    std::optional<double> fullAvg10;
    std::optional<std::uint64_t> memTotalKB;
    std::optional<std::uint64_t> memAvailableKB;
    bool operator==(const MemoryPressureReading&) const = default;
};

// Fills the avg10 values from the text of /proc/pressure/memory.
void parsePressureStall(std::string_view text, MemoryPressureReading& reading);
// Fills MemTotal and MemAvailable (in kB) from the text of /proc/meminfo.
void parseMemInfo(std::string_view text, MemoryPressureReading& reading);
// The level the reading stands for (criteria without data do not count).
MemoryPressureLevel pressureLevel(const MemoryPressureReading& reading);

class MemoryPressureSource final {
public:
    static constexpr std::uint32_t warningEvent = 0x2;
    static constexpr std::uint32_t criticalEvent = 0x4;

    struct Configuration {
        std::filesystem::path pressureFile = "/proc/pressure/memory";
        std::filesystem::path memInfoFile = "/proc/meminfo";
        std::chrono::milliseconds interval{2000};
    };

    // Starts polling at once. Absent when neither file can be read: no source, not a failure.
    static std::unique_ptr<MemoryPressureSource> make(const Configuration& configuration,
                                                      std::shared_ptr<SerialQueue> queue,
                                                      std::function<void()> eventRoutine);
    ~MemoryPressureSource(); // cancels
    MemoryPressureSource(const MemoryPressureSource&) = delete;
    MemoryPressureSource& operator=(const MemoryPressureSource&) = delete;

    // Takes the pending event mask (warningEvent | criticalEvent bits), leaving it empty.
    std::uint32_t data();
    // Stops polling and waits for the polling thread; no event fires afterwards.
    void cancel();

private:
    MemoryPressureSource(Configuration configuration, std::shared_ptr<SerialQueue> queue,
                         std::function<void()> eventRoutine);
    MemoryPressureReading read() const;
    void poll(std::stop_token stop);
    void fire(std::uint32_t event);

    Configuration m_configuration;
    std::shared_ptr<SerialQueue> m_queue;
    std::function<void()> m_eventRoutine;
    std::atomic<std::uint32_t> m_pending{0};
    std::jthread m_thread;
};

} // namespace kestrova

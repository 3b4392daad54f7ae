/*
 * Watches memory pressure on a thread of its own and reports through a callback on a serial queue.
 * make() starts the thread by way of the constructor; at each interval poll() reads two text
 * files, turns their figures into a level and calls fire() on entering a raised one. fire() adds
 * the event to a pending mask and queues the callback. data() takes and empties that mask, and
 * until it does, further events queue no new call.
 */
#include "KestrovaEngine/platform/MemoryPressureSource.h"

#include <charconv>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kestrova {
namespace {

// Reads to the end without asking for the size, which kernel-made files may give as 0. An empty
// file gives an empty text, not an absent one.
std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The pieces are views into `text`, which must outlive them. A final line break adds no empty
// line.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string_view firstWord(std::string_view line) {
    std::size_t end = line.find_first_of(" \t");
    return line.substr(0, end);
}

std::optional<double> avg10Of(std::string_view line) {
    std::size_t at = line.find("avg10=");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // 6 is the length of "avg10=". In "some avg10=1.50 avg60=0.80" the number ends at the space,
    // giving 1.5.
    const char* begin = line.data() + at + 6;
    double value = 0;
    auto [end, error] = std::from_chars(begin, line.data() + line.size(), value);
    if (error != std::errc() || end == begin) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> kilobytesOf(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t digits = line.find_first_not_of(" \t", colon + 1);
    if (digits == std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // Parsing stops at the first non-digit, so "MemTotal:   16384 kB" gives 16384.
    auto [end, error] = std::from_chars(line.data() + digits, line.data() + line.size(), value);
    if (error != std::errc() || end == line.data() + digits) {
        return std::nullopt;
    }
    return value;
}

// MemAvailable below `percent` of MemTotal, in exact integer arithmetic.
bool availableBelow(const MemoryPressureReading& r, std::uint64_t percent) {
    if (!r.memTotalKB || !r.memAvailableKB || *r.memTotalKB == 0) {
        return false;
    }
    // kB counts stay far below 2^57, so the products cannot overflow.
    return *r.memAvailableKB * 100 < *r.memTotalKB * percent;
}

} // namespace

// Sets only the stall fields, as parseMemInfo() sets only the memory ones, so read() can fill one
// reading from both files.
void parsePressureStall(std::string_view text, MemoryPressureReading& reading) {
    for (std::string_view line : lines(text)) {
        std::string_view kind = firstWord(line);
        if (kind == "some") {
            reading.someAvg10 = avg10Of(line);
        } else if (kind == "full") {
            reading.fullAvg10 = avg10Of(line);
        }
    }
}

void parseMemInfo(std::string_view text, MemoryPressureReading& reading) {
    for (std::string_view line : lines(text)) {
        if (line.starts_with("MemTotal:")) {
            reading.memTotalKB = kilobytesOf(line);
        } else if (line.starts_with("MemAvailable:")) {
            reading.memAvailableKB = kilobytesOf(line);
        }
    }
}

MemoryPressureLevel pressureLevel(const MemoryPressureReading& r) {
    // The stricter bounds come first, or the warning test would catch those readings. Absent
    // figures raise nothing. Of 16,000,000 kB in total, 700,000 available gives 70,000,000 <
    // 80,000,000, critical; 1,200,000 gives 120,000,000, not below 80,000,000 but below
    // 160,000,000, a warning.
    if ((r.fullAvg10 && *r.fullAvg10 >= 5.0) || availableBelow(r, 5)) {
        return MemoryPressureLevel::critical;
    }
    if ((r.someAvg10 && *r.someAvg10 >= 10.0) || availableBelow(r, 10)) {
        return MemoryPressureLevel::warning;
    }
    return MemoryPressureLevel::normal;
}

std::unique_ptr<MemoryPressureSource>
MemoryPressureSource::make(const Configuration& configuration, std::shared_ptr<SerialQueue> queue,
                           std::function<void()> eventRoutine) {
    // One readable file is enough, as each can raise the level on its own.
    bool readable = readSmallFile(configuration.pressureFile).has_value() ||
                    readSmallFile(configuration.memInfoFile).has_value();
    if (!readable || !queue) {
        return nullptr;
    }
    return std::unique_ptr<MemoryPressureSource>(
        new MemoryPressureSource(configuration, std::move(queue), std::move(eventRoutine)));
}

MemoryPressureSource::MemoryPressureSource(Configuration configuration,
                                           std::shared_ptr<SerialQueue> queue,
                                           std::function<void()> eventRoutine)
    : m_configuration(std::move(configuration)), m_queue(std::move(queue)),
      m_eventRoutine(std::move(eventRoutine)) {
    // Started in the body, once the configuration, queue and routine that poll() and fire() use
    // are in place.
    m_thread = std::jthread([this](std::stop_token stop) { poll(stop); });
}

MemoryPressureSource::~MemoryPressureSource() {
    cancel();
}

std::uint32_t MemoryPressureSource::data() {
    // Reading and clearing are one atomic step, so an event fired meanwhile lands either in this
    // result or in the next mask.
    return m_pending.exchange(0);
}

// Waits for the polling thread, so it must not be called on that thread. After the join a second
// call, such as the destructor's, does nothing.
void MemoryPressureSource::cancel() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

MemoryPressureReading MemoryPressureSource::read() const {
    MemoryPressureReading reading;
    if (auto text = readSmallFile(m_configuration.pressureFile)) {
        parsePressureStall(*text, reading);
    }
    if (auto text = readSmallFile(m_configuration.memInfoFile)) {
        parseMemInfo(*text, reading);
    }
    return reading;
}

void MemoryPressureSource::poll(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    MemoryPressureLevel current = MemoryPressureLevel::normal;
    while (!stop.stop_requested()) {
        MemoryPressureLevel level = pressureLevel(read());
        // Reported once on entering a level; back at normal nothing fires, and a later rise
        // reports again.
        if (level != current && level != MemoryPressureLevel::normal) {
            // Falling from critical to warning also enters a level and fires the warning event.
            fire(level == MemoryPressureLevel::critical ? criticalEvent : warningEvent);
        }
        current = level;
        std::unique_lock lock(mutex);
        // The predicate is constantly false, so the wait ends only when the interval is over or a
        // stop request wakes it, which keeps cancel() from waiting out a long interval.
        wake.wait_for(lock, stop, m_configuration.interval, [] { return false; });
    }
}

void MemoryPressureSource::fire(std::uint32_t event) {
    // Queue the routine only when the mask was empty: events pending together are coalesced
    // into one call, as a dispatch source does.
    if (m_pending.fetch_or(event) == 0) {
        m_queue->async(m_eventRoutine);
    }
}

} // namespace kestrova

// Waits on a serial queue: what was queued before the call has run when it returns, so a test
// that delivers an event there can look at what the event did (or did not do) without waiting.
#pragma once

#include <condition_variable>
#include <mutex>

#include "KestrovaEngine/platform/SerialQueue.h"

namespace kestrova::test {

inline void drain(SerialQueue& queue) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    queue.async([&] {
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

} // namespace kestrova::test

#include "KestrovaApp/state/KeyringWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantorel::KeyringWorker {

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
};

Queue& queue() {
    // Never destroyed: the thread waits on it until the process ends.
    static Queue* const shared = [] {
        auto* made = new Queue;
        std::thread([made] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock hold(made->lock);
                    made->wake.wait(hold, [made] { return !made->jobs.empty(); });
                    job = std::move(made->jobs.front());
                    made->jobs.pop_front();
                }
                job();
            }
        }).detach();
        return made;
    }();
    return *shared;
}

} // namespace

void post(std::function<void()> job) {
    Queue& q = queue();
    {
        std::lock_guard hold(q.lock);
        q.jobs.push_back(std::move(job));
    }
    q.wake.notify_one();
}

} // namespace vantorel::KeyringWorker

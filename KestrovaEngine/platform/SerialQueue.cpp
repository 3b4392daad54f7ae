#include "KestrovaEngine/platform/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace kestrova {

struct SerialQueue::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> pending;
    bool stopping = false;

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [&] { return stopping || !pending.empty(); });
            if (pending.empty()) {
                return;
            }
            auto work = std::move(pending.front());
            pending.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
            }
            work = nullptr; // released outside the lock: it may own the queue's last owner
            lock.lock();
        }
    }
};

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label)), m_shared(std::make_shared<Shared>()) {
    m_thread = std::thread([shared = m_shared] { shared->run(); });
}

SerialQueue::~SerialQueue() {
    bool onOwnThread = m_thread.get_id() == std::this_thread::get_id();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        if (onOwnThread) {
            m_shared->pending.clear();
        }
    }
    m_shared->changed.notify_all();
    if (onOwnThread) {
        // Released from a block on the queue itself: the thread cannot join itself, so it
        // ends on its own once that block returns; what was still pending is dropped.
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.push_back(std::move(work));
    }
    m_shared->changed.notify_one();
}

} // namespace kestrova

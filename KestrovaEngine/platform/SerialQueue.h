// A serial work queue: blocks submitted from any thread run one after another, in order, on
// one thread of the queue's own (the stand-in for a serial dispatch queue).
//
// Thread rules: async() may be called from any thread, also from a block on the queue; one
// mutex guards the pending blocks. Destruction runs the blocks already submitted, then stops.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kestrova {

class SerialQueue final {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return m_label; }
    // Runs `work` on the queue's thread after everything submitted before it. A block that
    // throws is dropped with its exception; the queue goes on.
    void async(std::function<void()> work);

private:
    struct Shared;
    std::string m_label;
    // Shared with the thread, so that a queue released from one of its own blocks can let the
    // thread finish after the object is gone.
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace kestrova

// Work that leaves the main thread and comes back. `runInBackground` runs `work` on a worker
// (the global thread pool, or a serial queue where calls must keep their order) and hands its
// result to `deliver` on the main thread, under a delivery rule: only while the receiver still
// exists, and, for a request of a series, only while no newer request of that series was made.
// A caller states its rule in one line (`whileAlive(this)`, `whileNewest(this, m_loads)`).
//
// Thread rules: the rules and series are made and read on the main thread; `work` runs on the
// worker and must not touch the receiver; `deliver` runs on the main thread. A series is owned
// by the receiver (or by something that lives as long): a delivery reads it only after finding
// the receiver alive.
#pragma once

#include "KestrovaApp/state/MainThreadPost.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace kestrova {
class SerialQueue;
}

namespace vantorel {

// The requests of one kind a receiver makes, the newest winning: each request takes the next
// number, and a result counts only while its number is still the newest.
class RequestSeries final {
public:
    using Number = std::uint64_t;
    Number next() { return ++m_newest; }
    // Makes every request out stale without making a new one (a discard, a switch of subject).
    void supersede() { ++m_newest; }
    Number newest() const { return m_newest; }
    bool isNewest(Number number) const { return number == m_newest; }

private:
    Number m_newest = 0;
};

// When a result is still wanted.
template <typename Receiver> class DeliveryRule final {
public:
    DeliveryRule(Receiver* receiver, const RequestSeries* series, RequestSeries::Number number)
        : m_receiver(receiver), m_series(series), m_number(number) {}
    // Main thread only.
    Receiver* receiverIfWanted() const {
        Receiver* receiver = m_receiver.data();
        if (!receiver || (m_series && !m_series->isNewest(m_number))) {
            return nullptr;
        }
        return receiver;
    }
    RequestSeries::Number number() const { return m_number; }

private:
    QPointer<Receiver> m_receiver;
    const RequestSeries* m_series;
    RequestSeries::Number m_number;
};

// Delivered while the receiver exists.
template <typename Receiver> DeliveryRule<Receiver> whileAlive(Receiver* receiver) {
    return DeliveryRule<Receiver>(receiver, nullptr, 0);
}

// A new request of `series`: delivered while the receiver exists and no newer one was made.
template <typename Receiver>
DeliveryRule<Receiver> whileNewest(Receiver* receiver, RequestSeries& series) {
    return DeliveryRule<Receiver>(receiver, &series, series.next());
}

// The same for a request that already took its number.
template <typename Receiver>
DeliveryRule<Receiver> whileNewest(Receiver* receiver, const RequestSeries& series,
                                   RequestSeries::Number number) {
    return DeliveryRule<Receiver>(receiver, &series, number);
}

// Where work runs: the global thread pool, or one serial queue (in the order asked, always on
// the queue's own thread).
class Worker final {
public:
    static Worker pool() { return Worker(nullptr); }
    static Worker serial(kestrova::SerialQueue& queue) { return Worker(&queue); }
    void run(std::function<void()> job) const;

private:
    explicit Worker(kestrova::SerialQueue* queue) : m_queue(queue) {}
    kestrova::SerialQueue* m_queue;
};

// Runs `work()` on `worker`; then, on the main thread, `deliver(receiver, result)` (or
// `deliver(receiver)` for work without a result) when the rule still wants it.
template <typename Receiver, typename Work, typename Deliver>
void runInBackground(Worker worker, DeliveryRule<Receiver> rule, Work work, Deliver deliver) {
    worker.run([rule, work = std::move(work), deliver = std::move(deliver)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            postToMainThread([rule, deliver = std::move(deliver)]() mutable {
                if (Receiver* receiver = rule.receiverIfWanted()) {
                    deliver(*receiver);
                }
            });
        } else {
            postToMainThread([rule, deliver = std::move(deliver), result = work()]() mutable {
                if (Receiver* receiver = rule.receiverIfWanted()) {
                    deliver(*receiver, std::move(result));
                }
            });
        }
    });
}

// The same on the global thread pool.
template <typename Receiver, typename Work, typename Deliver>
void runInBackground(DeliveryRule<Receiver> rule, Work work, Deliver deliver) {
    runInBackground(Worker::pool(), std::move(rule), std::move(work), std::move(deliver));
}

} // namespace vantorel

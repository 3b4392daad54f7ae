// A thread-safe channel from one producer thread to one consumer, buffering without limit.
// The producer starts at once on a thread of its own; the consumer pulls elements with next().
// The stream ends normally or with an error. Cancelling or destroying the stream requests the
// producer's stop token and waits for the producer to return, so a producer that waits on its own
// input (a socket, a timer) must wake on that token (std::stop_callback,
// std::condition_variable_any::wait with the token).
//
// Thread rules: one consumer thread calls next(); the producer calls the Continuation from its
// own thread; cancel() may be called from any thread. One mutex guards the buffer and the end.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

template <typename T> class AsyncStream {
    struct State {
        std::mutex mutex;
        std::condition_variable_any changed;
        std::deque<T> buffer;
        bool finished = false;
        std::exception_ptr error;
    };

public:
    // The producer's handle. yield() after the end, or after the consumer went away, is ignored
    // and answers false.
    class Continuation {
    public:
        bool yield(T element) {
            std::lock_guard lock(m_state->mutex);
            if (m_state->finished || m_stop.stop_requested()) {
                return false;
            }
            m_state->buffer.push_back(std::move(element));
            m_state->changed.notify_all();
            return true;
        }
        // Ends the stream normally.
        void finish() { end(nullptr); }
        // Ends the stream with an error, delivered after the buffered elements.
        void finish(std::exception_ptr error) { end(std::move(error)); }
        std::stop_token stopToken() const { return m_stop; }
        bool isCancelled() const { return m_stop.stop_requested(); }

    private:
        friend class AsyncStream;
        Continuation(std::shared_ptr<State> state, std::stop_token stop)
            : m_state(std::move(state)), m_stop(std::move(stop)) {}
        void end(std::exception_ptr error) {
            std::lock_guard lock(m_state->mutex);
            if (m_state->finished) {
                return;
            }
            m_state->finished = true;
            m_state->error = std::move(error);
            m_state->changed.notify_all();
        }
        std::shared_ptr<State> m_state;
        std::stop_token m_stop;
    };

    using Producer = std::function<void(Continuation&)>;

    // Starts the producer at once. When the producer returns without finishing, the stream
    // ends normally; when it throws, the stream ends with that exception.
    explicit AsyncStream(Producer producer) : m_state(std::make_shared<State>()) {
        auto state = m_state;
        m_thread = std::jthread([state, producer = std::move(producer)](std::stop_token stop) {
            Continuation continuation(state, stop);
            try {
                producer(continuation);
                if (stop.stop_requested()) {
                    continuation.finish(std::make_exception_ptr(CancellationError()));
                } else {
                    continuation.finish();
                }
            } catch (...) {
                continuation.finish(std::current_exception());
            }
        });
    }

    // A stream that has already ended with the given error (for failures found before any work).
    static AsyncStream failed(std::exception_ptr error) {
        return AsyncStream([error](Continuation& c) { c.finish(error); });
    }

    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
            m_thread = std::move(other.m_thread);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() { cancel(); }

    // The next element; absent at the normal end. Rethrows the stream's error at its end.
    // When `consumerStop` is requested while waiting, throws CancellationError (the stream
    // itself is cancelled when it is destroyed or cancel() is called).
    std::optional<T> next(std::stop_token consumerStop = {}) {
        std::unique_lock lock(m_state->mutex);
        bool ready = m_state->changed.wait(lock, consumerStop, [&] {
            return !m_state->buffer.empty() || m_state->finished;
        });
        if (!ready) {
            throw CancellationError();
        }
        if (!m_state->buffer.empty()) {
            T element = std::move(m_state->buffer.front());
            m_state->buffer.pop_front();
            return element;
        }
        if (m_state->error) {
            std::rethrow_exception(m_state->error);
        }
        return std::nullopt;
    }

    // Stops the producer and waits for it to return; buffered elements stay readable, and the
    // stream then ends with CancellationError unless it had already ended.
    void cancel() {
        if (!m_thread.joinable()) {
            return;
        }
        m_thread.request_stop();
        m_thread.join();
        std::lock_guard lock(m_state->mutex);
        if (!m_state->finished) {
            m_state->finished = true;
            m_state->error = std::make_exception_ptr(CancellationError());
        }
    }

private:
    std::shared_ptr<State> m_state;
    std::jthread m_thread;
};

} // namespace kestrova

// A thread-safe channel from one producer thread to one consumer, buffering without limit.
// The producer starts at once on a thread of its own; the consumer pulls elements with next().
// The stream ends normally or with an error. Cancelling or destroying the stream requests the
// producer's stop token and waits for the producer to return, so a producer that waits on its own
// input (a socket, a timer) must wake on that token (std::stop_callback,
// std::condition_variable_any::wait with the token).
// A transformed stream (transformed()) has no thread: it reshapes another stream's elements
// inside next(), on the consumer's thread, so a chain of transforms still costs one thread.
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
#include <type_traits>
#include <utility>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

template <typename T> class AsyncStream {
    template <typename> friend class AsyncStream;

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

    // Where a transform puts the elements it makes.
    class Output {
    public:
        void yield(T element) { m_elements.push_back(std::move(element)); }

    private:
        friend class AsyncStream;
        std::deque<T> m_elements;
    };

    // The stream of what `onElement(element, out)` makes of each element of `source`, followed
    // by what `onEnd(out)` makes when the source ends normally. Both run on the consumer's thread
    // inside next(). An error of the source, or one thrown by either function, ends this stream
    // after the elements already made; cancelling it cancels the source.
    template <typename S>
    static AsyncStream
    transformed(AsyncStream<S> source,
                std::type_identity_t<std::function<void(S, Output&)>> onElement,
                std::function<void(Output&)> onEnd = {}) {
        return AsyncStream(std::make_unique<Transform<S>>(std::move(source), std::move(onElement),
                                                          std::move(onEnd)));
    }

    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
            m_thread = std::move(other.m_thread);
            m_stage = std::move(other.m_stage);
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
        std::exception_ptr error;
        std::optional<T> element = take(consumerStop, error);
        if (!element && error) {
            std::rethrow_exception(error);
        }
        return element;
    }

    // Stops the producer and waits for it to return; buffered elements stay readable, and the
    // stream then ends with CancellationError unless it had already ended.
    void cancel() {
        if (m_stage) {
            m_stage->cancel();
            return;
        }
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
    // A stream made on the consumer's side from another one.
    class Stage {
    public:
        virtual ~Stage() = default;
        virtual std::optional<T> take(const std::stop_token& consumerStop,
                                      std::exception_ptr& error) = 0;
        virtual void cancel() = 0;
    };

    template <typename S> class Transform final : public Stage {
    public:
        Transform(AsyncStream<S> source, std::function<void(S, Output&)> onElement,
                  std::function<void(Output&)> onEnd)
            : m_source(std::move(source)), m_onElement(std::move(onElement)),
              m_onEnd(std::move(onEnd)) {}

        std::optional<T> take(const std::stop_token& consumerStop,
                              std::exception_ptr& error) override {
            while (true) {
                {
                    std::lock_guard lock(m_mutex);
                    if (!m_made.empty()) {
                        T element = std::move(m_made.front());
                        m_made.pop_front();
                        return element;
                    }
                    if (m_ended) {
                        error = m_error;
                        return std::nullopt;
                    }
                }
                // Waits outside the lock, so cancel() from another thread can wake the source.
                std::exception_ptr sourceError;
                std::optional<S> element = m_source.take(consumerStop, sourceError);
                Output out;
                std::exception_ptr failure;
                bool transformFailed = false;
                const bool sourceEnded = !element;
                try {
                    if (element) {
                        m_onElement(std::move(*element), out);
                    } else if (sourceError) {
                        failure = sourceError;
                    } else if (m_onEnd) {
                        m_onEnd(out);
                    }
                } catch (...) {
                    failure = std::current_exception();
                    transformFailed = true;
                }
                if (transformFailed) {
                    // Nothing more is read, so the source's producer need not go on.
                    cancelSource();
                }
                std::lock_guard lock(m_mutex);
                if (m_ended) {
                    continue; // cancelled meanwhile: what was made is dropped
                }
                for (T& made : out.m_elements) {
                    m_made.push_back(std::move(made));
                }
                if (sourceEnded || failure) {
                    m_ended = true;
                    m_error = failure;
                }
            }
        }

        void cancel() override {
            {
                std::lock_guard lock(m_mutex);
                if (!m_ended) {
                    m_ended = true;
                    m_error = std::make_exception_ptr(CancellationError());
                }
            }
            cancelSource();
        }

    private:
        // A failing transform on the consumer's thread and cancel() on another may both get
        // here; the source's producer is joined by one of them only.
        void cancelSource() {
            std::lock_guard lock(m_sourceCancelling);
            m_source.cancel();
        }

        AsyncStream<S> m_source;
        std::function<void(S, Output&)> m_onElement;
        std::function<void(Output&)> m_onEnd;
        std::mutex m_sourceCancelling;
        std::mutex m_mutex;
        std::deque<T> m_made;
        bool m_ended = false;
        std::exception_ptr m_error;
    };

    explicit AsyncStream(std::unique_ptr<Stage> stage) : m_stage(std::move(stage)) {}

    // The next element, or absent at the end with `error` set to the stream's error (null at the
    // normal end). Throws CancellationError only when `consumerStop` is requested while waiting.
    std::optional<T> take(const std::stop_token& consumerStop, std::exception_ptr& error) {
        if (m_stage) {
            return m_stage->take(consumerStop, error);
        }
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
        error = m_state->error;
        return std::nullopt;
    }

    std::shared_ptr<State> m_state;
    std::jthread m_thread;
    std::unique_ptr<Stage> m_stage;
};

} // namespace kestrova

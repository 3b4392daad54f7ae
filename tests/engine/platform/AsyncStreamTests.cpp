/*
 * Tests a stream whose producer runs on its own thread and fills a buffer that the consumer
 * empties with next(). An empty optional marks the normal end; producer errors and cancellation
 * arrive as exceptions from next(). Dropping or cancelling a stream requests a stop through the
 * producer's token and waits for the producer to return, so several tests park a producer in a
 * long wait and check a flag it sets on the way out. The later tests layer transformed streams on
 * top, which do their work inside the consumer's call to next().
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/AsyncStream.h"

using namespace kestrova;
using namespace std::chrono_literals;

namespace {

// Reads until the empty optional that marks the normal end; an error from the producer passes
// through to the caller.
std::vector<int> drain(AsyncStream<int>& stream) {
    std::vector<int> out;
    while (auto v = stream.next()) {
        out.push_back(*v);
    }
    return out;
}

} // namespace

TEST(AsyncStream, DeliversInOrderThenEnds) {
    AsyncStream<int> stream([](AsyncStream<int>::Continuation& c) {
        for (int i = 0; i < 1000; ++i) {
            c.yield(i);
        }
    });
    std::vector<int> got = drain(stream);
    ASSERT_EQ(got.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(got[i], i);
    }
    EXPECT_EQ(stream.next(), std::nullopt) << "the end is sticky";
}

TEST(AsyncStream, ProducerStartsBeforeTheConsumerReadsAndBuffersWithoutLimit) {
    std::promise<void> done;
    auto doneFuture = done.get_future();
    AsyncStream<int> stream([&](AsyncStream<int>::Continuation& c) {
        for (int i = 0; i < 100000; ++i) {
            c.yield(i);
        }
        done.set_value();
    });
    // Nothing has been read yet, so the producer can finish only if it started unasked and yield
    // never waits for room in the buffer.
    ASSERT_EQ(doneFuture.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(drain(stream).size(), 100000u);
}

TEST(AsyncStream, ErrorArrivesAfterBufferedElements) {
    AsyncStream<int> stream([](AsyncStream<int>::Continuation& c) {
        c.yield(1);
        c.yield(2);
        throw std::runtime_error("boom");
    });
    EXPECT_EQ(stream.next(), 1);
    EXPECT_EQ(stream.next(), 2);
    EXPECT_THROW(stream.next(), std::runtime_error);
    // The error is sticky, like the normal end: a second read throws again instead of reporting an
    // empty result.
    EXPECT_THROW(stream.next(), std::runtime_error);

    AsyncStream<int> failed =
        AsyncStream<int>::failed(std::make_exception_ptr(std::logic_error("x")));
    EXPECT_THROW(failed.next(), std::logic_error);
}

TEST(AsyncStream, DroppingTheStreamStopsAProducerWaitingOnATimer) {
    // Declared outside the block so that it outlives the stream. The check after the block holds
    // only because destroying the stream waits for the producer to return.
    std::atomic<bool> producerReturned{false};
    {
        AsyncStream<int> stream([&](AsyncStream<int>::Continuation& c) {
            std::mutex m;
            // The _any variant is needed because std::condition_variable has no wait that takes a
            // stop token.
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            c.yield(1);
            // An hour-long wait that only the stop token can end.
            cv.wait_for(lock, c.stopToken(), std::chrono::hours(1), [] { return false; });
            producerReturned = true;
        });
        EXPECT_EQ(stream.next(), 1);
    }
    EXPECT_TRUE(producerReturned);
}

TEST(AsyncStream, DroppingTheStreamStopsAProducerBlockedOnASocket) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    // The address was bound with port 0, so the system picked a free port; connect needs that
    // number read back.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    int client = socket(AF_INET, SOCK_STREAM, 0);
    // This succeeds before accept is called, because the system completes the handshake for a
    // listening socket.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    int wake[2];
    ASSERT_EQ(pipe(wake), 0);
    std::atomic<bool> producerReturned{false};
    std::promise<void> polling;
    auto started = std::chrono::steady_clock::now();
    {
        AsyncStream<int> stream([&](AsyncStream<int>::Continuation& c) {
            // The stop token wakes the poll through a pipe, as a transfer is woken.
            std::stop_callback onStop(c.stopToken(), [&] { (void)!write(wake[1], "x", 1); });
            // The server end never sends anything, so within the timeout only the byte written to
            // the pipe should make poll return.
            pollfd fds[2] = {{client, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // Signalling just before poll leaves no gap: if the stop comes in between, its byte is
            // already in the pipe and poll returns at once.
            polling.set_value();
            poll(fds, 2, 60'000);
            producerReturned = true;
        });
        polling.get_future().wait(); // dropped only once the producer is at its poll
    }
    EXPECT_TRUE(producerReturned);
    // Well below the 60-second poll timeout, so a producer that merely timed out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // Closed only after the stream is gone, since its stop callback writes to the pipe.
    for (int fd : {listener, client, server, wake[0], wake[1]}) {
        close(fd);
    }
}

TEST(AsyncStream, CancelEndsWithCancellationAndConsumerStopWakesTheReader) {
    AsyncStream<int> stream([](AsyncStream<int>::Continuation& c) {
        c.yield(7);
        // Keeps the stream open and empty after the 7, so the reader below has nothing to receive
        // and must wait.
        while (!c.isCancelled()) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_FALSE(c.yield(8)) << "a cancelled stream takes no more elements";
    });
    EXPECT_EQ(stream.next(), 7);

    std::stop_source consumer;
    auto reader = std::async(std::launch::async, [&] {
        try {
            stream.next(consumer.get_token());
            // Reached only if next() returned normally, which would mean that the consumer's stop
            // did not interrupt the wait.
            return false;
        } catch (const CancellationError&) {
            return true;
        }
    });
    // Gives the reader time to block inside next() before the stop is requested.
    std::this_thread::sleep_for(20ms);
    consumer.request_stop();
    EXPECT_TRUE(reader.get());

    stream.cancel();
    // After cancel() the reader gets an exception, not the empty optional, so a cancelled stream
    // cannot pass for a finished one.
    EXPECT_THROW(stream.next(), CancellationError);
}

namespace {

using Text = AsyncStream<std::string>;

// Linux lists one entry per live thread of the process in this directory.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Numbers as texts, "end" after a normal end of the source.
Text numbersAsText(AsyncStream<int> source) {
    return Text::transformed<int>(
        std::move(source), [](int n, Text::Output& out) { out.yield(std::to_string(n)); },
        [](Text::Output& out) { out.yield("end"); });
}

std::vector<std::string> drainText(Text& stream) {
    std::vector<std::string> out;
    while (auto v = stream.next()) {
        out.push_back(*v);
    }
    return out;
}

} // namespace

TEST(AsyncStream, ATransformRunsOnTheConsumersThreadWithoutAThreadOfItsOwn) {
    std::promise<void> go;
    // Holds the producer back so that its thread is still alive when the threads are counted;
    // otherwise it might finish first and hide an extra one.
    std::shared_future<void> started = go.get_future().share();
    const std::size_t before = threadCount();
    AsyncStream<int> source([started](AsyncStream<int>::Continuation& c) {
        started.wait();
        c.yield(1);
        c.yield(2);
    });
    std::vector<std::thread::id> ranOn;
    Text text = Text::transformed<int>(
        std::move(source),
        [&ranOn](int n, Text::Output& out) {
            ranOn.push_back(std::this_thread::get_id());
            out.yield(std::to_string(n));
        },
        [&ranOn](Text::Output&) { ranOn.push_back(std::this_thread::get_id()); });
    // A second transform over the first: 1 becomes "1" and then "11". It is given no end callback,
    // so nothing is added after the source ends.
    Text twice = Text::transformed<std::string>(
        std::move(text), [](std::string s, Text::Output& out) { out.yield(s + s); });
    EXPECT_EQ(threadCount(), before + 1) << "the source's producer and nothing else";
    go.set_value();
    EXPECT_EQ(drainText(twice), (std::vector<std::string>{"11", "22"}));
    // Three entries: one for each of the two elements and one for the end callback, all made on
    // the thread that drains the outer stream.
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST(AsyncStream, ATransformedStreamEndsAsItsSourceOrItsTransformDoes) {
    struct Case {
        const char* name;
        std::function<void(AsyncStream<int>::Continuation&)> producer;
        bool transformThrowsOnTwo;
        std::vector<std::string> elements;
        const char* error; // null for the normal end
    };
    const std::vector<Case> cases = {
        {"normal end adds the trailing element", [](auto& c) { c.yield(1); c.yield(2); }, false,
         {"1", "2", "end"}, nullptr},
        {"source error after its elements, no trailing element",
         [](auto& c) { c.yield(1); throw std::runtime_error("source"); }, false, {"1"}, "source"},
        {"transform error after what it made",
         [](auto& c) {
             c.yield(1);
             c.yield(2);
             // Ends only on the stop the failed transform sends back.
             std::mutex m;
             std::condition_variable_any cv;
             std::unique_lock lock(m);
             cv.wait(lock, c.stopToken(), [] { return false; });
         },
         true, {"1"}, "transform"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const bool throwsOnTwo = test.transformThrowsOnTwo;
        Text text = Text::transformed<int>(
            AsyncStream<int>(test.producer),
            [throwsOnTwo](int n, Text::Output& out) {
                // Throws before yielding, so "2" never reaches the reader and only "1" is left
                // ahead of the error.
                if (throwsOnTwo && n == 2) {
                    throw std::runtime_error("transform");
                }
                out.yield(std::to_string(n));
            },
            [](Text::Output& out) { out.yield("end"); });
        // Kept across both attempts, so an element delivered again after the end would show up as
        // a duplicate.
        std::vector<std::string> got;
        std::string error;
        for (int attempt = 0; attempt < 2; ++attempt) { // the end is sticky
            try {
                while (auto v = text.next()) {
                    got.push_back(*v);
                }
                // A normal end on the second attempt wipes the first attempt's error, so an error
                // that was not sticky fails the comparison below.
                error.clear();
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(got, test.elements);
        EXPECT_EQ(error, test.error ? test.error : "");
    }
}

TEST(AsyncStream, CancellingATransformedStreamStopsItsSourceAndConsumerStopLeavesItRunning) {
    std::promise<void> second;
    std::shared_future<void> secondReady = second.get_future().share();
    std::atomic<bool> producerReturned{false};
    Text text = numbersAsText(AsyncStream<int>([&, secondReady](AsyncStream<int>::Continuation& c) {
        c.yield(1);
        // Keeps the 2 back until the test has tried a read with a stopped token, so that read
        // finds nothing buffered to return.
        secondReady.wait();
        c.yield(2);
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait(lock, c.stopToken(), [] { return false; });
        producerReturned = true;
    }));
    EXPECT_EQ(text.next(), "1");

    std::stop_source consumer;
    // Stopped before the read even starts; next() must still throw, and the stream must stay
    // usable for the later read without this token.
    consumer.request_stop();
    EXPECT_THROW(text.next(consumer.get_token()), CancellationError);
    second.set_value();
    EXPECT_EQ(text.next(), "2") << "a consumer's stop does not end the stream";

    // Ends the producer's last wait, which has no other way out, by passing the stop through the
    // transform to the source.
    text.cancel();
    EXPECT_TRUE(producerReturned) << "cancel() waits for the source's producer";
    EXPECT_THROW(text.next(), CancellationError);
    EXPECT_THROW(text.next(), CancellationError);
}

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include "KestrovaEngine/platform/AsyncStream.h"

using namespace kestrova;
using namespace std::chrono_literals;

namespace {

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
    EXPECT_THROW(stream.next(), std::runtime_error);

    AsyncStream<int> failed =
        AsyncStream<int>::failed(std::make_exception_ptr(std::logic_error("x")));
    EXPECT_THROW(failed.next(), std::logic_error);
}

TEST(AsyncStream, DroppingTheStreamStopsAProducerWaitingOnATimer) {
    std::atomic<bool> producerReturned{false};
    {
        AsyncStream<int> stream([&](AsyncStream<int>::Continuation& c) {
            std::mutex m;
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
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    int client = socket(AF_INET, SOCK_STREAM, 0);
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
            pollfd fds[2] = {{client, POLLIN, 0}, {wake[0], POLLIN, 0}};
            polling.set_value();
            poll(fds, 2, 60'000);
            producerReturned = true;
        });
        polling.get_future().wait(); // dropped only once the producer is at its poll
    }
    EXPECT_TRUE(producerReturned);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    for (int fd : {listener, client, server, wake[0], wake[1]}) {
        close(fd);
    }
}

TEST(AsyncStream, CancelEndsWithCancellationAndConsumerStopWakesTheReader) {
    AsyncStream<int> stream([](AsyncStream<int>::Continuation& c) {
        c.yield(7);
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
            return false;
        } catch (const CancellationError&) {
            return true;
        }
    });
    std::this_thread::sleep_for(20ms);
    consumer.request_stop();
    EXPECT_TRUE(reader.get());

    stream.cancel();
    EXPECT_THROW(stream.next(), CancellationError);
}

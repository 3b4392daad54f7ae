// Measures, on loopback, how long an answer piece takes from the moment the peer writes it to the
// moment the consumer holds it: through LocalhostRunner (HTTP layer, event parsing and the
// stream's thread hop), through the HTTP layer's line reader alone, and through a plain libcurl
// loop that only cuts lines, all against the same peer in the same run. Then measures how long
// cancelling a stream takes until the transfer has ended and until the peer sees the socket close.
//
// The peer is a minimal HTTP/1.1 server on raw sockets, so that the write time stamp is taken
// immediately before write(). Every piece carries that time stamp (steady clock, same process).
//
// Usage: vantorel-streaming-bench [pieces=10000] [gap_us=200] [cancels=200]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "KestrovaEngine/inference/LocalhostRunner.h"
#include "KestrovaEngine/platform/AsyncStream.h"
#include "KestrovaEngine/platform/HttpSession.h"
#include "bench/common/Arguments.h"

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

// Peer and readers both use this clock, so a stamp made on one thread can be subtracted from a
// reading on another.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// send() may take only part of the data, so the loop goes on from what was accepted. MSG_NOSIGNAL
// turns a write to a closed connection into an error and a false result; otherwise SIGPIPE would
// end the process.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Frames a payload for chunked transfer encoding, with its size in hexadecimal: the 14 bytes of
// "data: [DONE]\n\n" are preceded by "e\r\n".
std::string chunk(const std::string& payload) {
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", payload.size());
    return size + payload + "\r\n";
}

// One thread accepts connections and each connection is served on a thread of its own. The socket
// is already listening when the constructor returns, so a client may connect at once. The
// destructor waits for every connection, and an idle one ends only when its client closes, so
// clients of idle streams must be gone first.
class Peer {
public:
    Peer(int pieces, int gapMicros) : m_pieces(pieces), m_gapMicros(gapMicros) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        // The port is left at 0, so the system chooses a free one; getsockname reads it back.
        // Several peers can therefore live side by side, as in main.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listen, 64);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~Peer() {
        // The flag ends the piece loops, and the shutdown wakes the blocked accept().
        m_stopping = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        // The accept thread is joined first because it alone adds to m_connections; after that the
        // list can be walked without a lock.
        m_thread.join();
        for (auto& t : m_connections) {
            t.join();
        }
    }
    int port() const { return m_port; }
    // When the peer last saw a cancelled client's socket close (ns on the steady clock).
    std::int64_t lastCloseSeen() const { return m_closeSeen.load(); }

private:
    void acceptLoop() {
        while (!m_stopping) {
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            // Without TCP_NODELAY the kernel may hold back a small piece until earlier data is
            // acknowledged, and that wait would be counted as latency.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string request;
        char buffer[8192];
        std::size_t headerEnd = std::string::npos;
        // The header may arrive in several reads, so the whole text so far is searched for the
        // blank line each time.
        while (headerEnd == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
            headerEnd = request.find("\r\n\r\n");
        }
        std::size_t contentLength = 0;
        if (auto at = request.find("Content-Length: "); at != std::string::npos) {
            contentLength = std::strtoul(request.c_str() + at + 16, nullptr, 10);
        }
        // The body is read to its end before the answer starts, since closing a socket with unread
        // input can reset the connection and lose data already sent. The 4 is the blank line's
        // "\r\n\r\n": with headerEnd at 150 and a body of 2 bytes, the request is complete at 156.
        while (request.size() < headerEnd + 4 + contentLength) {
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // The request path selects the behaviour; main puts /idle/ in the base address used for
        // the cancel runs.
        bool idle = request.find(" /idle/") != std::string::npos;
        writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: "
                     "chunked\r\n\r\n");
        if (idle) {
            // One piece, then silence until the client goes away.
            writeAll(fd, chunk("data: {\"choices\":[{\"delta\":{\"content\":\"0 \"}}]}\n\n"));
            // The client sends nothing more, so recv() blocks here until the connection closes or
            // fails, and the time is noted straight after.
            while (::recv(fd, buffer, sizeof(buffer), 0) > 0) {
            }
            m_closeSeen = nowNs();
            ::close(fd);
            return;
        }
        for (int i = 0; i < m_pieces && !m_stopping; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(m_gapMicros));
            // The stamp is taken after the pause, so the gap between pieces is not part of the
            // latency. The space after the digits marks where the number ends.
            std::string event = "data: {\"choices\":[{\"delta\":{\"content\":\"" +
                                std::to_string(nowNs()) + " \"}}]}\n\n";
            if (!writeAll(fd, chunk(event))) {
                break;
            }
        }
        // The zero-length chunk ends the HTTP body, so readers see a normal end of the stream.
        writeAll(fd, chunk("data: [DONE]\n\n") + "0\r\n\r\n");
        ::close(fd);
    }

    int m_pieces;
    int m_gapMicros;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::int64_t> m_closeSeen{0};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};

struct Summary {
    double p50us = 0, p99us = 0, maxus = 0;
    std::size_t count = 0;
};

// Takes its own copy to sort and turns nanoseconds into microseconds. No samples give all zeros;
// the early return also keeps size() - 1 from wrapping round.
Summary summarise(std::vector<std::int64_t> ns) {
    Summary s;
    s.count = ns.size();
    if (ns.empty()) {
        return s;
    }
    std::sort(ns.begin(), ns.end());
    // The index is cut down, without interpolation: for 200 samples, 0.99 x 199 = 197.01 picks
    // index 197, the third largest.
    auto at = [&](double q) {
        return static_cast<double>(
                   ns[static_cast<std::size_t>(q * static_cast<double>(ns.size() - 1))]) /
               1000.0;
    };
    s.p50us = at(0.50);
    s.p99us = at(0.99);
    s.maxus = static_cast<double>(ns.back()) / 1000.0;
    return s;
}

// strtoll needs a terminated string, hence the copy of the view. It stops at the first character
// that is no digit, so the rest of the event may follow the number.
std::int64_t stampOf(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

std::vector<std::int64_t> throughRunner(int port) {
    auto runner = LocalhostRunner::create("http://127.0.0.1:" + std::to_string(port) + "/v1", true,
                                          "bench", "e", std::nullopt, nullptr);
    ChatMessage question;
    question.content = "go";
    std::vector<std::int64_t> latencies;
    auto stream = runner->streamChatWithThinking(
        {question}, {}, InferenceParameters(0.2f, 100, 1.0f, {}, std::nullopt, false));
    // The clock is read before the element is examined, so parsing the stamp adds nothing to the
    // figure.
    while (auto element = stream.next()) {
        std::int64_t received = nowNs();
        if (const auto* content = element->asContent()) {
            latencies.push_back(received - stampOf(content->text));
        }
    }
    return latencies;
}

std::vector<std::int64_t> throughHttpLayer(int port) {
    HttpRequest request("POST", *WebAddress::parse("http://127.0.0.1:" + std::to_string(port) +
                                                   "/v1/chat/completions"));
    request.body = "{}";
    auto stream = HttpSession::shared()->open(request);
    std::vector<std::int64_t> latencies;
    while (auto line = stream.nextLine()) {
        std::int64_t received = nowNs();
        // Blank separator lines and the closing [DONE] line have no content field and are skipped.
        // The 11 below is the length of "content":" with its quotes, which puts the view on the
        // first digit.
        auto at = line->find("\"content\":\"");
        if (at != std::string::npos) {
            latencies.push_back(received - stampOf(std::string_view(*line).substr(at + 11)));
        }
    }
    return latencies;
}

// The HTTP layer's lines handed through an AsyncStream to this thread, without event parsing:
// the share of the runner's figure that is the hop between threads.
std::vector<std::int64_t> throughStreamHop(int port) {
    // The producer reads lines and yields them, and the consumer below takes its time stamp only
    // after next(), so the hand-over is included. The stream's stop token goes to the transfer so
    // that stopping the stream can reach it.
    AsyncStream<std::string> lines([port](AsyncStream<std::string>::Continuation& out) {
        HttpRequest request("POST", *WebAddress::parse("http://127.0.0.1:" + std::to_string(port) +
                                                       "/v1/chat/completions"));
        request.body = "{}";
        auto stream = HttpSession::shared()->open(request, out.stopToken());
        while (auto line = stream.nextLine()) {
            out.yield(std::move(*line));
        }
    });
    std::vector<std::int64_t> latencies;
    while (auto line = lines.next()) {
        std::int64_t received = nowNs();
        auto at = line->find("\"content\":\"");
        if (at != std::string::npos) {
            latencies.push_back(received - stampOf(std::string_view(*line).substr(at + 11)));
        }
    }
    return latencies;
}

struct PlainState {
    std::string partial;
    std::vector<std::int64_t> latencies;
};

// libcurl hands over blocks that need not end at a line break, so the unfinished tail stays in
// partial: after "ab\ncd", the line "ab" is handled and "cd" waits for the next call. Lines
// completed by one block share one arrival time.
std::size_t plainWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<PlainState*>(user);
    std::int64_t received = nowNs();
    state->partial.append(data, size * count);
    std::size_t start = 0;
    for (std::size_t end; (end = state->partial.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string_view line(state->partial.data() + start, end - start);
        auto at = line.find("\"content\":\"");
        if (at != std::string::npos) {
            state->latencies.push_back(received - stampOf(line.substr(at + 11)));
        }
    }
    state->partial.erase(0, start);
    // Any other count would make libcurl abort the transfer.
    return size * count;
}

// The transfer runs on this thread, callbacks included, so state can live on the stack and there
// is no hop between threads.
std::vector<std::int64_t> throughPlainCurl(int port) {
    PlainState state;
    CURL* easy = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1/chat/completions";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "{}");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &plainWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return state.latencies;
}

// The last entry of a JSON object must have no comma after it, hence the flag.
void printSummary(const char* name, const Summary& s, bool last = false) {
    std::printf(
        "    \"%s\": {\"pieces\": %zu, \"p50_us\": %.1f, \"p99_us\": %.1f, \"max_us\": %.1f}%s\n",
        name, s.count, s.p50us, s.p99us, s.maxus, last ? "" : ",");
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "vantorel-streaming-bench [PIECES=10000] [GAP_US=200] [CANCELS=200]";
    if (argc > 4) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    const int pieces = bench::positionalCount(argc, argv, 1, "PIECES", 10000, 0, usage);
    const int gapMicros = bench::positionalCount(argc, argv, 2, "GAP_US", 200, 0, usage);
    const int cancels = bench::positionalCount(argc, argv, 3, "CANCELS", 200, 0, usage);
    // Done before any thread starts, as libcurl's global set-up is not safe beside other threads
    // on every build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Serves only the cancel runs further down; the latency rounds create their own peers.
    Peer peer(pieces, gapMicros);

    // Warm-up: first connections pay for thread creation and lazy initialisation.
    {
        Peer warm(50, gapMicros);
        throughRunner(warm.port());
        throughPlainCurl(warm.port());
    }

    // Interleave the readers so that drift of the machine's load affects each alike.
    constexpr int kRounds = 20;
    std::vector<std::int64_t> runner, layer, hop, plain;
    for (int round = 0; round < kRounds; ++round) {
        // The pieces are split over the rounds by whole division: 10,000 gives 500 a round to each
        // reader, and a remainder is dropped. Each reader runs to the end before the next begins,
        // so they do not compete.
        Peer p(pieces / kRounds, gapMicros);
        auto r = throughRunner(p.port());
        auto l = throughHttpLayer(p.port());
        auto h = throughStreamHop(p.port());
        auto c = throughPlainCurl(p.port());
        runner.insert(runner.end(), r.begin(), r.end());
        layer.insert(layer.end(), l.begin(), l.end());
        hop.insert(hop.end(), h.begin(), h.end());
        plain.insert(plain.end(), c.begin(), c.end());
    }

    // Cancel: one piece, then an idle stream; time cancel() until it returns (the producer has
    // ended and the transfer is closed) and until the peer's recv() sees the close.
    std::vector<std::int64_t> cancelReturn, cancelSeen;
    auto runnerForCancel =
        LocalhostRunner::create("http://127.0.0.1:" + std::to_string(peer.port()) + "/idle/v1",
                                true, "bench", "e", std::nullopt, nullptr);
    ChatMessage question;
    question.content = "go";
    for (int i = 0; i < cancels; ++i) {
        auto stream = runnerForCancel->streamChatWithThinking(
            {question}, {}, InferenceParameters(0.2f, 100, 1.0f, {}, std::nullopt, false));
        // Waits for the first piece, so that the connection is known to be up before it is
        // cancelled.
        stream.next();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the producer now waits in poll
        // Read before the cancel, so that any change of this value shows that a close was seen.
        std::int64_t before = peer.lastCloseSeen();
        std::int64_t start = nowNs();
        stream.cancel();
        std::int64_t returned = nowNs();
        cancelReturn.push_back(returned - start);
        // The peer notes the close on its own thread, possibly after cancel() has returned. The
        // wait is bounded; if nothing was seen by then, no sample is added, so this series can
        // hold fewer entries than the other.
        for (int spin = 0; spin < 100000 && peer.lastCloseSeen() == before; ++spin) {
            std::this_thread::yield();
        }
        if (peer.lastCloseSeen() != before) {
            cancelSeen.push_back(peer.lastCloseSeen() - start);
        }
    }

    // Standard output carries one JSON object. The figure here is the number of pieces asked for,
    // while each summary prints the number of samples it really holds.
    std::printf("{\n  \"pieces\": %d,\n  \"gap_us\": %d,\n  \"piece_latency\": {\n", pieces,
                gapMicros);
    printSummary("runner", summarise(runner));
    printSummary("http_layer_lines", summarise(layer));
    printSummary("http_layer_lines_via_stream", summarise(hop));
    printSummary("plain_libcurl", summarise(plain), true);
    std::printf("  },\n  \"cancel\": {\n");
    printSummary("until_cancel_returns", summarise(cancelReturn));
    printSummary("until_peer_sees_close", summarise(cancelSeen), true);
    std::printf("  }\n}\n");
    curl_global_cleanup();
    return 0;
}

/*
 * Turns inotify's close events for one file into a count of finished reads. The constructor sets
 * the watch and the kernel queues events on the descriptor; waitForNew empties that queue, then
 * polls and counts until enough have come or time is up. The descriptor is non-blocking, which
 * lets takeEvents drain it without hanging.
 */
#include "tests/support/FileReads.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace kestrova::test {

FileReads::FileReads(const std::filesystem::path& file)
    : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_descriptor < 0) {
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    }
    // Closed without writing: a reader's close, never the test's own write.
    if (inotify_add_watch(m_descriptor, file.c_str(), IN_CLOSE_NOWRITE) < 0) {
        // close() may overwrite errno, and the destructor does not run when the constructor
        // throws.
        int error = errno;
        close(m_descriptor);
        throw std::system_error(error, std::generic_category(), "inotify_add_watch " +
                                                                    file.string());
    }
}

FileReads::~FileReads() {
    close(m_descriptor);
}

namespace {

// The number of close events waiting on the descriptor, taken off it.
int takeEvents(int descriptor) {
    alignas(inotify_event) char buffer[4096];
    int events = 0;
    for (;;) {
        ssize_t n = read(descriptor, buffer, sizeof buffer);
        // An empty queue gives -1 here, the normal way out.
        if (n <= 0) {
            return events;
        }
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->mask & IN_CLOSE_NOWRITE) {
                ++events;
            }
            // Records vary in length: `len` bytes of name follow the fixed part.
            p += sizeof(inotify_event) + event->len;
        }
    }
}

} // namespace

bool FileReads::waitForNew(int count, std::chrono::milliseconds limit) {
    takeEvents(m_descriptor); // the reads before this call
    const auto until = std::chrono::steady_clock::now() + limit;
    int seen = 0;
    while (seen < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{m_descriptor, POLLIN, 0};
        // An interrupted poll falls through, and the next round works out the time left again.
        if (poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        seen += takeEvents(m_descriptor);
    }
    return true;
}

} // namespace kestrova::test

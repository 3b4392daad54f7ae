// Sole ownership of a file descriptor: closed when the owner goes away, so no path out of a
// function (an exception included) leaks it. Where the close itself can report a lost write,
// call close() and check its result instead of leaving it to the destructor.
// Thread rules: like an int; one owner at a time.
#pragma once

#include <utility>

#include <unistd.h>

namespace kestrova {

class UniqueFd final {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    // Closes now and gives close()'s result (0, or -1 with errno set); the descriptor is gone
    // either way, so it is never closed twice.
    int close() noexcept { return m_fd >= 0 ? ::close(release()) : 0; }

private:
    int m_fd = -1;
};

} // namespace kestrova

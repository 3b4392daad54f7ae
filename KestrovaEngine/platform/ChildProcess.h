// A child process started with posix_spawn from an argument vector (never through a shell),
// tracked by a pidfd and reaped by a thread of its own the moment it exits, so no zombie
// remains and isRunning() means the process really runs. Signals go through the pidfd, so a
// reaped process's recycled pid can never be hit. Stopping a child is SIGTERM, a bounded wait,
// then SIGKILL, so a child that ignores SIGTERM can never keep its caller waiting for good.
//
// Thread rules: every member may be called from any thread; one mutex guards the exit state.
// The handle may be dropped while the child runs: the child goes on and is still reaped.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "KestrovaEngine/platform/EngineError.h"

namespace kestrova {

// A child that could not be started. Domain "ChildProcess", the code is the errno value.
class ChildProcessLaunchError : public EngineError {
public:
    ChildProcessLaunchError(int error, const std::filesystem::path& executable);
};

// How long a stopped child gets to end on SIGTERM before it is killed: long enough for a server
// to close its files, short enough that quitting the application is not held up.
inline constexpr std::chrono::milliseconds kChildStopGracePeriod{5000};

class ChildProcess final {
public:
    struct Options {
        std::filesystem::path executable;
        std::vector<std::string> arguments; // without the program name
        std::optional<std::filesystem::path> workingDirectory;
        // "NAME=value" entries; absent: the parent's environment.
        std::optional<std::vector<std::string>> environment;
        // Where standard output and error go: a descriptor of the caller's (duplicated into the
        // child; the caller keeps and closes its own), a pipe read by run(), or the parent's own.
        int outputFd = -1;
        int errorFd = -1;
        bool captureOutput = false;
        bool captureError = false;
        // How long run() gives the child to end on SIGTERM after a stop request.
        std::chrono::milliseconds stopGracePeriod = kChildStopGracePeriod;
    };

    struct Result {
        int status = 0; // the exit status, or 128 + the signal that ended the child
        std::string output;
        std::string error;
    };

    // Starts the child. Throws ChildProcessLaunchError.
    static std::shared_ptr<ChildProcess> spawn(const Options& options);

    // Starts the child, collects the captured output and waits for its end. A stop request
    // stops the child as stop() does, with the options' grace period, and the call returns once
    // it has ended (output still unread is dropped); the caller checks the token afterwards.
    static Result run(const Options& options, std::stop_token stop = {});

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const;
    bool isRunning() const;
    // Sends SIGTERM when the child still runs; does not wait.
    void terminate() const;
    // Sends SIGKILL when the child still runs; does not wait.
    void kill() const;
    // Ends the child: SIGTERM, up to `grace` for it to exit, then SIGKILL. Returns once the
    // child has ended and been reaped, with its status as in Result; a child that has already
    // ended just gives its status.
    int stop(std::chrono::milliseconds grace = kChildStopGracePeriod) const;
    // Waits for the exit; the status as in Result. Absent when `limit` passed first.
    std::optional<int>
    waitForExit(std::optional<std::chrono::milliseconds> limit = std::nullopt) const;

private:
    struct State;
    explicit ChildProcess(std::shared_ptr<State> state);
    // Tracks a freshly spawned child: pidfd, reaper thread.
    static std::shared_ptr<ChildProcess> adopt(int pid);
    void sendSignal(int signal) const;
    // The exit status once the child has ended; absent when `stop` is requested first.
    std::optional<int> waitForExitUnlessStopped(const std::stop_token& stop) const;
    std::shared_ptr<State> m_state;
};

} // namespace kestrova

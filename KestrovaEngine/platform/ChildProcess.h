// A child process started with posix_spawn from an argument vector (never through a shell),
// tracked by a pidfd and reaped by a thread of its own the moment it exits, so no zombie
// remains and isRunning() means the process really runs. Signals go through the pidfd, so a
// reaped process's recycled pid can never be hit.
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
    };

    struct Result {
        int status = 0; // the exit status, or 128 + the signal that ended the child
        std::string output;
        std::string error;
    };

    // Starts the child. Throws ChildProcessLaunchError.
    static std::shared_ptr<ChildProcess> spawn(const Options& options);

    // Starts the child, collects the captured output and waits for its end. A stop request
    // asks the child to terminate (SIGTERM) and the call still waits for it to exit; the caller
    // checks the token afterwards.
    static Result run(const Options& options, std::stop_token stop = {});

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const;
    bool isRunning() const;
    // Sends SIGTERM when the child still runs; does not wait.
    void terminate() const;
    // Waits for the exit; the status as in Result. Absent when `limit` passed first.
    std::optional<int>
    waitForExit(std::optional<std::chrono::milliseconds> limit = std::nullopt) const;

private:
    struct State;
    explicit ChildProcess(std::shared_ptr<State> state);
    // Tracks a freshly spawned child: pidfd, reaper thread.
    static std::shared_ptr<ChildProcess> adopt(int pid);
    std::shared_ptr<State> m_state;
};

} // namespace kestrova

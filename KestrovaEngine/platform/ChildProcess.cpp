/*
 * Starts children with posix_spawn and gives each a detached reaper thread that records the exit
 * in a state block shared with the handle. Signals and waits go through that block: its mutex
 * orders them against the reaping, and its condition variable wakes the waiters. A captured run
 * first drains the pipes, then waits for the exit, and ends the child itself if a stop request
 * cuts either phase short.
 */
#include "KestrovaEngine/platform/ChildProcess.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KestrovaEngine/platform/UniqueFd.h"

extern char** environ;

namespace kestrova {

ChildProcessLaunchError::ChildProcessLaunchError(int error, const std::filesystem::path& executable)
    : EngineError("ChildProcess", error,
                  "The process \"" + executable.string() +
                      "\" could not be started: " + std::strerror(error) + ".") {
}

// Owned jointly by the handle and the reaper thread, so it outlives whichever lets go first. The
// pid and pidfd are set before the thread starts and not changed afterwards; exited and status are
// guarded by the mutex.
struct ChildProcess::State {
    pid_t pid = -1;
    UniqueFd pidfd;
    mutable std::mutex mutex;
    // The _any variant is needed because only it has a wait that takes a stop token.
    mutable std::condition_variable_any exitedChanged;
    bool exited = false;
    int status = 0;

    // Runs on a detached thread: waits for the exit without reaping, records it under the
    // mutex (so no signal is sent from then on), then reaps.
    void reap() {
        siginfo_t info{};
        // WNOWAIT leaves the ended child as a zombie, which keeps its pid reserved until waitpid
        // below. A signal sent in between can therefore not reach another process.
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        // For a normal exit si_status is the exit code, otherwise the signal number: exit(3) gives
        // 3, death by SIGKILL (9) gives 137.
        int code = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        std::lock_guard lock(mutex);
        exited = true;
        status = code;
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        exitedChanged.notify_all();
    }
};

namespace {

// Called through syscall(): Debian 12's <sys/pidfd.h> declares these without C linkage.
int openPidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}
int signalPidfd(int pidfd, int signal) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Pipe makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw ChildProcessLaunchError(errno, "pipe");
    }
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

struct SpawnResources {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnResources() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnResources() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

struct Spawned {
    pid_t pid = -1;
    UniqueFd output;
    UniqueFd error;
};

} // namespace

ChildProcess::ChildProcess(std::shared_ptr<State> state) : m_state(std::move(state)) {
}

ChildProcess::~ChildProcess() = default;

namespace {

// Starts the child; the read ends of the capture pipes are handed back.
Spawned spawnChild(const ChildProcess::Options& options) {
    SpawnResources spawn;
    std::optional<Pipe> outputPipe;
    std::optional<Pipe> errorPipe;
    if (options.workingDirectory) {
        posix_spawn_file_actions_addchdir_np(&spawn.actions, options.workingDirectory->c_str());
    }
    if (options.captureOutput) {
        outputPipe = makePipe();
        // The pipe's own descriptors are close-on-exec, but the copy made at the standard number
        // is not, so it survives into the new program.
        posix_spawn_file_actions_adddup2(&spawn.actions, outputPipe->write.get(), STDOUT_FILENO);
    } else if (options.outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&spawn.actions, options.outputFd, STDOUT_FILENO);
    }
    if (options.captureError) {
        errorPipe = makePipe();
        posix_spawn_file_actions_adddup2(&spawn.actions, errorPipe->write.get(), STDERR_FILENO);
    } else if (options.errorFd >= 0) {
        posix_spawn_file_actions_adddup2(&spawn.actions, options.errorFd, STDERR_FILENO);
    }
    // No descriptor of ours leaks into the child, whoever opened it without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, 3);

    // The child starts with no blocked signals and every signal at its default action (a
    // parent that ignores SIGPIPE must not pass that on).
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&spawn.attributes, &none);
    posix_spawnattr_setsigdefault(&spawn.attributes, &all);
    // The mask and the default set given above take effect only when these flags are set.
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = options.executable.string();
    std::vector<char*> argv;
    argv.push_back(program.data());
    // argv needs writable char pointers, hence the copy. It must not grow or be destroyed before
    // posix_spawn returns, since argv points into its strings.
    std::vector<std::string> arguments = options.arguments;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    char** envArray = environ;
    if (options.environment) {
        environment = *options.environment;
        for (std::string& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        envArray = envp.data();
    }

    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH
    // for the program.
    int result = posix_spawn(&pid, program.c_str(), &spawn.actions, &spawn.attributes, argv.data(),
                             envArray);
    if (result != 0) {
        throw ChildProcessLaunchError(result, options.executable);
    }
    Spawned spawned;
    spawned.pid = pid;
    // Only the read ends leave this function. The write ends close with the local pipes on return;
    // if the parent kept one open, drain would never see the end of the output.
    if (outputPipe) {
        spawned.output = std::move(outputPipe->read);
    }
    if (errorPipe) {
        spawned.error = std::move(errorPipe->read);
    }
    return spawned;
}

// Reads both capture pipes to their ends without letting either fill up, or until `wake`
// becomes readable.
void drain(UniqueFd& output, UniqueFd& error, const UniqueFd& wake, std::string& outText,
           std::string& errText) {
    std::array<char, 65536> buffer;
    while (output.get() >= 0 || error.get() >= 0) {
        // poll skips entries with a negative descriptor, so a stream that was not captured or has
        // already ended needs no special case.
        std::array<pollfd, 3> fds{
            {{output.get(), POLLIN, 0}, {error.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the pipes, so a stop request wins even while the child keeps producing
        // output.
        if (fds[2].revents != 0) {
            return;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            UniqueFd& d = i == 0 ? output : error;
            std::string& text = i == 0 ? outText : errText;
            ssize_t n = read(d.get(), buffer.data(), buffer.size());
            // A read of 0 is the end of the stream and closes our side, as does a real error.
            // After EINTR the descriptor stays open and the next poll round tries again.
            if (n > 0) {
                text.append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                d.reset();
            }
        }
    }
}

} // namespace

std::shared_ptr<ChildProcess> ChildProcess::adopt(int pid) {
    auto state = std::make_shared<State>();
    state->pid = pid;
    // Opened before the reaper thread exists: the child cannot have been reaped yet, so the pid
    // still means this child.
    state->pidfd.reset(openPidfd(pid)); // -1 on an old kernel: signals then go by pid
    std::thread([state] { state->reap(); }).detach();
    return std::shared_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

std::shared_ptr<ChildProcess> ChildProcess::spawn(const Options& options) {
    // Nobody would read capture pipes here, so the flags are cleared; a descriptor given in
    // outputFd or errorFd then applies, otherwise the parent's own stream.
    Options plain = options;
    plain.captureOutput = false;
    plain.captureError = false;
    return adopt(spawnChild(plain).pid);
}

ChildProcess::Result ChildProcess::run(const Options& options, std::stop_token stop) {
    // Created before the child, so a failure here throws with no process started. It is also
    // declared before the stop callback and so destroyed after it, which keeps the descriptor
    // valid while the callback runs.
    UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        throw ChildProcessLaunchError(errno, options.executable);
    }
    Spawned spawned = spawnChild(options);
    auto process = adopt(spawned.pid);
    // The stop may be requested on a thread that must not wait out the grace period, so the
    // callback only wakes this thread, which does the stopping.
    std::stop_callback onStop(stop, [&wake] {
        // An eventfd takes 8-byte integers. Nothing reads the value back, so it stays readable and
        // drain notices a stop requested even before its first poll.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = write(wake.get(), &one, sizeof one);
    });
    Result result;
    drain(spawned.output, spawned.error, wake, result.output, result.error);
    std::optional<int> status = process->waitForExitUnlessStopped(stop);
    // No status means the stop came while the child still ran. A child that closed its output
    // early but runs on is also covered, since the wait above watches the token too.
    result.status = status ? *status : process->stop(options.stopGracePeriod);
    return result;
}

int ChildProcess::pid() const {
    return m_state->pid;
}

bool ChildProcess::isRunning() const {
    std::lock_guard lock(m_state->mutex);
    return !m_state->exited;
}

void ChildProcess::terminate() const {
    sendSignal(SIGTERM);
}

void ChildProcess::kill() const {
    sendSignal(SIGKILL);
}

void ChildProcess::sendSignal(int signal) const {
    std::lock_guard lock(m_state->mutex);
    if (m_state->exited) {
        return;
    }
    if (m_state->pidfd.valid()) {
        signalPidfd(m_state->pidfd.get(), signal);
    } else {
        // Not reaped yet (the mutex is held), so the pid still names our child.
        ::kill(m_state->pid, signal);
    }
}

int ChildProcess::stop(std::chrono::milliseconds grace) const {
    terminate();
    // The wait ends as soon as the child exits, so the full grace period passes only for a child
    // that does not react to SIGTERM.
    if (auto status = waitForExit(grace)) {
        return *status;
    }
    kill();
    // Without a limit the wait returns only once the child has exited, so the optional holds a
    // value.
    return *waitForExit();
}

std::optional<int> ChildProcess::waitForExitUnlessStopped(const std::stop_token& stop) const {
    std::unique_lock lock(m_state->mutex);
    // The wait returns the predicate's final value, so a child that has already exited yields its
    // status even if a stop was requested as well.
    if (!m_state->exitedChanged.wait(lock, stop, [&] { return m_state->exited; })) {
        return std::nullopt;
    }
    return m_state->status;
}

std::optional<int> ChildProcess::waitForExit(std::optional<std::chrono::milliseconds> limit) const {
    std::unique_lock lock(m_state->mutex);
    if (limit) {
        // The predicate is tested before sleeping and after each wakeup, so an exit recorded
        // earlier returns at once and a spurious wakeup does not end the wait.
        if (!m_state->exitedChanged.wait_for(lock, *limit, [&] { return m_state->exited; })) {
            return std::nullopt;
        }
    } else {
        m_state->exitedChanged.wait(lock, [&] { return m_state->exited; });
    }
    return m_state->status;
}

} // namespace kestrova

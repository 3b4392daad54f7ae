#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KestrovaEngine/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace kestrova {
namespace {

using namespace std::chrono_literals;

ChildProcess::Options shell(const std::string& script) {
    ChildProcess::Options options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", script};
    options.captureOutput = true;
    options.captureError = true;
    return options;
}

// Whether the pid still names a process of ours that has not been reaped.
bool isZombieOrAlive(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// A shell that ignores SIGTERM and then writes its pid to `ready`. The ignored disposition
// survives the exec, so the sleep it becomes (same pid) ignores SIGTERM too.
ChildProcess::Options ignoringTerminate(const std::filesystem::path& ready) {
    ChildProcess::Options options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", "trap '' TERM; echo $$ > \"$0\"; exec sleep 60", ready.string()};
    return options;
}

// The pid the child wrote once it ignores SIGTERM; absent when it never did.
std::optional<int> readyPid(const std::filesystem::path& ready) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = std::filesystem::exists(ready) ? test::readFile(ready) : "";
        if (text.ends_with("\n")) {
            return std::stoi(text);
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

TEST(ChildProcess, RunsFromAnArgumentVectorAndCollectsBothOutputs) {
    // The arguments reach the program verbatim: nothing is interpreted by a shell of ours.
    ChildProcess::Options echo;
    echo.executable = "/bin/echo";
    echo.arguments = {"$HOME", "a;b", "'quoted' \"twice\""};
    echo.captureOutput = true;
    auto printed = ChildProcess::run(echo);
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.output, "$HOME a;b 'quoted' \"twice\"\n");

    auto result = ChildProcess::run(shell("printf out; printf 'err\\n' >&2; exit 3"));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "out");
    EXPECT_EQ(result.error, "err\n");

    // More than a pipe buffer on both outputs at once must not dead-lock.
    auto big = ChildProcess::run(shell("head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"));
    EXPECT_EQ(big.output.size(), 300000u);
    EXPECT_EQ(big.error.size(), 300000u);
}

TEST(ChildProcess, EnvironmentAndWorkingDirectoryAreThoseGiven) {
    test::TempDir dir;
    auto options = shell("printf '%s|%s|%s' \"$ONLY\" \"$HOME\" \"$(pwd)\"");
    options.environment = std::vector<std::string>{"ONLY=this"};
    options.workingDirectory = dir.path();
    auto result = ChildProcess::run(options);
    EXPECT_EQ(result.output, "this||" + std::filesystem::canonical(dir.path()).string());
}

TEST(ChildProcess, LaunchFailureIsReportedWithTheErrno) {
    ChildProcess::Options missing;
    missing.executable = "/nonexistent/ollama";
    try {
        ChildProcess::spawn(missing);
        FAIL() << "a missing executable cannot start";
    } catch (const ChildProcessLaunchError& e) {
        EXPECT_EQ(e.domain(), "ChildProcess");
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_NE(e.description().find("/nonexistent/ollama"), std::string::npos);
    }
}

TEST(ChildProcess, TerminateEndsTheChildAndItIsReapedWithoutWaiting) {
    ChildProcess::Options sleeper;
    sleeper.executable = "/bin/sleep";
    sleeper.arguments = {"30"};
    auto child = ChildProcess::spawn(sleeper);
    int pid = child->pid();
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->waitForExit(50ms), std::nullopt);
    child->terminate();
    EXPECT_EQ(child->waitForExit(5s), 128 + SIGTERM);
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(isZombieOrAlive(pid)) << "no zombie remains";
    child->terminate(); // after the exit: nothing is signalled

    // A child that exits on its own while nobody watches is reaped as well.
    auto quick = ChildProcess::spawn(shell("exit 0"));
    int quickPid = quick->pid();
    quick.reset();
    for (int i = 0; i < 200 && isZombieOrAlive(quickPid); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(isZombieOrAlive(quickPid));
}

TEST(ChildProcess, StopRequestTerminatesARun) {
    std::stop_source stop;
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    auto started = std::chrono::steady_clock::now();
    auto result = ChildProcess::run(shell("exec sleep 30"), stop.get_token());
    canceller.join();
    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(ChildProcess, StopEscalatesToKillAfterTheGracePeriodAndReaps) {
    test::TempDir dir;
    auto stubborn = ChildProcess::spawn(ignoringTerminate(dir.file("ready")));
    ASSERT_TRUE(readyPid(dir.file("ready")));
    int pid = stubborn->pid();
    EXPECT_EQ(stubborn->stop(100ms), 128 + SIGKILL);
    EXPECT_FALSE(stubborn->isRunning()) << "stop() returns only once the child has ended";
    EXPECT_FALSE(isZombieOrAlive(pid));
    EXPECT_EQ(stubborn->stop(100ms), 128 + SIGKILL) << "stopping an ended child gives its status";

    // A child that honours SIGTERM ends with it, without waiting out a long grace period.
    ChildProcess::Options sleeper;
    sleeper.executable = "/bin/sleep";
    sleeper.arguments = {"30"};
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(ChildProcess::spawn(sleeper)->stop(std::chrono::minutes(10)), 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(5));
}

TEST(ChildProcess, StopRequestKillsARunWhoseChildIgnoresTerminate) {
    test::TempDir dir;
    auto options = ignoringTerminate(dir.file("ready"));
    options.captureOutput = true;
    options.stopGracePeriod = 100ms;
    std::stop_source stop;
    auto run = std::async(std::launch::async,
                          [&] { return ChildProcess::run(options, stop.get_token()); });
    auto pid = readyPid(dir.file("ready"));
    ASSERT_TRUE(pid);
    stop.request_stop();
    bool ended = run.wait_for(30s) == std::future_status::ready;
    if (!ended) {
        kill(*pid, SIGKILL); // let the run return, so the test can fail instead of hanging
    }
    ASSERT_TRUE(ended) << "a stopped run must not wait forever for a child that ignores SIGTERM";
    EXPECT_EQ(run.get().status, 128 + SIGKILL);
}

TEST(ChildProcess, OutputGoesToAGivenDescriptorAndNoOtherDescriptorLeaks) {
    test::TempDir dir;
    auto log = dir.file("log.txt");
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int stray = open("/dev/null", O_RDONLY); // opened without close-on-exec
    ChildProcess::Options options;
    options.executable = "/bin/sh";
    options.arguments = {"-c", "echo to-out; echo to-err >&2; ls /proc/self/fd | wc -l"};
    options.outputFd = fd;
    options.errorFd = fd;
    auto child = ChildProcess::spawn(options);
    close(fd);
    EXPECT_EQ(child->waitForExit(5s), 0);
    close(stray);
    std::string text = test::readFile(log);
    EXPECT_NE(text.find("to-out\n"), std::string::npos);
    EXPECT_NE(text.find("to-err\n"), std::string::npos);
    // 0, 1, 2 and the one ls opens for its listing.
    EXPECT_TRUE(text.ends_with("4\n")) << text;
}

} // namespace
} // namespace kestrova

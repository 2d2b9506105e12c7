// SIGTERM and SIGINT in the middle of a long command, sent to a process of its own that
// answers them as the program does: the command stops at a word boundary, the lines
// rest, the port closes, and the process ends normally.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

extern char** environ;

namespace {

std::string beside_this_test(const char* name)
{
    std::string self(4096, '\0');
    const auto length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0)
        return name;
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Reads from `fd` until `until` has been seen (or, when it is empty, until the pipe
// ends); gives up after a minute.
bool read_until(int fd, std::string& said, const std::string& until)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (until.empty() || said.find(until) == std::string::npos) {
        pollfd watched{fd, POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline || ::poll(&watched, 1, 1000) < 0)
            return false;
        if (watched.revents == 0)
            continue;
        char buffer[256];
        const auto got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return until.empty() || said.find(until) != std::string::npos;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

TEST(StopSignal, EndsTheCommandAtAWordBoundaryRestsTheLinesAndClosesThePort)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = beside_this_test("stop_signal_child");
        char* argv[] = {program.data(), nullptr};
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ASSERT_EQ(spawned, 0) << program;

        std::string said;
        const bool running = read_until(out[0], said, "running\n");
        if (running)
            ::kill(child, signal_number);
        else
            ::kill(child, SIGKILL);
        const bool reported = running && read_until(out[0], said, "") && said.find("rest=") != std::string::npos;
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(running) << said;
        ASSERT_TRUE(reported) << said;

        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        int rest = -1;
        int port_open = -1;
        int chain_open = -1;
        std::size_t words = 0;
        int whole = -1;
        const auto report = said.substr(said.find("rest="));
        ASSERT_EQ(std::sscanf(report.c_str(), "rest=%d port_open=%d chain_open=%d words=%zu whole=%d", &rest, &port_open,
                              &chain_open, &words, &whole),
                  5)
            << said;
        EXPECT_EQ(rest, 1) << "a line was left driven";
        EXPECT_EQ(port_open, 0);
        EXPECT_EQ(chain_open, 0);
        EXPECT_GE(words, 3u);
        EXPECT_LT(words, 1'000'000u);
        EXPECT_EQ(whole, 1) << "a word was cut";
    }
}

}  // namespace

#include "port/device_posix.h"
#include "port/line_device.h"
#include "sim/virtual_chain.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Outcome {
    int exit_code = -1;
    std::string said;
};

// The helper program is built beside this test executable.
std::string second_opener_path()
{
    std::string self(4096, '\0');
    const auto length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0)
        return "second_opener";
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "second_opener";
}

// Runs the second program to completion; nothing but spawning happens in this process.
Outcome second_process_opens(const std::string& tty, std::optional<unsigned> as_user = std::nullopt)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::string program = second_opener_path();
    std::string user = as_user ? std::to_string(*as_user) : std::string();
    std::string path = tty;
    std::vector<char*> argv = {program.data(), path.data()};
    if (as_user)
        argv.push_back(user.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Outcome outcome;
    if (spawned != 0) {
        ::close(out[0]);
        outcome.said = "cannot start " + program;
        return outcome;
    }
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        outcome.said.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

constexpr unsigned nobody = 65534;

TEST(PosixExclusive, SecondProcessIsRefusedWhileTheFirstKeepsWorking)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    auto first = port::posix::open_tty(pty.path());
    ASSERT_NE(first.device, nullptr) << first.error;

    // Root passes TIOCEXCL and is stopped by the lock; an ordinary user is stopped by
    // TIOCEXCL already. Root can try both; anyone else only as themselves.
    std::vector<std::optional<unsigned>> openers = {std::nullopt};
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(pty.path().c_str(), 0666), 0);
        openers.push_back(nobody);
    }
    for (const auto& as_user : openers) {
        SCOPED_TRACE(as_user ? "as an ordinary user" : "as this user");
        const auto second = second_process_opens(pty.path(), as_user);
        EXPECT_EQ(second.exit_code, 1) << second.said;
        EXPECT_EQ(second.said, "Device or resource busy");
        // The holder is undisturbed.
        EXPECT_TRUE(first.device->set_break(true));
        EXPECT_TRUE(first.device->set_break(false));
    }

    first.device.reset();
    for (const auto& as_user : openers) {
        SCOPED_TRACE(as_user ? "as an ordinary user" : "as this user");
        const auto later = second_process_opens(pty.path(), as_user);
        EXPECT_EQ(later.exit_code, 0) << later.said;
        EXPECT_EQ(later.said, "opened");
    }
}

namespace ioctl_count {
int calls = 0;
int counting_ioctl(int fd, unsigned long request, void* argument)
{
    ++calls;
    return ::ioctl(fd, request, argument);
}
}  // namespace ioctl_count

// Opening a serial tty raises DTR and RTS, so a second opener must be turned away before
// it opens the device at all: it makes no call on the device and holds no descriptor.
TEST(PosixExclusive, SecondOpenerIsRefusedBeforeItTouchesTheDevice)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    auto first = port::posix::open_tty(pty.path());
    ASSERT_NE(first.device, nullptr) << first.error;

    const auto saved = port::posix::ioctl_hook;
    port::posix::ioctl_hook = ioctl_count::counting_ioctl;
    ioctl_count::calls = 0;
    const int next_fd = ::dup(0);
    ::close(next_fd);
    const auto second = port::posix::open_tty(pty.path());
    port::posix::ioctl_hook = saved;

    EXPECT_EQ(second.device, nullptr);
    EXPECT_EQ(second.error, "Device or resource busy");
    EXPECT_EQ(ioctl_count::calls, 0);
    const int after = ::dup(0);
    EXPECT_EQ(after, next_fd) << "a descriptor was left open";
    ::close(after);
}

// Where no claim file can be made, the lock on the tty still keeps a second opener out.
TEST(PosixExclusive, WithoutAClaimFileTheTtyLockStillRefuses)
{
    port::posix::set_lock_directory("/nonexistent-bodosvit-lock-dir");
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    auto first = port::posix::open_tty(pty.path());
    EXPECT_NE(first.device, nullptr) << first.error;
    const auto second = port::posix::open_tty(pty.path());
    EXPECT_EQ(second.device, nullptr);
    EXPECT_EQ(second.error, "Device or resource busy");
    port::posix::set_lock_directory("/run/lock");
}

}  // namespace

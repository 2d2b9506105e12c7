#include "port/device_posix.h"
#include "port/line_device.h"
#include "sim/virtual_chain.h"
#include "support/pseudo_terminal.h"
#include "support/second_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::nobody;
using testing_support::second_process_opens;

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
        EXPECT_EQ(second.said, "používá ho jiný program (Device or resource busy)");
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
    EXPECT_EQ(second.error, "používá ho jiný program (Device or resource busy)");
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
    EXPECT_EQ(second.error, "používá ho jiný program (Device or resource busy)");
    port::posix::set_lock_directory("/run/lock");
}

}  // namespace

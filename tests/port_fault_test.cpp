#include "port/device_posix.h"
#include "port/port.h"
#include "timing/stepping_counter.h"
#include "support/pseudo_terminal.h"
#include "support/session.h"
#include "timing/clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using testing_support::descriptor_open;
using testing_support::session;

// A working serial adapter behind a pseudo-terminal's descriptor: its modem lines and
// break answer as a real port's do (a pty has no modem lines) until it is pulled out,
// and from then on every call fails with the error the kernel gives for a vanished tty.
// Every close is counted, so a leak or a double close shows.
class FakeAdapter {
public:
    FakeAdapter()
    {
        current_ = this;
        port::posix::ioctl_hook = &FakeAdapter::ioctl;
        port::posix::close_hook = &FakeAdapter::close;
    }
    ~FakeAdapter()
    {
        port::posix::ioctl_hook = saved_ioctl_;
        port::posix::close_hook = saved_close_;
        current_ = nullptr;
    }
    FakeAdapter(const FakeAdapter&) = delete;
    FakeAdapter& operator=(const FakeAdapter&) = delete;

    // After `calls` more line calls every call fails with `error`.
    void pull_after(std::uint64_t calls, int error)
    {
        calls_left_ = calls;
        error_ = error;
    }
    void plug_in() { calls_left_ = UINT64_MAX; }
    // What TIOCMGET reports of the inputs (TIOCM_CTS …), beside the outputs set.
    void set_inputs(int bits) { inputs_ = bits; }

    int closes(int fd) const { return closes_.count(fd) != 0 ? closes_.at(fd) : 0; }
    int claimed_fd() const { return claimed_fd_; }
    std::uint64_t calls() const { return calls_; }
    std::uint64_t failed_calls() const { return failed_calls_; }

private:
    static int ioctl(int fd, unsigned long request, void* argument) { return current_->answer(fd, request, argument); }
    static int close(int fd)
    {
        ++current_->closes_[fd];
        return ::close(fd);
    }

    int fail()
    {
        errno = error_;
        return -1;
    }

    int answer(int fd, unsigned long request, void* argument)
    {
        // Claiming and releasing the tty are real, and fail once the adapter is out.
        if (request == TIOCEXCL || request == TIOCNXCL) {
            if (request == TIOCEXCL)
                claimed_fd_ = fd;
            return calls_left_ == 0 ? fail() : ::ioctl(fd, request);
        }
        ++calls_;
        if (calls_left_ == 0) {
            ++failed_calls_;
            return fail();
        }
        if (calls_left_ != UINT64_MAX)
            --calls_left_;
        switch (request) {
        case TIOCMBIS: lines_ |= *static_cast<int*>(argument); return 0;
        case TIOCMBIC: lines_ &= ~*static_cast<int*>(argument); return 0;
        case TIOCMGET: *static_cast<int*>(argument) = lines_ | inputs_; return 0;
        case TIOCSBRK:
        case TIOCCBRK: return 0;
        default: errno = ENOTTY; return -1;
        }
    }

    static inline FakeAdapter* current_ = nullptr;
    port::posix::IoctlCall saved_ioctl_ = port::posix::ioctl_hook;
    port::posix::CloseCall saved_close_ = port::posix::close_hook;
    std::uint64_t calls_left_ = UINT64_MAX;
    int error_ = EIO;
    int lines_ = 0;
    int inputs_ = 0;
    int claimed_fd_ = -1;
    std::uint64_t calls_ = 0;
    std::uint64_t failed_calls_ = 0;
    std::map<int, int> closes_;
};

// A port with a fast clock: waits end after a few reads of a counter that moves 1 ms a read.
struct TtyPort {
    timing::SteppingCounter counter{10'000'000, 0, 10'000};
    timing::Clock clock{counter};
    port::Port port{counter, nullptr};

    // Puts a POSIX tty in as the port handle.
    int install(port::Opened opened)
    {
        const int fd = static_cast<int>(opened.handle);
        port.open_device(std::move(opened));
        return fd;
    }
    void broadcast(std::uint64_t passes)
    {
        chain::Link link(port, clock);
        chain::run(link, [passes](chain::Link& l) { chain::broadcast(l, chip::reg::shutdown, 1, passes); });
    }
};

const int vanishing_errors[] = {EIO, ENXIO, ENODEV};

TEST(PosixFault, PulledAdapterFailsEveryLineCallAndIsClosedOnce)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    for (int error : vanishing_errors) {
        SCOPED_TRACE(std::strerror(error));
        TtyPort tty;
        FakeAdapter adapter;
        const int fd = tty.install(port::posix::open_tty(pty.path()));
        ASSERT_TRUE(tty.port.is_open());

        tty.broadcast(1);
        EXPECT_FALSE(tty.port.line_fault()) << "the adapter works until pulled";

        adapter.pull_after(30, error);  // in the middle of the first byte
        tty.broadcast(2);
        EXPECT_TRUE(tty.port.line_fault());
        EXPECT_GT(adapter.failed_calls(), 0u);
        EXPECT_FALSE(tty.port.dtr(0));
        EXPECT_FALSE(tty.port.rts(0));
        EXPECT_FALSE(tty.port.txd(0));
        EXPECT_EQ(tty.port.modem_inputs(), 0);

        tty.port.com_close();
        tty.port.com_close();
        EXPECT_EQ(adapter.closes(fd), 1);
        EXPECT_FALSE(descriptor_open(fd));

        // Back in, the device opens again: nothing was left locked.
        adapter.plug_in();
        auto again = port::posix::open_tty(pty.path());
        EXPECT_NE(again.device, nullptr) << again.error;
    }
}

// TIOCMGET's bits as the port reads them, the outputs it also reports ignored; once the
// adapter is pulled a read fails, and that is a fault like a failed line call.
TEST(PosixFault, InputsAreReadThroughTiocmgetAndAFailedReadIsAFault)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    struct Case {
        int tiocm;
        int inputs;  // modem_inputs(): bit 0 CTS, 1 DSR, 2 RING, 3 RLSD
    };
    const Case cases[] = {
        {0, 0}, {TIOCM_CTS, 1}, {TIOCM_DSR, 2}, {TIOCM_RNG, 4}, {TIOCM_CAR, 8},
        {TIOCM_CTS | TIOCM_DSR | TIOCM_RNG | TIOCM_CAR, 15},
        {TIOCM_DTR | TIOCM_RTS | TIOCM_LE | TIOCM_ST | TIOCM_SR, 0},  // none of them an input
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tiocm);
        TtyPort tty;
        FakeAdapter adapter;
        tty.install(port::posix::open_tty(pty.path()));
        ASSERT_TRUE(tty.port.is_open());
        tty.port.dtr(1);  // an output set shows in TIOCMGET too
        adapter.set_inputs(c.tiocm);
        EXPECT_EQ(tty.port.modem_inputs(), c.inputs);
        EXPECT_EQ(tty.port.input(chip::Input::cts), (c.inputs & 1) != 0);
        EXPECT_EQ(tty.port.input(chip::Input::dsr), (c.inputs & 2) != 0);
        EXPECT_EQ(tty.port.input(chip::Input::ri), (c.inputs & 4) != 0);
        EXPECT_EQ(tty.port.input(chip::Input::dcd), (c.inputs & 8) != 0);
        EXPECT_FALSE(tty.port.line_fault());

        adapter.pull_after(0, EIO);
        chain::Link link(tty.port, tty.clock);
        EXPECT_THROW(link.input(chip::Input::cts), chain::PortFailed);
        EXPECT_TRUE(tty.port.line_fault());
        EXPECT_EQ(tty.port.input(chip::Input::cts), std::nullopt);
        EXPECT_EQ(tty.port.modem_inputs(), 0);
        adapter.plug_in();
    }
}

TEST(PosixFault, AdapterGoneBeforeItIsClaimedFailsTheOpenAndClosesOnce)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    FakeAdapter adapter;
    adapter.pull_after(0, EIO);
    const auto opened = port::posix::open_tty(pty.path());
    EXPECT_EQ(opened.device, nullptr);
    EXPECT_EQ(opened.error, "chyba čtení nebo zápisu na zařízení (Input/output error)");
    ASSERT_GE(adapter.claimed_fd(), 0);
    EXPECT_EQ(adapter.closes(adapter.claimed_fd()), 1);
    EXPECT_FALSE(descriptor_open(adapter.claimed_fd()));
}

TEST(PosixFault, PullingTheAdapterAtAnyLineCallIsSurvived)
{
    testing_support::PseudoTerminal pty;
    ASSERT_FALSE(pty.path().empty());
    std::uint64_t total = 0;
    {
        TtyPort tty;
        FakeAdapter adapter;
        tty.install(port::posix::open_tty(pty.path()));
        session(tty.port, tty.clock);
        ASSERT_FALSE(tty.port.line_fault());
        tty.port.com_close();
        total = adapter.calls();
    }
    RecordProperty("faults_injected", std::to_string(total + 1));
    for (std::uint64_t good = 0; good <= total; ++good) {
        SCOPED_TRACE("pulled after " + std::to_string(good) + " line calls");
        TtyPort tty;
        FakeAdapter adapter;
        const int fd = tty.install(port::posix::open_tty(pty.path()));
        ASSERT_TRUE(tty.port.is_open());
        adapter.pull_after(good, vanishing_errors[good % 3]);
        session(tty.port, tty.clock);
        EXPECT_EQ(tty.port.line_fault(), good < total);
        tty.port.com_close();
        ASSERT_EQ(adapter.closes(fd), 1);
        ASSERT_FALSE(descriptor_open(fd));
    }
}

}  // namespace

#pragma once
// A serial adapter with a virtual chain on its pins, behind a pseudo-terminal's
// descriptor: the POSIX backend's own calls (ioctl, write, tcdrain, its wait) are taken
// by the chain as a real adapter's driver would carry them. DTR and RTS come from
// TIOCMBIS/TIOCMBIC, break from TIOCSBRK/TIOCCBRK, a written 0x00 is one character at
// the rate the tty is set to, TIOCMGET reads the chain's inputs. The chain's adapter
// decides the levels at the pins (a TTL one inverts every line), its line-call time
// passes on the counter, and claiming the tty opens the chain, so that with the
// system's edges on the open raises DTR and RTS as Linux does. tcdrain returns at once,
// as on the drivers that report a byte sent while the chip still holds it (the
// backend's own wait must cover the character), unless told to wait for the wire.
#include "port/device_posix.h"
#include "sim/virtual_chain.h"
#include "timing/stepping_counter.h"

#include <cerrno>
#include <cstdint>
#include <deque>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

class FakeTty {
public:
    FakeTty(sim::VirtualChain& chain, timing::SteppingCounter& counter) : chain_(chain), counter_(counter)
    {
        current_ = this;
        port::posix::ioctl_hook = &FakeTty::ioctl;
        port::posix::close_hook = &FakeTty::close;
        port::posix::write_hook = &FakeTty::write;
        port::posix::drain_hook = &FakeTty::drain;
        port::posix::wait_hook = &FakeTty::wait;
    }
    ~FakeTty()
    {
        port::posix::ioctl_hook = saved_ioctl_;
        port::posix::close_hook = saved_close_;
        port::posix::write_hook = saved_write_;
        port::posix::drain_hook = saved_drain_;
        port::posix::wait_hook = saved_wait_;
        current_ = nullptr;
    }
    FakeTty(const FakeTty&) = delete;
    FakeTty& operator=(const FakeTty&) = delete;

    // tcdrain returns once the last character's stop bit has left, as on 8250, ftdi_sio
    // and cp210x.
    void drain_to_the_wire(bool on) { drain_to_the_wire_ = on; }
    // The next writes fail with these errors, one each, in order (0: nothing written).
    void fail_writes(std::deque<int> errors) { write_errors_ = std::move(errors); }
    // The next drains fail with these errors, one each, in order.
    void fail_drains(std::deque<int> errors) { drain_errors_ = std::move(errors); }

    struct Character {
        std::uint64_t start_ns;
        std::uint32_t rate;  // 0 when the tty's speed is none this fake knows
        termios settings;    // the tty's settings as the byte was written
    };
    const std::vector<Character>& characters() const { return characters_; }
    // Bytes written that were not a single 0x00.
    int other_writes() const { return other_writes_; }
    // Characters written while DTR, CLK in both wirings, was set.
    int characters_during_clk() const { return characters_during_clk_; }
    // Line calls made before the last character's stop bit had left.
    int calls_before_character_left() const { return calls_before_character_left_; }
    int writes() const { return writes_; }
    int drains() const { return drains_; }
    // DTR and RTS calls (TIOCMBIS, TIOCMBIC, TIOCMSET) seen so far.
    int modem_line_calls() const { return modem_line_calls_; }
    std::uint64_t waited_ns() const { return waited_ns_; }

    // The rate a speed code stands for, for the rates a test uses; 0 for others.
    static std::uint32_t rate_of(speed_t speed)
    {
        switch (speed) {
        case B50: return 50;
        case B1200: return 1200;
        case B9600: return 9600;
        case B19200: return 19200;
        case B115200: return 115200;
        default: return 0;
        }
    }

private:
    std::uint64_t now() { return timing::now_ns(counter_); }

    // A USB control transfer blocks its caller; the line changes as it returns.
    void spend_line_call()
    {
        if (const std::uint64_t call_ns = chain_.adapter().line_call_ns; call_ns > 0)
            pass(call_ns);
        if (now() < character_leaves_ns_)
            ++calls_before_character_left_;
    }
    void pass(std::uint64_t ns)
    {
        counter_.advance((ns * counter_.frequency_hz() + 999'999'999) / 1'000'000'000);
    }

    int drive(chip::Output line, bool set)
    {
        spend_line_call();
        if (!chain_.drive(line, set, now())) {
            errno = line == chip::Output::txd ? EPIPE : EIO;
            return -1;
        }
        if (line == chip::Output::dtr)
            dtr_set_ = set;
        if (line == chip::Output::rts)
            rts_set_ = set;
        return 0;
    }

    int modem_lines(unsigned long request, int bits)
    {
        ++modem_line_calls_;
        const bool set = request == TIOCMBIS;
        if ((bits & TIOCM_DTR) != 0 && drive(chip::Output::dtr, set) != 0)
            return -1;
        if ((bits & TIOCM_RTS) != 0 && drive(chip::Output::rts, set) != 0)
            return -1;
        return 0;
    }

    int inputs()
    {
        spend_line_call();
        const std::uint64_t t = now();
        return chain_.with_lock([t, this](sim::ChainModel& chain) {
            chain.settle(t);
            int bits = (dtr_set_ ? TIOCM_DTR : 0) | (rts_set_ ? TIOCM_RTS : 0);
            if (chain.input(chip::Input::cts)) bits |= TIOCM_CTS;
            if (chain.input(chip::Input::dsr)) bits |= TIOCM_DSR;
            if (chain.input(chip::Input::ri)) bits |= TIOCM_RNG;
            if (chain.input(chip::Input::dcd)) bits |= TIOCM_CAR;
            return bits;
        });
    }

    int answer(int fd, unsigned long request, void* argument)
    {
        switch (request) {
        case TIOCEXCL:
            // The system's edges of the open, where the chain makes them.
            dtr_set_ = rts_set_ = chain_.with_lock([t = now()](sim::ChainModel& chain) {
                chain.open(t);
                return chain.system_edges();
            });
            return ::ioctl(fd, request);
        case TIOCMBIS:
        case TIOCMBIC: return modem_lines(request, *static_cast<int*>(argument));
        case TIOCMSET: ++modem_line_calls_; errno = ENOTTY; return -1;
        case TIOCMGET: *static_cast<int*>(argument) = inputs(); return 0;
        case TIOCSBRK:
        case TIOCCBRK: return drive(chip::Output::txd, request == TIOCSBRK);
        default: return ::ioctl(fd, request, argument);
        }
    }

    ssize_t written(int fd, const void* data, std::size_t size)
    {
        ++writes_;
        if (!write_errors_.empty()) {
            const int error = write_errors_.front();
            write_errors_.pop_front();
            if (error == 0)
                return 0;
            errno = error;
            return -1;
        }
        if (size != 1 || *static_cast<const unsigned char*>(data) != 0) {
            ++other_writes_;
            return static_cast<ssize_t>(size);
        }
        spend_line_call();
        Character character{now(), 0, {}};
        if (::tcgetattr(fd, &character.settings) == 0)
            character.rate = rate_of(::cfgetospeed(&character.settings));
        if (dtr_set_)
            ++characters_during_clk_;
        characters_.push_back(character);
        // The start bit and eight zero bits at the break level, then the stop bit.
        const std::uint64_t bit_ns = character.rate == 0 ? 0 : 1'000'000'000ull / character.rate;
        if (!chain_.send_character(character.start_ns, character.start_ns + 9 * bit_ns)) {
            errno = EIO;
            return -1;
        }
        character_leaves_ns_ = character.start_ns + 10 * bit_ns;
        return 1;
    }

    int drained()
    {
        ++drains_;
        if (drain_to_the_wire_ && now() < character_leaves_ns_)
            pass(character_leaves_ns_ - now());
        if (drain_errors_.empty())
            return 0;
        errno = drain_errors_.front();
        drain_errors_.pop_front();
        return -1;
    }

    static int ioctl(int fd, unsigned long request, void* argument) { return current_->answer(fd, request, argument); }
    static int close(int fd)
    {
        current_->chain_.close(current_->now());
        return ::close(fd);
    }
    static ssize_t write(int fd, const void* data, std::size_t size) { return current_->written(fd, data, size); }
    static int drain(int) { return current_->drained(); }
    static void wait(std::uint64_t ns)
    {
        current_->waited_ns_ += ns;
        current_->pass(ns);
    }

    static inline FakeTty* current_ = nullptr;
    sim::VirtualChain& chain_;
    timing::SteppingCounter& counter_;
    port::posix::IoctlCall saved_ioctl_ = port::posix::ioctl_hook;
    port::posix::CloseCall saved_close_ = port::posix::close_hook;
    port::posix::WriteCall saved_write_ = port::posix::write_hook;
    port::posix::DrainCall saved_drain_ = port::posix::drain_hook;
    port::posix::WaitCall saved_wait_ = port::posix::wait_hook;
    std::deque<int> write_errors_;
    std::deque<int> drain_errors_;
    std::vector<Character> characters_;
    bool drain_to_the_wire_ = false;
    bool dtr_set_ = false;
    bool rts_set_ = false;
    std::uint64_t character_leaves_ns_ = 0;
    int other_writes_ = 0;
    int characters_during_clk_ = 0;
    int calls_before_character_left_ = 0;
    int writes_ = 0;
    int drains_ = 0;
    int modem_line_calls_ = 0;
    std::uint64_t waited_ns_ = 0;
};

}  // namespace testing_support

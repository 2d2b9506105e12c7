#include "port/device_posix.h"

#include "port/device_names.h"
#include "port/permission_hint.h"
#include "port/system_error_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace port {
namespace posix {
namespace {

int system_ioctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }
int system_close(int fd) { return ::close(fd); }

std::string console_list = "/sys/class/tty/console/active";
std::string tty_class = "/sys/class/tty";

std::string reason(int error) { return errno_text(error); }

std::string base_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opening a serial tty raises DTR and RTS: a clock edge and a load pulse on the chain.
// So a second copy of this program must be refused before it opens a port that the
// first is driving, and TIOCEXCL cannot do that (it acts only after the open, and not
// at all for root). The claim is an flock on a file named after the device.
std::string lock_directory = "/run/lock";

constexpr int no_claim = -1;  // the lock file could not be made: TIOCEXCL alone guards

// The claim's descriptor, no_claim, or -2 with errno = EBUSY when another holds it.
int claim(const std::string& path)
{
    std::string name = path;
    for (char& c : name)
        if (c == '/')
            c = '_';
    const std::string file = lock_directory + "/bodosvit" + name + ".lock";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return no_claim;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            return no_claim;
        errno = EBUSY;
        return -2;
    }
    return fd;
}

struct Rate {
    std::uint32_t baud;
    speed_t speed;
};
constexpr Rate standard_rates[] = {{115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200},
                                   {9600, B9600},     {4800, B4800},   {2400, B2400},   {1200, B1200},
                                   {600, B600},       {300, B300},     {200, B200},     {150, B150},
                                   {134, B134},       {110, B110},     {75, B75},       {50, B50}};

// The speed code of a rate character_rate gave.
speed_t speed_of(std::uint32_t rate)
{
    for (const Rate& standard : standard_rates)
        if (standard.baud == rate)
            return standard.speed;
    return B9600;
}

ssize_t system_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int system_drain(int fd) { return ::tcdrain(fd); }
void system_wait(std::uint64_t ns)
{
    timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// A USB adapter's frame or two beyond the character itself.
constexpr std::uint64_t character_margin_ns = 3'000'000;

// A tty left hung up (speed B0) opens with DTR and RTS down, and drivers raise both
// when the speed leaves B0. That happens here, as part of the open, where the system
// raises them on every other open; setting the character's rate in the middle of a
// command then never makes a CLK edge.
void leave_hang_up(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0 || ::cfgetospeed(&settings) != B0)
        return;
    ::cfsetospeed(&settings, B9600);
    ::cfsetispeed(&settings, B9600);
    ::tcsetattr(fd, TCSANOW, &settings);
}

class PosixTty final : public LineDevice {
public:
    PosixTty(int fd, int claim_fd, bool drain_reaches_wire)
        : fd_(fd), claim_fd_(claim_fd), drain_reaches_wire_(drain_reaches_wire)
    {
    }
    // The exclusive flag belongs to the tty, not to this descriptor: it would outlive the
    // close wherever the tty does (a pseudo-terminal whose master stays open) and keep
    // other users out. Closed exactly once, even when the adapter is gone and close
    // reports EIO: the descriptor is released whatever close returns.
    ~PosixTty() override
    {
        ioctl_hook(fd_, TIOCNXCL, nullptr);
        close_hook(fd_);
        if (claim_fd_ >= 0)
            ::close(claim_fd_);  // only once the port is closed may the next copy open it
    }
    PosixTty(const PosixTty&) = delete;
    PosixTty& operator=(const PosixTty&) = delete;

    bool set_dtr(bool on) override { return modem_bit(TIOCM_DTR, on); }
    bool set_rts(bool on) override { return modem_bit(TIOCM_RTS, on); }
    bool set_break(bool on) override { return ioctl_hook(fd_, on ? TIOCSBRK : TIOCCBRK, nullptr) == 0; }

    std::optional<std::uint32_t> modem_status() override
    {
        int bits = 0;
        if (ioctl_hook(fd_, TIOCMGET, &bits) != 0)
            return std::nullopt;
        std::uint32_t status = 0;
        if (bits & TIOCM_CTS) status |= ms_cts_on;
        if (bits & TIOCM_DSR) status |= ms_dsr_on;
        if (bits & TIOCM_RNG) status |= ms_ring_on;
        if (bits & TIOCM_CAR) status |= ms_rlsd_on;
        return status;
    }

    // LOAD in the wiring without break. The link sends it only between CLK pulses, with
    // CLK cleared, and the next line call comes only after this returns, so CLK never
    // moves while the character is on the wire. A failed write or drain is a failed
    // line call, as a refused ioctl is.
    bool send_zero_byte(std::uint32_t baud) override
    {
        const std::uint32_t rate = character_rate(baud);
        if (rate == 0 || (rate != rate_set_ && !set_rate(rate)))
            return false;
        if (!write_zero())
            return false;
        int drained = 0;
        while ((drained = drain_hook(fd_)) != 0 && errno == EINTR) {
        }
        // Others (ch341, pl2303, cdc-acm, any not known) may report the byte sent while
        // it is still in the chip.
        if (!drain_reaches_wire_)
            wait_hook(character_wait_ns(rate));
        return drained == 0;
    }

private:
    bool write_zero()
    {
        const unsigned char zero = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            ssize_t written = 0;
            while ((written = write_hook(fd_, &zero, 1)) < 0 && errno == EINTR) {
            }
            if (written == 1)
                return true;
            // The descriptor does not block: a full output queue waits for the wire once.
            if (written >= 0 || errno != EAGAIN || drain_hook(fd_) != 0)
                return false;
        }
        return false;
    }

    // Raw 8N1 at the rate, set once. Nothing here may move DTR or RTS: drivers raise or
    // drop both only when the speed leaves or reaches B0 (never set here, and taken off
    // at open), and hardware flow control would hand RTS to the driver and hold the
    // byte back on CTS, where DOUT may be wired. HUPCL stays as it was: it acts at close.
    bool set_rate(std::uint32_t rate)
    {
        termios settings{};
        if (::tcgetattr(fd_, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        const speed_t speed = speed_of(rate);
        if (::cfsetospeed(&settings, speed) != 0 || ::cfsetispeed(&settings, speed) != 0 ||
            ::tcsetattr(fd_, TCSANOW, &settings) != 0)
            return false;
        rate_set_ = rate;
        return true;
    }

    std::uint32_t rate_set_ = 0;

    // A refused call (ENOTTY where the line does not exist, EIO, ENXIO or ENODEV once
    // the adapter is gone) only returns false: the caller notes the fault and goes on.
    bool modem_bit(int bit, bool on) { return ioctl_hook(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }

    int fd_;
    int claim_fd_;
    bool drain_reaches_wire_;
};

}  // namespace

IoctlCall ioctl_hook = system_ioctl;
CloseCall close_hook = system_close;
WriteCall write_hook = system_write;
DrainCall drain_hook = system_drain;
WaitCall wait_hook = system_wait;

std::uint32_t character_rate(std::uint32_t baud)
{
    if (baud == 0)
        return 0;
    for (const Rate& standard : standard_rates)
        if (baud >= standard.baud)
            return standard.baud;
    return std::end(standard_rates)[-1].baud;
}

std::uint64_t character_wait_ns(std::uint32_t rate)
{
    return rate == 0 ? 0 : 10 * zero_byte_pulse_ns(rate) / 9 + character_margin_ns;
}

void set_console_list_path(std::string path) { console_list = std::move(path); }

void set_tty_class_path(std::string path) { tty_class = std::move(path); }

std::string tty_driver(const std::string& path)
{
    std::string device = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        device = resolved;
        std::free(resolved);
    }
    const std::string link = tty_class + "/" + base_name(device) + "/device/driver";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    return base_name(std::string(target, static_cast<std::size_t>(length)));
}

bool drain_reaches_wire(const std::string& driver)
{
    // The motherboard UART (serial8250, or "serial" on a PCI card) reports the transmitter
    // empty; ftdi_sio and cp210x ask the chip.
    for (const char* known : {"serial8250", "serial", "ftdi_sio", "cp210x"})
        if (driver == known)
            return true;
    return false;
}

void set_lock_directory(std::string path) { lock_directory = std::move(path); }

std::string active_console_named(const std::string& path)
{
    std::ifstream list(console_list);
    const std::string device = base_name(path);
    std::string name;
    while (list >> name)
        if (name == device)
            return name;
    return {};
}

Opened open_tty(const std::string& path)
{
    Opened result;
    // Toggling lines and sending a break on a console disturbs whoever reads it.
    if (const auto console = active_console_named(path); !console.empty()) {
        result.error = path + " je systémová konzole";
        return result;
    }
    // A missing device leaves no claim file behind.
    struct stat device {};
    if (::stat(path.c_str(), &device) != 0) {
        const int error = errno;
        result.error = error == ENOENT ? missing_port_text(reason(error)) : reason(error);
        return result;
    }
    const int claim_fd = claim(path);
    if (claim_fd == -2) {
        result.error = reason(EBUSY);
        return result;
    }
    auto release_claim = [claim_fd] {
        if (claim_fd >= 0)
            ::close(claim_fd);
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = open_refusal(errno, path);  // says what to do when it is a matter of permission
        release_claim();
        return result;
    }
    // TIOCEXCL keeps other programs out (root excepted); the lock on the tty itself
    // keeps out a second copy even where no claim file could be made.
    if (ioctl_hook(fd, TIOCEXCL, nullptr) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        close_hook(fd);
        release_claim();
        result.error = reason(error);
        return result;
    }
    leave_hang_up(fd);
    result.device = std::make_unique<PosixTty>(fd, claim_fd, drain_reaches_wire(tty_driver(path)));
    result.handle = fd;
    return result;
}

}  // namespace posix

Opened open_platform_port(const std::string& name)
{
    const auto path = device_path_for(name);
    if (!path) {
        Opened result;
        result.error = missing_port_text(errno_text(ENOENT));
        return result;
    }
    return posix::open_tty(*path);
}

}  // namespace port

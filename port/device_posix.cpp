#include "port/device_posix.h"

#include "port/device_names.h"
#include "port/permission_hint.h"
#include "port/system_error_text.h"

#include <cerrno>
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

class PosixTty final : public LineDevice {
public:
    PosixTty(int fd, int claim_fd) : fd_(fd), claim_fd_(claim_fd) {}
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

    // The rate is set the first time (raw 8N1, nothing else about the tty touched), the
    // byte written, and the wait covers the drivers whose tcdrain returns while the byte
    // is still in the adapter: the character's own time plus a USB frame's margin.
    bool send_zero_byte(std::uint32_t baud) override
    {
        if (baud != baud_set_ && !set_rate(baud))
            return false;
        const unsigned char zero = 0;
        if (::write(fd_, &zero, 1) != 1)
            return false;
        ::tcdrain(fd_);
        const std::uint64_t wait_ns = 10 * zero_byte_pulse_ns(baud) / 9 + character_margin_ns;
        timespec wait{static_cast<time_t>(wait_ns / 1'000'000'000), static_cast<long>(wait_ns % 1'000'000'000)};
        while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        return true;
    }

private:
    static constexpr std::uint64_t character_margin_ns = 2'000'000;

    bool set_rate(std::uint32_t baud)
    {
        termios settings{};
        if (::tcgetattr(fd_, &settings) != 0)
            return false;
        ::cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB);
        const speed_t speed = speed_of(baud);
        if (::cfsetospeed(&settings, speed) != 0 || ::cfsetispeed(&settings, speed) != 0 ||
            ::tcsetattr(fd_, TCSANOW, &settings) != 0)
            return false;
        baud_set_ = baud;
        return true;
    }

    // The nearest standard rate at or below the one asked for.
    static speed_t speed_of(std::uint32_t baud)
    {
        struct Rate {
            std::uint32_t baud;
            speed_t speed;
        };
        static constexpr Rate rates[] = {{115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200},
                                         {9600, B9600},     {4800, B4800},   {2400, B2400},   {1200, B1200},
                                         {600, B600},       {300, B300},     {150, B150},     {110, B110}};
        for (const Rate& rate : rates)
            if (baud >= rate.baud)
                return rate.speed;
        return B50;
    }

    std::uint32_t baud_set_ = 0;

    // A refused call (ENOTTY where the line does not exist, EIO, ENXIO or ENODEV once
    // the adapter is gone) only returns false: the caller notes the fault and goes on.
    bool modem_bit(int bit, bool on) { return ioctl_hook(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }

    int fd_;
    int claim_fd_;
};

}  // namespace

IoctlCall ioctl_hook = system_ioctl;
CloseCall close_hook = system_close;

void set_console_list_path(std::string path) { console_list = std::move(path); }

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
    result.device = std::make_unique<PosixTty>(fd, claim_fd);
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

#pragma once
// The POSIX serial backend's own knobs, for its tests.
#include "port/line_device.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace port::posix {

// Opens a tty by path as a port: no controlling terminal, no wait for carrier,
// exclusive use, termios left alone. Refuses a device that is an active console.
Opened open_tty(const std::string& path);

// Where the active consoles are listed ("/sys/class/tty/console/active").
void set_console_list_path(std::string path);

// Where the claim files that keep a second copy of the program off a port are made
// ("/run/lock").
void set_lock_directory(std::string path);

// The calls made on a descriptor the backend holds, so that a test can make them fail
// the way a pulled adapter does (EIO, ENXIO, ENODEV) and count the closes. They point
// at the system's own calls unless a test has put others in place.
using IoctlCall = int (*)(int fd, unsigned long request, void* argument);
using CloseCall = int (*)(int fd);
extern IoctlCall ioctl_hook;
extern CloseCall close_hook;
// The character that makes LOAD in the wiring without break: its write, the wait until
// the driver says it has left (tcdrain), and the wait on top for drivers that say so
// early. A test's wait lets its own clock pass instead of sleeping.
using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
using DrainCall = int (*)(int fd);
using WaitCall = void (*)(std::uint64_t ns);
extern WriteCall write_hook;
extern DrainCall drain_hook;
extern WaitCall wait_hook;

// Where the kernel's ttys are listed, each with its device's driver
// ("/sys/class/tty").
void set_tty_class_path(std::string path);
// The kernel driver behind a tty ("ftdi_sio", "ch341-uart"), found through its device
// path, links followed; empty when it cannot be told.
std::string tty_driver(const std::string& path);
// Whether that driver's tcdrain returns only once the last byte has left the wire, so
// that no wait is needed on top; false for a driver not known to.
bool drain_reaches_wire(const std::string& driver);

// The rate a character is sent at when `baud` is asked for: the nearest standard rate
// at or below it (50 at the least; 0 for 0, which sends nothing).
std::uint32_t character_rate(std::uint32_t baud);
// How long the sender waits after a driver not known to drain to the wire reports the
// character sent: the whole character (start bit, eight data bits, stop bit) at that
// rate, and a margin for a USB adapter that still holds it.
std::uint64_t character_wait_ns(std::uint32_t rate);

// The console named in the list that the path is, if any ("ttyS0").
std::string active_console_named(const std::string& path);

}  // namespace port::posix

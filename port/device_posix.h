#pragma once
// The POSIX serial backend's own knobs, for its tests.
#include "port/line_device.h"

#include <string>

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

// The console named in the list that the path is, if any ("ttyS0").
std::string active_console_named(const std::string& path);

}  // namespace port::posix

#pragma once
// What to tell someone whom the system refused a serial device: the system's reason and,
// when it is a matter of permission, what to do about it on this system.
#include <string>

namespace port {

// What is known about a device and the user who asked for it.
struct DeviceAccess {
    std::string path;                // "/dev/ttyUSB0"
    std::string group;               // the group that owns the device; empty when unknown
    bool group_is_root = false;      // joining the root group is no answer
    bool group_may_open = false;     // the device's mode lets its group read and write
    bool in_group_now = false;       // this process already has the group
    bool in_group_at_login = false;  // the user is listed in it: it comes with the next login
    std::string user;                // the login name; empty when unknown
};

// The status text for an open refused with errno `error`: the system's reason, and for
// EACCES or EPERM what the user can do.
std::string refusal_text(int error, const DeviceAccess& access);

// The facts above for the device at `path` and the user running this process.
DeviceAccess device_access(const std::string& path);

// refusal_text for an open of `path` that just failed; the facts are looked up only for a
// refusal of permission.
std::string open_refusal(int error, const std::string& path);

}  // namespace port

#pragma once
// What a port name stands for on this machine, found without opening any device:
// opening a tty raises DTR and RTS, which clocks and loads a wired chain, and a
// console must not be touched at all.
#include <string>
#include <string_view>
#include <vector>

namespace port {

enum class PortState {
    missing,  // no such device
    console,  // an active system console: refused
    busy,     // another process holds it open, or a lock file claims it
    free,     // there, and nobody is known to hold it
    virtual_chain,
};

struct PortSurvey {
    std::string name;    // as the panel names it: "USB0", "SIM3"
    std::string device;  // "/dev/ttyUSB0"; empty for a virtual port
    PortState state = PortState::missing;
    std::string holder;  // who holds a busy port ("1234 minicom"), if known
};

// Every name a port can be opened by here, in the order the panel documents them.
std::vector<std::string> port_names();

// The state of the port a name stands for; a name with no device reads as missing.
PortSurvey survey_port(std::string_view name);

// The same for a device path, for the tests: `proc` is where the processes are listed
// ("/proc"), `lock_directories` where UUCP lock files ("LCK..ttyUSB0") are looked for.
PortSurvey survey_device(const std::string& path, const std::string& proc,
                         const std::vector<std::string>& lock_directories);

}  // namespace port

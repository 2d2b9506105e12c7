#pragma once
// What the panel and the command line remember between runs, as typed values: the
// panel's port setting and module count, the recent pattern files, and what each port
// is wired and set up for, by port name. Missing values are the defaults.
#include "chip/hookup.h"
#include "chip/lines.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace settings {

// What is remembered for one port, by its name ("COM3", "/dev/ttyUSB0", "SIM4").
// A new setting is a member here and its line in port_fields below.
struct PortSettings {
    chip::Input dout = chip::Input::cts;  // the input the last module's DOUT is wired to
    // How its modules are mounted as one display, as --arrangement spells it ("4x2-serpentine");
    // empty when none was chosen. Read by whoever uses it, which refuses a spoiled one.
    std::string arrangement;
    chip::WiringKind wiring = chip::WiringKind::standard;
    chip::Levels levels;
    chip::PulseTiming timing;

    // How the port drives its chain: wiring, input, levels and timing together.
    chip::Hookup hookup() const { return {chip::wiring_of(wiring, dout), levels, timing}; }
    void set_hookup(const chip::Hookup& hookup);

    bool operator==(const PortSettings&) const = default;
};

// One remembered value: its key in the file and the member that holds it.
template <class Owner, class Value> struct Field {
    const char* key;
    Value Owner::*member;
};

inline constexpr auto port_fields = std::tuple{
    Field<PortSettings, chip::Input>{"dout", &PortSettings::dout},
    Field<PortSettings, std::string>{"arrangement", &PortSettings::arrangement},
    Field<PortSettings, chip::WiringKind>{"wiring", &PortSettings::wiring},
    Field<PortSettings, chip::Levels>{"levels", &PortSettings::levels},
    Field<PortSettings, chip::PulseTiming>{"timing", &PortSettings::timing},
};

struct Settings {
    static constexpr std::size_t recent_limit = 6;
    static constexpr int most_modules = 99'999;  // what the POČET IO box can hold

    std::optional<std::string> port;  // the panel's port setting text, "COM1:9600,N,8,1"
    std::optional<int> modules;       // the panel's POČET IO, 0 .. most_modules
    std::vector<std::string> recent_patterns;  // most recent first, UTF-8 paths
    std::map<std::string, PortSettings> ports;

    // The port's remembered settings, the defaults for a port never set up.
    PortSettings port_settings(const std::string& name) const;
    void set_port_settings(const std::string& name, const PortSettings& port_settings);
    // Puts a pattern file first in the recent list, once, keeping recent_limit.
    void remember_pattern(const std::string& path);

    bool operator==(const Settings&) const = default;
};

}  // namespace settings

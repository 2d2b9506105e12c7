#pragma once
// How the port drives its chain, from the command line: --wiring, --levels, --invert,
// --input and --timing, each laid over what the settings file remembers for the port.
// An option given wins for this run; what was not given stays as remembered.
#include "chip/hookup.h"
#include "chip/lines.h"
#include "settings/settings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
class Validator;
}

namespace cli {

// They hold for a whole run, so a script's line cannot give them.
inline constexpr std::array<std::string_view, 5> hookup_option_names = {"--wiring", "--levels", "--invert",
                                                                       "--input", "--timing"};

// What the options said, only those given.
struct HookupOptions {
    std::optional<chip::WiringKind> wiring;
    std::optional<chip::LevelPreset> preset;
    std::optional<chip::Levels> inversion;  // its two inversions only
    std::optional<chip::Input> input;
    std::optional<std::string> timing;  // as typed: a pulse alone keeps the gap it is laid over

    // `port` with what was given in place of what it held.
    settings::PortSettings over(settings::PortSettings port) const;
    // `port` with what was given put back to the defaults: what the rest owes to `port`.
    settings::PortSettings unless_given(settings::PortSettings port) const;
};

// "standard" or "no-break", for --wiring and the virtual bench's --sim-wiring.
CLI::Validator wiring_names();

// Adds the options to `app`, in a group of their own; parsing fills `options`.
void add_hookup_options(CLI::App& app, HookupOptions& options);

// The settings of `hookup` that are not the defaults, as the options that give them
// ("--wiring no-break --levels ttl --input dsr"); empty when all are the defaults.
std::string hookup_options_text(const chip::Hookup& hookup);

}  // namespace cli

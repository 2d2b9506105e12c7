// on, off, decode, matrix, scan: the panel's configuration buttons, one word for every
// module. One file for the five, since each is a register and a value and nothing more.
#include "chip/registers.h"
#include "cli/module_targets.h"
#include "cli/subcommand.h"

namespace cli::subcommands {
namespace {

template <std::uint8_t register_address, std::uint8_t value>
ActionMaker define(CLI::App&)
{
    return [] { return broadcast(register_address, value); };
}

}  // namespace

extern const Subcommand on{"on", "DISPLEJ ZAP: Shutdown 1 do všech modulů.", define<chip::reg::shutdown, 1>};
extern const Subcommand off{"off", "DISPLEJ VYP: Shutdown 0 do všech modulů (registry zůstanou).",
                            define<chip::reg::shutdown, 0>};
extern const Subcommand decode{"decode", "DISP.ZNAK: Decode Mode 0xFF (kód B na všech číslicích) do všech modulů.",
                               define<chip::reg::decode_mode, 0xFF>};
extern const Subcommand matrix{"matrix", "DISP.MATICE: Decode Mode 0 (bez dekódování, matice) do všech modulů.",
                               define<chip::reg::decode_mode, 0>};
extern const Subcommand scan{"scan", "POČET SLOUPCŮ: Scan Limit 7 (všech osm číslic či sloupců) do všech modulů.",
                             define<chip::reg::scan_limit, 7>};

}  // namespace cli::subcommands

// test on|off: the Display Test register of every module.
#include "chip/registers.h"
#include "cli/module_targets.h"
#include "cli/subcommand.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

ActionMaker define(CLI::App& command)
{
    auto state = std::make_shared<std::string>();
    command.add_option("on|off", *state, "on: všechny LED svítí naplno; off: zpět k registrům.")
        ->required()
        ->type_name("")
        ->check(one_of({"on", "off"}, "on nebo off"));
    return [state] { return broadcast(chip::reg::display_test, *state == "on" ? 1 : 0); };
}

}  // namespace

extern const Subcommand test{"test", "TEST DISPLEJE: Display Test 1 (on) nebo 0 (off) do všech modulů.", define};

}  // namespace cli::subcommands

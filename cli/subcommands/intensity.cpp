// intensity: the Intensity register of every module, or of one.
#include "chain/module_commands.h"
#include "cli/module_targets.h"
#include "cli/subcommand.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace cli::subcommands {
namespace {

struct IntensityArgs {
    unsigned level = 0;
    unsigned module = 0;
};

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<IntensityArgs>();
    command.add_option("JAS", args->level, "Jas 0–15.")->required()->type_name("")->transform(number_in(0, 15));
    add_module_option(command, args->module, "Jen modulu MODUL (ostatní se nezmění); jinak všem.");
    return [args] {
        return [a = *args](Session& session) {
            return write_words(session, a.module, {chain::intensity_word(a.level)});
        };
    };
}

}  // namespace

extern const Subcommand intensity{
    "intensity", "JAS: registr Intensity (0x0A), 0 nejtmavší až 15, všem modulům nebo jednomu.", define};

}  // namespace cli::subcommands

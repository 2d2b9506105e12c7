// pattern: an 8 × 8 picture from a file into one module's digit registers, or every
// module's, turned and mirrored as the chain window would.
#include "chain/module_commands.h"
#include "chain/pattern.h"
#include "chain/pattern_file.h"
#include "cli/exit_codes.h"
#include "cli/module_targets.h"
#include "cli/session.h"
#include "cli/subcommand.h"
#include "cli/usage_errors.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

struct PatternArgs {
    std::string file;
    unsigned module = 0;
    bool all = false;
    std::string degrees = "0";
    bool mirror = false;
};

int send_pattern(Session& session, const PatternArgs& a)
{
    // The target first: a usage error before any file is read.
    if (a.module != 0 && !chain_reaching(session, a.module))
        return exit_code::usage;
    const chain::PatternRead read = chain::load_pattern_file(a.file);
    if (!read.pattern)
        return session.fail(exit_code::file_error, "OBRAZEC " + a.file + ": " + chain::describe(read.error));
    const auto orientation = chain::Orientation::of_degrees(std::stoi(a.degrees), a.mirror);
    return write_words(session, a.module, chain::pattern_words(chain::oriented(*read.pattern, *orientation)));
}

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<PatternArgs>();
    command.add_option("SOUBOR", args->file, "Soubor s obrazcem (jako OBRAZEC → ULOŽIT OBRAZEC).")
        ->required()
        ->type_name("");
    CLI::Option* module = add_module_option(command, args->module, "Do modulu MODUL (ZÁPIS DO IO Č.).");
    CLI::Option* all = command.add_flag("-a,--all", args->all, "Do všech modulů (--modules, POČET IO).");
    module->excludes(all);
    command
        .add_option("--rotate", args->degrees,
                    "NATOČENÍ MODULŮ: obrazec se otočí o 90, 180 nebo 270° po směru hodinových ručiček (po "
                    "zrcadlení, je-li i --mirror).")
        ->type_name("STUPNĚ")
        ->check(one_of({"0", "90", "180", "270"}, "90, 180 nebo 270"));
    command.add_flag("--mirror", args->mirror, "NATOČENÍ MODULŮ: obrazec se zrcadlí zleva doprava.");
    return [args]() -> Action {
        if (args->module == 0 && !args->all)
            throw UsageError("chybí --module MODUL nebo --all");
        return [a = *args](Session& session) { return send_pattern(session, a); };
    };
}

}  // namespace

extern const Subcommand pattern{"pattern",
                                "ODESLAT OBRAZEC: obrazec 8 × 8 ze souboru do registrů číslic 1–8 jednoho modulu "
                                "(ostatní se nezmění), nebo všech. Soubor: 8 řádků po 8 znacích, # svítí, . nesvítí, "
                                "horní řádek první.",
                                define};

}  // namespace cli::subcommands

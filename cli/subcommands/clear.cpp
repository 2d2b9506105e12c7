// clear: every digit register of every module to 0, nothing else.
#include "chain/commands.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/subcommand.h"

namespace cli::subcommands {
namespace {

int clear_all(Session& session)
{
    const auto modules = session.module_count();
    if (!modules)
        return exit_code::usage;
    return session.run_chain([passes = std::uint64_t{*modules}](chain::Link& link) {
        chain::clear_digits(link, passes);
    });
}

ActionMaker define(CLI::App&)
{
    return [] { return Action(clear_all); };
}

}  // namespace

extern const Subcommand clear{"clear", "VYPNOUT LED: registry číslic 0–7 všech modulů na 0.", define};

}  // namespace cli::subcommands

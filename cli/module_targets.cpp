#include "cli/module_targets.h"

#include "chain/commands.h"
#include "chain/self_test_text.h"
#include "cli/exit_codes.h"
#include "cli/session.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

namespace cli {

Action broadcast(std::uint8_t register_address, std::uint8_t value)
{
    return [register_address, value](Session& session) {
        const auto modules = session.module_count();
        if (!modules)
            return exit_code::usage;
        return session.run_chain([register_address, value, passes = std::uint64_t{*modules}](chain::Link& link) {
            chain::broadcast(link, register_address, value, passes);
        });
    };
}

std::optional<unsigned> chain_reaching(Session& session, unsigned module)
{
    const auto modules = session.module_count();
    if (!modules)
        return std::nullopt;
    if (!chain::in_chain(module, *modules)) {
        session.fail(exit_code::usage, "--module " + std::to_string(module) +
                                           ": za koncem řetězce (" +
                                           chain::modules_text(static_cast<int>(*modules)) + ")");
        return std::nullopt;
    }
    return modules;
}

int write_words(Session& session, unsigned module, std::vector<chain::Word> words)
{
    const auto modules = module == 0 ? session.module_count() : chain_reaching(session, module);
    if (!modules)
        return exit_code::usage;
    return session.run_chain([module, modules = std::uint64_t{*modules}, words = std::move(words)](chain::Link& link) {
        if (module == 0)
            chain::write_all(link, modules, words);
        else
            chain::write_module(link, module, modules, words);
    });
}

CLI::Option* add_module_option(CLI::App& command, unsigned& module, const std::string& description)
{
    return command.add_option("-M,--module", module, description)
        ->type_name("MODUL")
        ->transform(number_in(1, max_modules));
}

}  // namespace cli

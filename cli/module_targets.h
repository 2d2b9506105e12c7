#pragma once
// How a subcommand reaches the modules: every module, or one of them with No-Ops for
// the others, within the chain's length (--modules, POČET IO).
#include "chain/module_commands.h"
#include "cli/subcommand.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}

namespace cli {

// One word for every module, as many passes as there are modules: the panel's
// configuration buttons.
Action broadcast(std::uint8_t register_address, std::uint8_t value);

// The chain's length when `module` is in it; none, with the usage error said, when it
// is not or the length is not known.
std::optional<unsigned> chain_reaching(Session& session, unsigned module);

// The words into module `module` alone (0: every module), No-Ops for the others.
int write_words(Session& session, unsigned module, std::vector<chain::Word> words);

// -M/--module M, 1..max_modules.
CLI::Option* add_module_option(CLI::App& command, unsigned& module, const std::string& description);

}  // namespace cli

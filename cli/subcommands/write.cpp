// write: one register of one module; the others get No-Ops and keep what they hold.
#include "cli/module_targets.h"
#include "cli/subcommand.h"
#include "cli/validators.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace cli::subcommands {
namespace {

struct WriteArgs {
    unsigned module = 0;
    unsigned address = 0;
    unsigned value = 0;
};

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<WriteArgs>();
    add_module_option(command, args->module, "Modul 1 (u portu) až --modules (ZÁPIS DO IO Č.).")->required();
    command
        .add_option("REGISTR", args->address,
                    "Registr 0–15: 1–8 číslice 0–7, 9 dekódování, 10 jas, 11 počet číslic, 12 provoz, 15 test "
                    "displeje.")
        ->required()
        ->type_name("")
        ->transform(number_in(0, 15));
    command.add_option("HODNOTA", args->value, "Hodnota 0–255.")
        ->required()
        ->type_name("")
        ->transform(number_in(0, 255));
    return [args] {
        return [w = *args](Session& session) {
            return write_words(session, w.module,
                               {{static_cast<std::uint8_t>(w.address), static_cast<std::uint8_t>(w.value)}});
        };
    };
}

}  // namespace

extern const Subcommand write{"write",
                              "POTVRZENÍ DAT: zapíše hodnotu do jednoho registru jednoho modulu; ostatní moduly "
                              "dostanou No-Op a nezmění se. Čísla desítkově nebo šestnáctkově (0x0C).",
                              define};

}  // namespace cli::subcommands

// text: up to eight Code B characters on one seven-segment module.
#include "chain/code_b_text.h"
#include "chain/module_commands.h"
#include "cli/module_targets.h"
#include "cli/subcommand.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace cli::subcommands {
namespace {

struct TextArgs {
    std::string text;
    unsigned module = 0;
    bool keep_decoding = false;
};

ActionMaker define(CLI::App& command)
{
    auto args = std::make_shared<TextArgs>();
    command
        .add_option("TEXT", args->text,
                    "Text; s mezerami v uvozovkách. Začíná-li - a není to číslo, dejte ho na konec za -- (text -M 1 "
                    "-- -E).")
        ->required()
        ->type_name("")
        ->check(CLI::Validator(
            [](std::string& typed) -> std::string { return chain::describe_refusal(chain::code_b_text(typed)); },
            ""));
    add_module_option(command, args->module, "Do modulu MODUL (ZÁPIS DO IO Č.).")->required();
    command.add_flag("--no-decode", args->keep_decoding,
                     "Nezapne dekódování Code B (Decode Mode zůstane, jak je); jinak se zapne na všech číslicích.");
    return [args] {
        return [a = *args](Session& session) {
            return write_words(session, a.module, chain::text_words(chain::code_b_text(a.text), !a.keep_decoding));
        };
    };
}

}  // namespace

extern const Subcommand text{"text",
                             "TEXT NA SEDMISEGMENTOVÝ MODUL: nejvýš 8 znaků písmem Code B (0–9, -, E, H, L, P, "
                             "mezera; tečka rozsvítí desetinnou tečku znaku před ní) na jeden modul, první znak na "
                             "levé číslici. Ostatní moduly se nezmění.",
                             define};

}  // namespace cli::subcommands

#include "panel/module_sends.h"

#include "panel/module_choice.h"
#include "panel/terminal.h"

#include <variant>

namespace panel {
namespace {

QString refused(Terminal& terminal, const Refusal& refusal)
{
    const QString why = QString::fromStdString(refusal.text);
    terminal.show_verdict(why);
    return why;
}

}  // namespace

std::optional<QString> send_to_target(Terminal& terminal, std::vector<chain::Word> words)
{
    const auto choice = module_choice(terminal.ic_count(), terminal.target_ic());
    if (const auto* refusal = std::get_if<Refusal>(&choice))
        return refused(terminal, *refusal);
    const ModuleChoice named = std::get<ModuleChoice>(choice);
    terminal.forget_hand_entry();  // these words push the hand-entered bytes out of the chain
    terminal.run([words = std::move(words), named](chain::Link& link) {
        chain::write_module(link, named.module, named.modules, words);
    });
    return std::nullopt;
}

std::optional<QString> send_to_every_module(Terminal& terminal, std::vector<chain::Word> words)
{
    const auto count = module_count(terminal.ic_count());
    if (const auto* refusal = std::get_if<Refusal>(&count))
        return refused(terminal, *refusal);
    terminal.forget_hand_entry();
    terminal.run([words = std::move(words), modules = std::get<std::uint64_t>(count)](chain::Link& link) {
        chain::write_all(link, modules, words);
    });
    return std::nullopt;
}

}  // namespace panel

/*
 * Checks the form's module numbers, then hands the write to context.run with a status
 * confirmation. On a refusal or a declined run it returns the text shown; on success it returns
 * nothing.
 */
#include "panel/module_sends.h"

#include "panel/form_commands.h"
#include "panel/module_choice.h"
#include "panel/panel_context.h"
#include "panel/status_line.h"

#include <variant>

namespace panel {
namespace {

QString refused(const PanelContext& context, const Refusal& refusal)
{
    // The same text goes to the status line and back to the caller.
    const QString why = QString::fromStdString(refusal.text);
    context.status.show(why);
    return why;
}

}  // namespace

std::optional<QString> send_to_target(const PanelContext& context, std::vector<chain::Word> words, const QString& what)
{
    const auto choice = context.form_commands.numbers().choice();
    if (const auto* refusal = std::get_if<Refusal>(&choice))
        return refused(context, *refusal);
    const ModuleChoice named = std::get<ModuleChoice>(choice);
    // A false answer from run returns the port-not-open text and keeps the hand entry.
    if (!context.run([words = std::move(words),
                      named](chain::Link& link) { chain::write_module(link, named.module, named.modules, words); },
                     {}, {what, to_module(named.module)}))
        return QString::fromUtf8(port_not_open_text);
    context.form_commands.forget_hand_entry();  // these words push the hand-entered bytes out of the chain
    return std::nullopt;
}

std::optional<QString> send_to_every_module(const PanelContext& context, std::vector<chain::Word> words,
                                            const QString& what)
{
    // Only the count matters here: a bad target does not stop a write to every module.
    const auto& count = context.form_commands.numbers().modules;
    if (const auto* refusal = std::get_if<Refusal>(&count))
        return refused(context, *refusal);
    const std::uint64_t modules = std::get<std::uint64_t>(count);
    if (!context.run([words = std::move(words), modules](chain::Link& link) { chain::write_all(link, modules, words); }, {},
                     {what, to_every_module(modules)}))
        return QString::fromUtf8(port_not_open_text);
    // As with one module, a sent write clears the hand-entered word.
    context.form_commands.forget_hand_entry();
    return std::nullopt;
}

}  // namespace panel

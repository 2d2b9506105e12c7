#include "cli/usage_errors.h"

#include "cli/registry.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

namespace cli {
namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// The chosen subcommand first, then the program: where an option is looked for.
std::vector<const CLI::App*> scopes(const CLI::App& app)
{
    std::vector<const CLI::App*> apps;
    for (const CLI::App* chosen : app.get_subcommands())
        apps.push_back(chosen);
    apps.push_back(&app);
    return apps;
}

const CLI::Option* first_option(const CLI::App& app, const std::function<bool(const CLI::Option&)>& wanted)
{
    for (const CLI::App* scope : scopes(app))
        for (const CLI::Option* option : scope->get_options())
            if (option->get_group() != "" && wanted(*option))
                return option;
    return nullptr;
}

// An option word as typed ("--show", "-M", "--mirror=yes"), the option it names and the
// value given after '=', if any.
struct TypedOption {
    const CLI::Option* option = nullptr;
    std::optional<std::string> attached;
    bool last = false;  // nothing, or another option, follows it
};

std::vector<TypedOption> typed_options(const CLI::App& app, const std::vector<std::string>& typed)
{
    std::vector<TypedOption> found;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        const std::string& word = typed[k];
        if (word.size() < 2 || word[0] != '-' || word == "--")
            continue;
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        for (const CLI::App* scope : scopes(app)) {
            const CLI::Option* option = scope->get_option_no_throw(name);
            if (!option)
                continue;
            TypedOption entry{option, std::nullopt, k + 1 == typed.size() || typed[k + 1].rfind('-', 0) == 0};
            if (equals != std::string::npos)
                entry.attached = word.substr(equals + 1);
            found.push_back(entry);
            break;
        }
    }
    return found;
}

std::string missing(const CLI::App& app)
{
    if (const CLI::Option* option =
            first_option(app, [](const CLI::Option& o) { return o.get_required() && o.count() == 0; }))
        return "chybí " + option->get_name();
    if (app.get_subcommands().empty()) {
        const auto extras = app.remaining();
        return extras.empty() ? "chybí příkaz (" + subcommand_list(Place::command_line) + ")"
                              : "neznámý příkaz: " + extras.front();
    }
    return "chybí povinný argument";
}

std::string value_count(const CLI::App& app, const std::vector<std::string>& typed)
{
    for (const TypedOption& entry : typed_options(app, typed)) {
        if (entry.attached && entry.option->get_expected_max() == 0)
            return entry.option->get_name() + ": nebere hodnotu";
        if (!entry.attached && entry.last && entry.option->get_expected_min() > 0 && entry.option->count() == 0)
            return entry.option->get_name() + ": chybí hodnota";
    }
    return "špatný počet hodnot";
}

std::string conversion(const CLI::App& app, const std::vector<std::string>& typed)
{
    for (const TypedOption& entry : typed_options(app, typed))
        if (entry.attached)
            return entry.option->get_name() + ": nelze převést \"" + *entry.attached + "\"";
    return "hodnotu nelze převést";
}

std::string conflict(const CLI::App& app, bool excludes)
{
    std::string said;
    first_option(app, [&](const CLI::Option& option) {
        if (option.count() == 0)
            return false;
        for (const CLI::Option* other : excludes ? option.get_excludes() : option.get_needs())
            if ((other->count() > 0) == excludes) {
                said = option.get_name() + (excludes ? " nelze spolu s " : " vyžaduje ") + other->get_name();
                return true;
            }
        return false;
    });
    return said.empty() ? "tyto volby spolu nejdou" : said;
}

}  // namespace

std::string usage_message(const CLI::ParseError& error, const CLI::App& app, const std::vector<std::string>& typed)
{
    // Ours, and an option's name with what its check said: Czech already.
    if (dynamic_cast<const UsageError*>(&error) || dynamic_cast<const CLI::ValidationError*>(&error))
        return error.what();
    const bool chosen = !app.get_subcommands().empty();
    switch (static_cast<CLI::ExitCodes>(error.get_exit_code())) {
    case CLI::ExitCodes::ExtrasError: {
        const auto extras = app.remaining(true);
        if (!chosen)
            return "neznámý příkaz: " + (extras.empty() ? std::string() : extras.front());
        return (extras.size() > 1 ? "nečekané argumenty: " : "nečekaný argument: ") + joined(extras);
    }
    case CLI::ExitCodes::RequiredError: return missing(app);
    case CLI::ExitCodes::ArgumentMismatch: return value_count(app, typed);
    case CLI::ExitCodes::ConversionError: return conversion(app, typed);
    case CLI::ExitCodes::ExcludesError: return conflict(app, true);
    case CLI::ExitCodes::RequiresError: return conflict(app, false);
    default: break;
    }
    return "chybné zadání";
}

}  // namespace cli

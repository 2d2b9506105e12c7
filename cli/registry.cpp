#include "cli/registry.h"

#include "cli/help_format.h"
#include "cli/hookup_options.h"
#include "cli/session.h"
#include "cli/usage_errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iterator>

// The table: one line a subcommand, in the order the help lists them, each naming the
// Subcommand its own file in cli/subcommands/ defines.
#define BODOSVIT_SUBCOMMANDS(X) \
    X(ports)                    \
    X(on)                       \
    X(off)                      \
    X(decode)                   \
    X(matrix)                   \
    X(scan)                     \
    X(test)                     \
    X(clear)                    \
    X(write)                    \
    X(pattern)                  \
    X(text)                     \
    X(matrix_text)              \
    X(frame)                    \
    X(frames)                   \
    X(intensity)                \
    X(selftest)                 \
    X(run)

namespace cli {
namespace subcommands {
#define BODOSVIT_DECLARE(name) extern const Subcommand name;
BODOSVIT_SUBCOMMANDS(BODOSVIT_DECLARE)
#undef BODOSVIT_DECLARE
}  // namespace subcommands

namespace {

#define BODOSVIT_ADDRESS(name) &subcommands::name,
const Subcommand* const table[] = {BODOSVIT_SUBCOMMANDS(BODOSVIT_ADDRESS)};
#undef BODOSVIT_ADDRESS

bool usable(const Subcommand& subcommand, Place place) { return place == Place::command_line || subcommand.in_scripts; }

std::vector<std::string> reversed(std::vector<std::string> words)
{
    std::reverse(words.begin(), words.end());
    return words;
}

}  // namespace

std::span<const Subcommand* const> subcommand_table() { return table; }

bool is_subcommand(std::string_view word, Place place)
{
    return std::any_of(std::begin(table), std::end(table), [&](const Subcommand* subcommand) {
        return subcommand->name == word && usable(*subcommand, place);
    });
}

std::string subcommand_list(Place place)
{
    std::string list;
    for (const Subcommand* subcommand : table)
        if (usable(*subcommand, place))
            list += (list.empty() ? "" : ", ") + std::string(subcommand->name);
    return list;
}

void add_subcommands(CLI::App& app, std::vector<Action>& actions, Place place)
{
    for (const Subcommand* subcommand : table) {
        if (!usable(*subcommand, place))
            continue;
        CLI::App* command = app.add_subcommand(subcommand->name, subcommand->description);
        command->group("PŘÍKAZY");
        command->get_help_ptr()->group("VOLBY");
        command->callback([&actions, make = subcommand->define(*command)] { actions.push_back(make()); });
    }
}

ScriptLine parse_script_line(const std::vector<std::string>& words)
{
    ScriptLine parsed;
    if (words.empty() || !is_subcommand(words.front(), Place::script)) {
        parsed.error = "neznámý příkaz: " + (words.empty() ? std::string() : words.front());
        return parsed;
    }
    CLI::App line_app("", program_name);
    configure_help(line_app);
    std::vector<Action> actions;
    add_subcommands(line_app, actions, Place::script);
    line_app.require_subcommand(1, 1);
    try {
        line_app.parse(reversed(words));
        parsed.action = actions.front();
    } catch (const CLI::CallForHelp&) {
        parsed.action = nullptr;
        parsed.help = line_app.help();
    } catch (const CLI::ParseError& error) {
        parsed.action = nullptr;
        parsed.error = usage_message(error, line_app, words);
        for (const std::string& word : words)
            if (std::find(hookup_option_names.begin(), hookup_option_names.end(), word.substr(0, word.find('='))) !=
                hookup_option_names.end()) {
                parsed.error += " (" + word.substr(0, word.find('=')) +
                                " platí pro celý běh: patří na příkazovou řádku před run)";
                break;
            }
    }
    return parsed;
}

}  // namespace cli

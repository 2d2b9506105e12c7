#pragma once
// The subcommands, in one table that the command line, its help and the lines of a
// `run` file all read.
#include "cli/subcommand.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace cli {

// Where subcommands are typed: after the program's name, or on a line of a `run` file.
enum class Place { command_line, script };

// Every subcommand, in the order the help lists them.
std::span<const Subcommand* const> subcommand_table();

// Whether `word` names a subcommand usable there, and all their names with commas.
bool is_subcommand(std::string_view word, Place place);
std::string subcommand_list(Place place);

// Adds the subcommands usable there to `app`; each one parsed adds its action to
// `actions`, in the order they were typed.
void add_subcommands(CLI::App& app, std::vector<Action>& actions, Place place);

// A line of a script, split into words, read as a subcommand: exactly one of the action
// to run, the help it asked for, or what is wrong with it (in Czech).
struct ScriptLine {
    Action action;
    std::string help;
    std::string error;
};
ScriptLine parse_script_line(const std::vector<std::string>& words);

}  // namespace cli

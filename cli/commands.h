#pragma once
// The subcommands a command line and a line of a script share, each setting the action
// to run once its arguments have parsed.
#include <cstdint>
#include <functional>
#include <string>

namespace CLI {
class App;
class Validator;
}

namespace cli {

class Session;
using Action = std::function<int(Session&)>;

// Czech help labels and the help flag; before any option or subcommand is added, so
// that subcommands take them over.
void configure_help(CLI::App& app);

// A whole number in min..max, decimal or 0x hexadecimal; handed on in decimal.
CLI::Validator number_in(std::uint64_t min, std::uint64_t max);

// ports, on, off, decode, matrix, scan, test, clear, write, pattern, text, intensity,
// selftest.
void add_commands(CLI::App& app, Action& action);

// Whether `word` names a subcommand add_commands adds, and all their names with commas.
bool is_command(const std::string& word);
std::string command_list();

}  // namespace cli

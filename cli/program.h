#pragma once
// bodosvit-cli as a function: the arguments after the program's name in, an exit code
// out (cli/exit_codes.h), every word it says written to the streams.
#include "cli/commands.h"
#include "cli/session.h"

#include <string>
#include <vector>

namespace cli {

int run_program(const std::vector<std::string>& arguments, Streams streams, StopSource stop);

// A line of a script, split into words, read as a subcommand: exactly one of the action
// to run, the help it asked for, or what is wrong with it (in Czech).
struct ScriptLine {
    Action action;
    std::string help;
    std::string error;
};
ScriptLine parse_script_line(const std::vector<std::string>& words);

}  // namespace cli
